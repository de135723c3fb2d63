#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The common open and save dialogs in one call each: a title, a filter written as "a|b|c|d"
// (description, pattern, ...), a few switches, and back comes the chosen path.
namespace basDialogs {

// The switches as flag values of the dialog record.
enum FileDialogFlag : int {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ENABLEHOOK = 0x20,
    OFN_ENABLETEMPLATE = 0x40,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_FILEMUSTEXIST = 0x1000,
};

// The longest starting path the dialog takes, in characters, its end included.
constexpr int MaxPathBuffer = 260;

// What a dialog is asked to show; a presenter answers it.
struct FileDialogRequest
{
    bool save = false;
    QString title;
    // The caller's filter split at every "|" and ":": description, pattern, description, ...
    QStringList filter;
    int filterIndex = 1;
    QString startFolder;
    QString defaultExtension;
    QString path;
    int flags = 0;
    QWidget *owner = nullptr;
};

// Shows the dialog; the chosen full path, or nothing when cancelled or failed. Tests replace it.
using FileDialogPresenter = std::function<std::optional<QString>(const FileDialogRequest &)>;
// Installs a presenter (empty: the real dialog) and returns the one it replaces.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);

// "Text File (*.txt)|*.txt" -> {"Text File (*.txt)", "*.txt"}: split at "|" and at ":".
QStringList ConvertFilter(const QString &filter);
// The dialog's name filters, one for each description and pattern pair.
QStringList NameFilters(const QStringList &converted);

// True and the chosen path in `path`, or false and an empty `path`. A starting path too long for the
// record is a RuntimeError. No owner: the dialog stands alone, and the program's other windows stay
// usable while the call waits for it (the caller's window may be closed meanwhile). With an owner,
// the owner waits for it.
bool ChooseFileToOpen(QString &path, const QString &title, bool fileMustExist, bool multipleSelection,
                      bool readOnlyTicked, bool readOnlyHidden, const QString &filter, int filterIndex,
                      const QString &startFolder, const QString &defaultExtension, QWidget *owner = nullptr,
                      int extraFlags = 0);
bool ChooseFileToSave(QString &path, const QString &title, bool overwritePrompt, const QString &filter, int filterIndex,
                      const QString &startFolder, const QString &defaultExtension, QWidget *owner = nullptr,
                      int extraFlags = 0);

} // namespace basDialogs

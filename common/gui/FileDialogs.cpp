/*
 * Builds a FileDialogRequest for the open and save calls, checks the starting path's length in
 * choose, and passes the request to the installed presenter, or to showDialog when none is set.
 * showDialog builds a non-native QFileDialog and waits for it in a local event loop. The filter
 * string goes through ConvertFilter into alternating description and pattern entries, and
 * NameFilters pairs those into Qt name filters. The presenter is a function-local static shared by
 * every call, and SetFileDialogPresenter swaps it. Only the first selected file comes back, even
 * when several may be chosen.
 */
#include "common/gui/FileDialogs.h"

#include "common/basic/RuntimeError.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QRegularExpression>
#include <QWindow>

namespace basDialogs {

namespace {

std::optional<QString> showDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(request.owner);
    // Qt's own dialog: the same everywhere, and it honours every switch below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is asked only when OFN_OVERWRITEPROMPT is set, because
        // DontConfirmOverwrite is its inverse.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (request.flags & OFN_ALLOWMULTISELECT)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else
            dialog.setFileMode(request.flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    const QStringList nameFilters = NameFilters(request.filter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // filterIndex counts from 1, so index 2 with filters {A, B} selects B. Zero or an
        // out-of-range index leaves Qt's own choice, the first filter.
        if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size())
            dialog.selectNameFilter(nameFilters.at(request.filterIndex - 1));
    }
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.path.isEmpty())
        dialog.selectFile(request.path);
    // The call waits in the dialog's own loop. Without an owner the dialog is modal to no window:
    // the program's other windows stay usable and may open a dialog of their own. A window that is
    // modal already keeps the others blocked; the dialog goes with it rather than being blocked by
    // it, and that window stays usable too.
    if (request.owner) {
        dialog.setWindowModality(Qt::WindowModal);
    } else if (QWidget *modal = QApplication::activeModalWidget()) {
        // winId() creates the native window, so that windowHandle() is not null when the transient
        // parent is set.
        dialog.winId();
        dialog.windowHandle()->setTransientParent(modal->windowHandle());
    }
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    // Using show() with a local loop instead of exec(), which shows a dialog as modal, keeps the
    // modality chosen above.
    loop.exec();
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    // With ExistingFiles, only the first chosen path is returned.
    return chosen.first();
}

FileDialogPresenter &presenter()
{
    static FileDialogPresenter current;
    return current;
}

// Writes the chosen path into path, or an empty string on cancel, so the caller's starting path is
// lost either way. The bool tells the two cases apart.
bool choose(QString &path, FileDialogRequest request)
{
    // The file buffer holds MaxPathBuffer characters: a longer path does not fit.
    if (path.size() > MaxPathBuffer)
        throw basic::RuntimeError(basic::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    request.path = path;
    // An installed presenter, such as a test's, takes the place of the real dialog entirely.
    const std::optional<QString> chosen = presenter() ? presenter()(request) : showDialog(request);
    path = chosen.value_or(QString());
    return chosen.has_value();
}

} // namespace

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter replacement)
{
    // std::exchange installs the replacement and hands back the old presenter, so a caller can
    // restore it afterwards.
    return std::exchange(presenter(), std::move(replacement));
}

QStringList ConvertFilter(const QString &filter)
{
    // An empty filter gives no entries, and showDialog then sets no name filters.
    if (filter.isEmpty())
        return {};
    return filter.split(QRegularExpression(QStringLiteral("[|:]")));
}

QStringList NameFilters(const QStringList &converted)
{
    QStringList filters;
    // Walks the list in pairs, and a trailing description without patterns is dropped. {"Text",
    // "*.txt;*.log"} gives "Text (*.txt *.log)", while {"Text (*.txt)", "*.txt"} is kept
    // unchanged.
    for (qsizetype i = 0; i + 1 < converted.size(); i += 2) {
        const QString &description = converted.at(i);
        QString patterns = converted.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog reads the patterns from the parentheses at the end; most descriptions have them.
        if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool ChooseFileToOpen(QString &path, const QString &title, bool fileMustExist, bool multipleSelection,
                      bool readOnlyTicked, bool readOnlyHidden, const QString &filter, int filterIndex,
                      const QString &startFolder, const QString &defaultExtension, QWidget *owner, int extraFlags)
{
    FileDialogRequest request;
    request.title = title;
    request.flags = (fileMustExist ? OFN_FILEMUSTEXIST : 0) | (multipleSelection ? OFN_ALLOWMULTISELECT : 0)
                    | (readOnlyTicked ? OFN_READONLY : 0) | (readOnlyHidden ? OFN_HIDEREADONLY : 0)
                    | (extraFlags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
    request.filter = ConvertFilter(filter);
    request.filterIndex = filterIndex;
    request.startFolder = startFolder;
    request.defaultExtension = defaultExtension;
    request.owner = owner;
    return choose(path, std::move(request));
}

bool ChooseFileToSave(QString &path, const QString &title, bool overwritePrompt, const QString &filter, int filterIndex,
                      const QString &startFolder, const QString &defaultExtension, QWidget *owner, int extraFlags)
{
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    // Save requests always carry OFN_HIDEREADONLY.
    request.flags = (overwritePrompt ? OFN_OVERWRITEPROMPT : 0) | OFN_HIDEREADONLY
                    | (extraFlags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE));
    request.filter = ConvertFilter(filter);
    request.filterIndex = filterIndex;
    request.startFolder = startFolder;
    request.defaultExtension = defaultExtension;
    request.owner = owner;
    return choose(path, std::move(request));
}

} // namespace basDialogs

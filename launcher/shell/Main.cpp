#include "launcher/shell/Main.h"

#include "launcher/base/basExplorer.h"
#include "launcher/shell/frmStatus.h"

#include "common/basic/ProgramFolder.h"
#include "common/basic/RuntimeError.h"
#include "common/basic/WritableFolder.h"
#include "common/gui/MessageBox.h"
#include "common/platform/store/RegularFile.h"
#include "common/platform/windows/SingleInstance.h"

#include <QCoreApplication>

#include <optional>

namespace launcher::basExplorer {
namespace {

// Only the first line matters, and a path line is short.
constexpr qint64 DebugFileSizeLimit = 64 * 1024;

// The debug file's bytes, or nullopt when there is none. Only a regular file of at most the limit
// is read: a FIFO would block the start and a device would never end.
std::optional<QByteArray> readDebugFile(const QString &path)
{
    const platform::RegularFileContent content = platform::ReadRegularFile(path, DebugFileSizeLimit);
    switch (content.status) {
    case platform::RegularFileContent::Missing:
        return std::nullopt;
    case platform::RegularFileContent::Refused:
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: ") + path
                                                                + QStringLiteral(": ") + content.problem);
    case platform::RegularFileContent::Read:
        break;
    }
    return content.bytes;
}

// The first line of a text: up to a CR (a LF after it is skipped) or the end. A LF alone is text.
QString firstLine(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    return QString::fromUtf8(cr < 0 ? bytes : bytes.left(cr));
}

} // namespace

StartupFolders DefaultStartupFolders()
{
    const QString program = basic::ProgramFolder();
    StartupFolders folders {{program}, basic::WritablePicturesFolder()};
    if (const QString data = basic::WritableDataFolder(); data != program)
        folders.debugFileFolders << data;
    return folders;
}

StartupValues ReadStartupValues(const QString &programFolder, const QString &commandLine)
{
    return ReadStartupValues(StartupFolders {{programFolder}, programFolder}, commandLine);
}

StartupValues ReadStartupValues(const StartupFolders &folders, const QString &commandLine)
{
    StartupValues values;
    values.installPath = folders.screenshots;
    for (const QString &folder : folders.debugFileFolders) {
        const std::optional<QByteArray> content = readDebugFile(folder + QStringLiteral("/debug.txt"));
        if (!content)
            continue;
        if (!content->isEmpty())
            values.installPath = firstLine(*content);
        values.debugMode = true;
        if (values.installPath.isEmpty())
            values.installPath = folders.screenshots;
        break;
    }
    if (commandLine.contains(QLatin1String("-debug")))
        values.debugMode = true;
    if (commandLine.contains(QLatin1String("-safe")))
        values.safeMode = true;
    return values;
}

QString CommandLine()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments.join(QLatin1Char(' '));
}

bool Main()
{
    static platform::SingleInstance instance(QStringLiteral("qellauncher"));
    const platform::SingleInstance::Result lock = instance.Acquire();
    if (lock.outcome == platform::SingleInstance::Outcome::HeldByOther) {
        gui::ShowMessageBox(QStringLiteral("You already have an instance of Tarvel Explorer running, check your "
                                           "System Tray or Start Bar."),
                            gui::MB_ICONINFORMATION, QStringLiteral("Failed to Load"));
        return false;
    }
    try {
        // A runtime folder that cannot be used is no running instance: its reason is reported.
        if (lock.outcome == platform::SingleInstance::Outcome::FolderRefused)
            throw basic::RuntimeError(lock.errorNumber, lock.description);
        const StartupValues values = ReadStartupValues(DefaultStartupFolders(), CommandLine());
        InstallPath = values.installPath;
        DebugMode = values.debugMode;
        SafeMode = values.safeMode;
        auto *hub = new frmStatus();
        hub->Form_Load();
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in Main"));
    }
    return !gui::Form::Forms().isEmpty();
}

} // namespace launcher::basExplorer

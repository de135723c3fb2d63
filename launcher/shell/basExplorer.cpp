/*
 * Starts the launcher. Main takes a process-wide single-instance lock, held by a static object so
 * it lasts until the process ends. ReadStartupValues then builds the install path and the debug
 * and safe flags from the program folder, an optional debug.txt there, and the text from
 * CommandLine. Main copies those values into the program-wide variables, then creates and loads
 * the hub. A startup RuntimeError is shown in a message box, and whether the process goes on
 * depends only on whether any form is still loaded.
 */
#include "launcher/shell/basExplorer.h"

#include "launcher/shell/frmStatus.h"

#include "common/gui/MessageBox.h"
#include "common/basic/ProgramFolder.h"
#include "common/basic/RuntimeError.h"
#include "common/platform/windows/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>

namespace launcher::basExplorer {
namespace {

// The first line of a text: up to a CR (a LF after it is skipped) or the end. A LF alone is text.
QString firstLine(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    return QString::fromUtf8(cr < 0 ? bytes : bytes.left(cr));
}

} // namespace

StartupValues ReadStartupValues(const QString &programFolder, const QString &commandLine)
{
    StartupValues values;
    values.installPath = programFolder;
    QFile debugFile(programFolder + QStringLiteral("/debug.txt"));
    if (debugFile.exists()) {
        if (!debugFile.open(QIODevice::ReadOnly))
            throw platform::RuntimeError(platform::ErrPathFileAccess, QStringLiteral("Path/File access error"));
        // Only the first line matters; a path line is short.
        const QByteArray head = debugFile.read(64 * 1024);
        if (!head.isEmpty())
            values.installPath = firstLine(head);
        // The file's presence alone turns debug mode on, even when it is empty.
        values.debugMode = true;
        // A file that starts with CR gives an empty first line, which falls back to the program
        // folder.
        if (values.installPath.isEmpty())
            values.installPath = programFolder;
    }
    // These are plain substring tests, so "-debugging" or "-safer" also switch the flags on.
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
    bool locked = false;
    try {
        locked = instance.tryLock();
    } catch (const platform::RuntimeError &) {
        // A lock attempt that throws is handled as if another instance held the lock.
        locked = false;
    }
    if (!locked) {
        platform::ShowMessageBox(QStringLiteral("You already have an instance of Tarvel Explorer running, check your "
                                                "System Tray or Start Bar."),
                                 platform::MB_ICONINFORMATION, QStringLiteral("Failed to Load"));
        return false;
    }
    try {
        const StartupValues values = ReadStartupValues(platform::ProgramFolder(), CommandLine());
        InstallPath = values.installPath;
        DebugMode = values.debugMode;
        SafeMode = values.safeMode;
        auto *hub = new frmStatus();
        hub->Form_Load();
    } catch (const platform::RuntimeError &error) {
        platform::ShowMessageBox(platform::ErrText(error), platform::MB_ICONSTOP, QStringLiteral("Error in Main"));
    }
    // The hub's Form_Load unloads it on failure, so an empty form list means nothing is left to
    // run.
    return !platform::Form::Forms().isEmpty();
}

} // namespace launcher::basExplorer

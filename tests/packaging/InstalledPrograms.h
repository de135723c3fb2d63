#pragma once

// What the packaging tests do with installed programs: run tools with their exit code, wait for a
// program's window to come up on the test display, and picture it.

#include "tests/support/DesktopInput.h"
#include "tests/support/WindowManager.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace installed {

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QString output; // standard output and error together
    qint64 elapsedMs = 0;

    bool ok() const { return finished && exitCode == 0; }
};

inline ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs,
                       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    ToolRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    run.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// The one mapped window of the process with exactly that title, once it stays; empty when it did
// not come up in time.
inline QString windowOf(qint64 pid, const QString &title, int timeoutMs)
{
    if (!desktop::waitSteadily([&] { return WindowManager::windowsTitled(pid, title).size() == 1; }, timeoutMs))
        return {};
    return WindowManager::windowsTitled(pid, title).value(0);
}

// What the window shows, as the screen has it (ImageMagick's import).
inline QImage grabWindow(const QString &window)
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")});
    import.waitForFinished(10000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

} // namespace installed

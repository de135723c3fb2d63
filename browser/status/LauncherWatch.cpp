/*
 * Lets a browser started by the launcher end when that launcher's process ends.
 * TakeLauncherProcess reads the launcher's process number and removes it from the environment.
 * EndWithLauncher then puts a process-end watch on that number, and the watch's handler closes the
 * browser unless a frame exists.
 */
#include "browser/status/LauncherWatch.h"

#include "browser/base/PageFrame.h"
#include "browser/base/basExplorer.h"
#include "browser/status/frmStatus.h"

#include "common/platform/shell/ProcessEndWatch.h"
#include "common/protocol/Protocol.h"

#include <QCoreApplication>

namespace browser::LauncherWatch {

qint64 TakeLauncherProcess()
{
    const QByteArray text = qgetenv(protocol::LauncherProcessVariable);
    qunsetenv(protocol::LauncherProcessVariable);
    bool number = false;
    // Text that is not a whole number sets number to false, and so does an unset, empty variable,
    // so both give 0. For example, "1234" gives 1234 and "-5" gives 0.
    const qint64 pid = text.toLongLong(&number);
    return number && pid > 0 ? pid : 0;
}

bool EndWithLauncher(qint64 launcherPid)
{
    auto *watch = new platform::ProcessEndWatch(launcherPid, QCoreApplication::instance());
    if (!watch->watching()) {
        delete watch;
        return false;
    }
    QObject::connect(watch, &platform::ProcessEndWatch::ended, watch, [watch] {
        // Deleted later rather than at once, because the watch is the sender of the signal being
        // handled.
        watch->deleteLater();
        // A login made the frame: the player's browser stays.
        if (basExplorer::FrameRef)
            return;
        if (frmStatus *status = frmStatus::Current())
            status->mnuExit_Click();
        else
            QCoreApplication::quit();
    });
    return true;
}

} // namespace browser::LauncherWatch

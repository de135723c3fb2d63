#include "browser/shell/Main.h"

#include "browser/base/BrowserSettings.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"

#include "browser/shell/frmBrowser.h"
#include "browser/status/LauncherWatch.h"
#include "browser/status/frmStatus.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/platform/windows/SingleInstance.h"

namespace browser {

void Main()
{
    using namespace basExplorer;
    // Taken out before anything starts a process that would inherit it.
    const qint64 launcher = LauncherWatch::TakeLauncherProcess();
    try {
        // Held for the whole run.
        static platform::SingleInstance instance(QString::fromLatin1(InstanceName));
        const platform::SingleInstance::Result lock = instance.Acquire();
        // Started ahead while a browser runs already: that one serves the login, and this one ends
        // without a word.
        if (lock.outcome == platform::SingleInstance::Outcome::HeldByOther && launcher)
            return;
        if (lock.outcome == platform::SingleInstance::Outcome::HeldByOther) {
            modStuff::MsgBox(QStringLiteral("You already have an instance of Tarvel Browser running, check your System "
                                            "Tray or Start Bar."),
                             gui::MB_ICONINFORMATION, QStringLiteral("Failed to Load"));
            return;
        }
        // A runtime folder that cannot hold the lock is no other instance: its fault is reported as
        // it is, and no window is made.
        if (lock.outcome == platform::SingleInstance::Outcome::FolderRefused)
            throw basic::RuntimeError(lock.errorNumber, lock.description);
        ActualStyle = ToLong(BrowserSettings::ActualStyle.read());
        CaptionText = BrowserSettings::Caption.read(CommandLine);
        if (CommandLine == QStringLiteral("-wait")) {
            WaitMode = true;
            // Started ahead for a launcher that is gone already: nobody will use it.
            if (launcher && !LauncherWatch::EndWithLauncher(launcher))
                return;
            // The login's frame and page window are then ready, unseen, with the engine warmed up.
            if (frmStatus::Load() && launcher)
                frmBrowser::PrepareAhead();
            return;
        }
        // A status window that could not load has said why; no page is opened behind it.
        if (!frmStatus::Load())
            return;
        frmBrowser::Load()->NewPage(HomePage());
    } catch (const basic::RuntimeError &error) {
        modStuff::MsgBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in Main"));
    }
}

} // namespace browser

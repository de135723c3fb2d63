#include "Main.h"

#include "basExplorer.h"
#include "modStuff.h"

#include <pages/frmTarvelBrowser.h>
#include <status/frmStatus.h>

#include <platform/MessageBox.h>
#include <platform/RuntimeError.h>
#include <platform/Settings.h>
#include <platform/SingleInstance.h>

namespace browser {

void Main()
{
    using namespace basExplorer;
    try {
        // Held for the whole run.
        static platform::SingleInstance instance(QString::fromLatin1(InstanceName));
        if (!instance.tryLock()) {
            modStuff::MsgBox(QStringLiteral("You already have an instance of Tarvel Browser running, check your System "
                                            "Tray or Start Bar."),
                             platform::MB_ICONINFORMATION, QStringLiteral("Failed to Load"));
            return;
        }
        ActualStyle = ToLong(platform::ReadSetting(SharedApplication, SettingsSection, QStringLiteral("ActualStyle"),
                                                   QStringLiteral("1")));
        CaptionText = platform::ReadSetting(BrowserApplication, SettingsSection, QStringLiteral("Caption"), CommandLine);
        if (CommandLine == QStringLiteral("-wait")) {
            WaitMode = true;
            frmStatus::Load();
            return;
        }
        frmStatus::Load();
        PendingUrl = HomePage();
        frmTarvelBrowser::Create();
    } catch (const platform::RuntimeError &error) {
        modStuff::MsgBox(platform::ErrText(error), platform::MB_ICONSTOP, QStringLiteral("Error in Main"));
    }
}

} // namespace browser

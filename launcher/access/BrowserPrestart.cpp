#include "launcher/access/BrowserPrestart.h"

#include "launcher/base/LauncherSettings.h"
#include "launcher/messaging/BrowserLink.h"

#include "common/basic/ProgramFolder.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

#include <QCoreApplication>

namespace launcher {

void BrowserPrestart::Start()
{
    if (m_used || m_browser.isRunning())
        return;
    if (!LauncherSettings::PrestartSwitch() || LauncherSettings::InternetExplorerSwitch())
        return;
    if (!platform::FindWindow(protocol::BrowserStatusTitle).isNull())
        return;
    // The same program and command line as a login's start: the protocol does not change. Only the
    // variable tells the browser whose it is.
    m_browser = platform::StartProgram(basic::ProgramFolder() + QStringLiteral("/tvb"), {QStringLiteral("-wait")},
                                       {QLatin1String(protocol::LauncherProcessVariable) + QLatin1Char('=')
                                        + QString::number(QCoreApplication::applicationPid())});
}

const platform::StartedProgram *BrowserPrestart::Starting() const
{
    if (!m_browser.isRunning() || !platform::FindWindow(protocol::BrowserStatusTitle).isNull())
        return nullptr;
    return &m_browser;
}

void BrowserPrestart::Used()
{
    m_used = true;
}

bool BrowserPrestart::BrowserInUse() const
{
    return BrowserLink::BrowserRunning() && !idle();
}

} // namespace launcher

/*
 * Sends the browser's answers to the launcher's status window, which is found by its title on
 * every call. SendResponse sends a bare code. SendStringResponse also carries text in a copy-data
 * record.
 */
#include "browser/status/basServer.h"

#include "browser/base/modStuff.h"

#include "common/gui/MessageBox.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolMessage.h"
#include "common/protocol/ProtocolText.h"

namespace browser::basServer {
namespace {

// Kept at module level for as long as a send lasts.
QString OutgoingText;

} // namespace

void SendResponse(int code)
{
    const platform::WindowHandle launcher = platform::FindWindow(protocol::LauncherStatusTitle);
    if (launcher.isNull()) {
        modStuff::MsgBox(protocol::TargetMissingText, gui::MB_ICONINFORMATION, protocol::ResponseFailureTitle);
        return;
    }
    // The result is not looked at.
    platform::TrySendMessage(launcher, protocol::GetProtocolMessageId(), code, 0);
}

void SendStringResponse(const QString &text, int code)
{
    // Stored before the lookup, so the text is set even when no launcher is found.
    OutgoingText = text;
    const platform::WindowHandle launcher = platform::FindWindow(protocol::LauncherStatusTitle);
    if (launcher.isNull()) {
        modStuff::MsgBox(protocol::TargetMissingText, gui::MB_ICONINFORMATION, protocol::StringResponseFailureTitle);
        return;
    }
    // The record refers to OutgoingText, which stays alive at module level for the whole
    // TrySendMessage call.
    const protocol::CopyDataRecord record(OutgoingText);
    platform::TrySendMessage(launcher, platform::WM_COPYDATA, code, record.lParam());
}

} // namespace browser::basServer

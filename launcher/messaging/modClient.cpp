#include "launcher/messaging/modClient.h"

#include "launcher/messaging/modShared.h"

#include "launcher/shell/frmStatus.h"

namespace launcher::modClient {

platform::WindowProc OldWindowProc;

void HookStatusWindow(platform::StatusWindow &window)
{
    // A second hook would keep our own procedure as the "previous" one, and every other message
    // would then go round in circles.
    if (OldWindowProc)
        return;
    OldWindowProc = window.SetWindowProc(&StatusWindowProc);
}

void UnhookStatusWindow(platform::StatusWindow &window)
{
    if (OldWindowProc)
        window.SetWindowProc(std::exchange(OldWindowProc, nullptr));
}

platform::LRESULT StatusWindowProc(
    platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The protocol's two messages go to the hub and never on to the previous procedure.
    if (message == modShared::GetProtocolMessageId()) {
        if (frmStatus *hub = frmStatus::Instance())
            hub->GotMessage(int(wParam));
        return 0;
    }
    if (message == platform::WM_COPYDATA) {
        if (frmStatus *hub = frmStatus::Instance())
            hub->GotData(lParam, wParam);
        return 0;
    }
    return platform::CallWindowProc(OldWindowProc, window, message, wParam, lParam);
}

} // namespace launcher::modClient

#include "launcher/messaging/modClient.h"

#include "launcher/messaging/BrowserLink.h"
#include "launcher/messaging/modShared.h"

namespace launcher::modClient {

platform::WindowProc OldWindowProc;

namespace {
BrowserLink *Receiver = nullptr;
}

void HookStatusWindow(platform::StatusWindow &window, BrowserLink &link)
{
    // A second hook would keep our own procedure as the "previous" one, and every other message
    // would then go round in circles.
    if (OldWindowProc)
        return;
    Receiver = &link;
    OldWindowProc = window.SetWindowProc(&StatusWindowProc);
}

void UnhookStatusWindow(platform::StatusWindow &window)
{
    if (OldWindowProc)
        window.SetWindowProc(std::exchange(OldWindowProc, nullptr));
    Receiver = nullptr;
}

void ForgetLink(const BrowserLink &link)
{
    if (Receiver == &link) {
        Receiver = nullptr;
        OldWindowProc = nullptr;
    }
}

platform::LRESULT StatusWindowProc(
    platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The protocol's two messages go to the link and never on to the previous procedure.
    if (message == modShared::GetProtocolMessageId()) {
        if (Receiver)
            Receiver->GotMessage(int(wParam));
        return 0;
    }
    if (message == platform::WM_COPYDATA) {
        if (Receiver)
            Receiver->GotData(lParam, wParam);
        return 0;
    }
    return platform::CallWindowProc(OldWindowProc, window, message, wParam, lParam);
}

} // namespace launcher::modClient

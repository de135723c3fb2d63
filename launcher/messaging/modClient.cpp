#include "modClient.h"

#include "modShared.h"

#include <shell/frmStatus.h>

namespace launcher::modClient {

platform::WindowProc OldWindowProc;

void HookStatusWindow(platform::StatusWindow &window)
{
    OldWindowProc = window.SetWindowProc(&StatusWindowProc);
}

void UnhookStatusWindow(platform::StatusWindow &window)
{
    if (OldWindowProc)
        window.SetWindowProc(std::exchange(OldWindowProc, nullptr));
}

platform::LRESULT StatusWindowProc(platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam)
{
    frmStatus *hub = frmStatus::Instance();
    if (hub && message == modShared::GetProtocolMessageId()) {
        hub->GotMessage(int(wParam));
        return 0;
    }
    if (hub && message == platform::WM_COPYDATA) {
        hub->GotData(lParam, wParam);
        return 0;
    }
    return platform::CallWindowProc(OldWindowProc, window, message, wParam, lParam);
}

} // namespace launcher::modClient

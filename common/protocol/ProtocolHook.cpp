/*
 * Hooking saves the window's procedure and installs one that hands the registered message and
 * WM_COPYDATA to the receiver, answering 0, and every other message to the saved one; unhooking
 * restores it.
 */
#include "common/protocol/ProtocolHook.h"

#include "common/protocol/ProtocolMessage.h"

namespace protocol {

ProtocolHook::~ProtocolHook()
{
    UnhookStatusWindow();
}

void ProtocolHook::HookStatusWindow(platform::StatusWindow &window, ProtocolReceiver &receiver)
{
    if (m_oldWindowProc)
        return;
    m_window = &window;
    m_receiver = &receiver;
    m_oldWindowProc = window.SetWindowProc(
        [this](platform::StatusWindow &target, platform::UINT message, platform::WPARAM wParam,
               platform::LPARAM lParam) { return StatusWindowProc(target, message, wParam, lParam); });
}

void ProtocolHook::UnhookStatusWindow()
{
    // Exchanging empties the kept procedure first, so a second unhook or the destructor restores
    // nothing again; m_window is a QPointer, so it reads null once the window is destroyed and
    // nothing is set then.
    platform::WindowProc previous = std::exchange(m_oldWindowProc, nullptr);
    if (previous && m_window)
        m_window->SetWindowProc(std::move(previous));
    m_window = nullptr;
    m_receiver = nullptr;
}

platform::LRESULT ProtocolHook::StatusWindowProc(platform::StatusWindow &window, platform::UINT message,
                                                 platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Even with no receiver, these two messages are answered 0 and never reach the old procedure.
    if (message == GetProtocolMessageId()) {
        if (m_receiver)
            m_receiver->GotMessage(wParam, lParam);
        return 0;
    }
    if (message == platform::WM_COPYDATA) {
        if (m_receiver)
            m_receiver->GotData(wParam, lParam);
        return 0;
    }
    return platform::CallWindowProc(m_oldWindowProc, window, message, wParam, lParam);
}

} // namespace protocol

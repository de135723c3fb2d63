#pragma once

#include "common/platform/windows/StatusWindow.h"

#include <QPointer>

namespace protocol {

// The side of a program that takes the protocol's two messages from its status window.
class ProtocolReceiver
{
public:
    virtual ~ProtocolReceiver() = default;
    // The registered message "MSG_TESTMESSAGE": wParam is the code.
    virtual void GotMessage(platform::WPARAM code, platform::LPARAM lParam) = 0;
    // WM_COPYDATA: lParam is the record's address, valid for the call only.
    virtual void GotData(platform::WPARAM code, platform::LPARAM recordAddress) = 0;
};

// Puts a procedure in front of a status window's own: the protocol's two messages go to the
// receiver (and never on), every other message to the procedure it replaced. Before the hook and
// after the unhook the window's own procedure sees everything.
class ProtocolHook final
{
public:
    ProtocolHook() = default;
    ProtocolHook(const ProtocolHook &) = delete;
    ProtocolHook &operator=(const ProtocolHook &) = delete;
    // A hook that goes while its window stays puts the window's procedure back.
    ~ProtocolHook();

    // A second hook is ignored: it would keep the hook's own procedure as the "previous" one, and
    // every other message would then go round in circles.
    void HookStatusWindow(platform::StatusWindow &window, ProtocolReceiver &receiver);
    // Puts the kept procedure back.
    void UnhookStatusWindow();

    // The window's procedure before the hook; empty while not hooked.
    const platform::WindowProc &OldWindowProc() const { return m_oldWindowProc; }
    bool isHooked() const { return bool(m_oldWindowProc); }

private:
    platform::LRESULT StatusWindowProc(platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam,
                                       platform::LPARAM lParam);

    QPointer<platform::StatusWindow> m_window;
    platform::WindowProc m_oldWindowProc;
    ProtocolReceiver *m_receiver = nullptr;
};

} // namespace protocol

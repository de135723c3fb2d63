#pragma once

#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/WindowTypes.h"

#include <QPointer>
#include <QString>
#include <chrono>

namespace platform {

// A window found by its title: one of this process's status windows, or another program's endpoint.
// Nothing is kept open: a send reaches the window by its title again, and fails if it is gone.
class WindowHandle final
{
public:
    WindowHandle() = default;

    bool isNull() const { return !m_found; }
    explicit operator bool() const { return m_found; }
    const QString &title() const { return m_title; }
    // The window when it belongs to this process (and still exists), else nullptr.
    StatusWindow *local() const { return m_local; }
    bool isLocal() const { return m_isLocal; }

private:
    friend WindowHandle FindWindow(const QString &title);

    QString m_title;
    QPointer<StatusWindow> m_local;
    bool m_isLocal = false;
    bool m_found = false;
};

// Looks up a status window by its exact title: this process's own windows first, then a program that
// accepts connections at the title's endpoint. A stale file of a dead program is no window.
WindowHandle FindWindow(const QString &title);

// The same id in every process for the same name: 0xC000 + (FNV-1a 32 of the name's UTF-8 bytes mod
// 0x4000). 0 for an empty name.
UINT RegisterWindowMessage(const QString &name);

// A peer that has not answered within this bound counts as gone.
constexpr std::chrono::milliseconds SendTimeout {5000};

enum class SendStatus {
    Delivered, // the window procedure ran; `result` is its answer
    NoWindow, // no window of that title (any more)
    TimedOut, // the peer did not answer within the bound: the message counts as lost, and the peer
              // does not act on it later
    Failed, // the peer closed the connection without an answer (the message counts as lost), or
            // the system refused
    BadMessage, // the message cannot travel: not registered or copy-data, a parameter out of the
                // 32-bit range, a missing, odd-sized or too large copy-data record
};

struct SendResult
{
    SendStatus status = SendStatus::NoWindow;
    LRESULT result = 0;
    bool delivered() const { return status == SendStatus::Delivered; }
};

QString SendStatusText(SendStatus status);

// Sends synchronously and waits for the answer, at most `bound` (and never past the deadline of a
// send of this thread that is waiting while this one is made). To this process's own window the
// message goes straight to its procedure (any message). To another program's window only
// registered messages and WM_COPYDATA travel; lParam of WM_COPYDATA is the address of a
// COPYDATASTRUCT whose bytes the sender keeps alive until the call returns. While waiting, the
// messages sent to this process's status windows are handled, and no other event.
SendResult TrySendMessage(const WindowHandle &window, UINT message, WPARAM wParam, LPARAM lParam,
                          std::chrono::milliseconds bound = SendTimeout);

// TrySendMessage with the usual bound, reduced to the window procedure's answer (0 on failure).
LRESULT SendMessage(const WindowHandle &window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform

#pragma once

#include "common/platform/windows/WindowTypes.h"

#include <QIcon>

#include <array>
#include <cstdint>

namespace platform {

class StatusWindow;

// The notification-area icon record of the shell, first 88-byte layout: one icon per owner and id.
constexpr std::uint32_t NIF_MESSAGE = 0x1;
constexpr std::uint32_t NIF_ICON = 0x2;
constexpr std::uint32_t NIF_TIP = 0x4;
// A modify with this flag shows the record's info text beside the icon, as a notification message.
constexpr std::uint32_t NIF_INFO = 0x10;
enum NotifyIconCommand { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
constexpr std::size_t NotifyIconTipBytes = 64;

// Mouse messages that reach the owner as the x value of its callback message.
constexpr int WM_LBUTTONUP = 0x0202;
constexpr int WM_LBUTTONDBLCLK = 0x0203; // 515
constexpr int WM_RBUTTONUP = 0x0205; // 517
constexpr int WM_MBUTTONUP = 0x0208;

struct NOTIFYICONDATA
{
    std::uint32_t cbSize = 0;
    StatusWindow *hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    UINT uCallbackMessage = 0;
    QIcon hIcon;
    std::array<char, NotifyIconTipBytes> szTip {};
    // The notification message (NIF_INFO): its text and its title.
    QString szInfo;
    QString szInfoTitle;
};

// Fills the tip as a fixed 64-byte text field: the text, one NUL, blanks after it, cut at 64 bytes.
void SetNotifyIconTip(NOTIFYICONDATA &data, const QString &text);
// What the shell shows of the tip: the bytes before the first NUL, at most 63, as whole characters.
QString NotifyIconTipText(const NOTIFYICONDATA &data);

// Adds, modifies or deletes the icon on QSystemTrayIcon. A mouse action on the icon is sent to the
// owner as the callback message with the mouse message as lParam (the owner reads it as x).
// A modify with NIF_INFO shows the info text as a notification message of the icon (the desktop's
// notification service or a balloon by the icon); with TARVEL_TEST_NOTIFICATIONS naming a file, each
// message is also appended to it as one JSON line, for process tests.
// False when refused: no notification area, an add of an icon that exists, a change of one that
// does not.
bool Shell_NotifyIcon(NotifyIconCommand command, const NOTIFYICONDATA &data);

// The icons now shown (for tests and diagnostics).
int NotifyIconCount();
// The tool tip of an icon, or empty when it is not shown.
QString NotifyIconToolTip(const StatusWindow *owner, std::uint32_t id);

} // namespace platform

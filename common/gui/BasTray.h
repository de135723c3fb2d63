#pragma once

#include "common/platform/shell/NotifyIcon.h"
#include "common/platform/windows/StatusWindow.h"

#include <QIcon>
#include <QString>

#include <functional>

// The program's one notification-area icon record and the three operations on it. Both programs
// carry it; each says once, through SetHost, who owns the icon and how its messages are shown.
namespace BasTray {

struct TrayHost
{
    platform::StatusWindow *owner = nullptr; // the status window that receives the mouse messages
    QIcon ownIcon; // the status window's own icon
    std::function<QString()> captionText; // the tip
    std::function<QString()> iconPath; // the custom icon file, or empty
    // Shows a box: the launcher's own boxes, the browser's logged ones.
    std::function<int(const QString &prompt, int style, const QString &title)> showMessage;
    QString refusedTitle; // title of "Unable to add icon to system tray!"; empty: the program's
};

constexpr platform::UINT CallbackMessage = 0x0200;

void SetHost(TrayHost host);

// The record as the last operation left it.
const platform::NOTIFYICONDATA &TrayData();

// True when the icon is in the notification area; false when the desktop refused it (the refusal
// has been reported) or the add failed.
bool AddIconToTray();
void UpdateIcon();
void DeleteIconFromTray();
// Shows a notification message by the icon; false when there is no icon to show it by.
bool ShowTrayMessage(const QString &title, const QString &text);

} // namespace BasTray

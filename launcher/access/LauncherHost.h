#pragma once

class QImage;
class QPoint;

namespace launcher {

class BrowserLink;
class BrowserPrestart;

// What the login window asks of the hub that shows it.
class LauncherHost
{
public:
    virtual ~LauncherHost() = default;

    // The picture the screenshots are drawn into.
    virtual QImage &ScreenshotPicture() = 0;
    // The game browser's link; null when there is none.
    virtual BrowserLink *Link() = 0;
    // The game browser started ahead of a login; null when there is none.
    virtual BrowserPrestart *Prestart() = 0;
    // "Options".
    virtual void ShowOptions() = 0;
    // "Quit" ends the launcher: the hub unloads.
    virtual void UnloadHub() = 0;
    // True when the desktop has no tray icon of the hub to open its menu from: the login window then
    // offers the menu itself, and closing it ends the launcher.
    virtual bool MenuOnWindow() = 0;
    // Pops up the hub's menu at that place on the screen.
    virtual void PopUpMenu(const QPoint &at) = 0;
};

} // namespace launcher

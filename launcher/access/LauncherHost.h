#pragma once

class QImage;

namespace launcher {

class BrowserLink;

// What the login window asks of the hub that shows it.
class LauncherHost
{
public:
    virtual ~LauncherHost() = default;

    // The picture the screenshots are drawn into.
    virtual QImage &ScreenshotPicture() = 0;
    // The game browser's link; null when there is none.
    virtual BrowserLink *Link() = 0;
    // "Options".
    virtual void ShowOptions() = 0;
    // "Quit" ends the launcher: the hub unloads.
    virtual void UnloadHub() = 0;
};

} // namespace launcher

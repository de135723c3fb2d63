#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Screenshots of the whole screen, saved as numbered JPEG files in the install folder.
namespace launcher::basScreenshot {

// The picture of a top-level window, its frame included, or with nullptr of the desktop window
// (the whole primary screen at its size in pixels). RGB32. Throws RuntimeError where the desktop
// gives no picture of the screen (a Wayland compositor), rather than return an empty one.
QImage CaptureWindow(const QWidget *window = nullptr);

// Returns once no menu of the program is on the screen any more and what the menus covered has had
// time to be drawn again, so that a capture does not show them (at most a few seconds).
void WaitUntilMenusGone();

// InstallPath + "/screen" + number + ".jpg".
QString ScreenshotPath(int number);

// Saves the primary screen as the first screen<n>.jpg (n = 1, 2, ...) of the install folder whose
// name is free (no entry of any kind has it), at quality 50 with no chroma subsampling. picScreenshot
// (the hub's hidden picture box) receives the captured picture. Errors, a name that cannot be looked
// up, a desktop that refuses the screen's picture and a picture the encoder did not sample or save
// included, are shown in an "Error in TakeScreenshot()" box and written to the error output; nothing
// is saved then. A saved picture is told by a notification message of the tray icon, with its path.
void TakeScreenshot(QImage &picScreenshot);

} // namespace launcher::basScreenshot

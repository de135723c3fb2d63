#pragma once

#include <QString>

// What the desktop session lets a program do with the screen. A Wayland compositor keeps window
// placement and the screen's picture to itself: programs ask, and the compositor decides. The
// callers degrade instead of failing (a window left where the compositor put it, a screenshot
// refused with a clear message).
namespace gui::DesktopLimits {

// False under a Wayland compositor: a top-level window's position is the compositor's.
bool CanPlaceWindows();
// False under a Wayland compositor: no program may read the screen's pixels.
bool CanGrabScreen();

// Says once per process, on the error output, that windows are left where the compositor puts
// them; the first call under such a desktop writes the line, later ones nothing.
void NoteWindowPlacementLeftToDesktop();

// The reason a screenshot cannot be taken on this desktop, for the player.
QString ScreenGrabRefusedText();

} // namespace gui::DesktopLimits

#pragma once

class QWidget;

// The frame's window state, position and size in the browser's settings ("WindowState", "Left",
// "Top", "Width", "Height"; the last four in twips, 15 to a pixel).
namespace browser {

constexpr int TwipsPerPixel = 15;

enum WindowStateValue : int { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

// Stores the frame's state and, in normal state only, its outer position and size. Never reports.
void SaveWindowLayout();

// Restores the stored layout onto the window before it is first shown: state 0 or 1 gives the
// normal state at the stored position and size (each defaulting to the window's own), 2 maximises.
// A stored place that the screens cannot show whole is fitted to the screen that shows most of it
// (or the nearest): no larger than its free area and wholly on it.
// Never reports.
void LoadWindowLayout(QWidget *window);

} // namespace browser

#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a top-level window opens: wholly inside the free area of a screen (the screen without its
// panels), whatever the screen's size and the desktop's scale, and a window that belongs with
// another opens over it. Places are the outer ones, the window manager's frame included, as
// QWidget::move() and frameGeometry() have them.
namespace gui::WindowPlacement {

// The free area of the screen that shows most of the rectangle, or of the one nearest to it; empty
// when there is no screen.
QRect AvailableAreaFor(const QRect &outer);

// The rectangle made no larger than the area and moved the least that puts it wholly inside it.
QRect FittedInto(QRect outer, const QRect &area);

// The window manager's frame around the window once it has one, else the frame around the model (a
// shown window of the same kind), else none.
QMargins FrameMarginsOf(const QWidget *window, const QWidget *model = nullptr);

// The window that another one of the program opens over: the oldest of the program's loaded forms
// that is shown, other than the window itself; null when none is.
QWidget *ProgramWindowUnder(const QWidget *window);

// Places the window, best before it is first shown (the window manager then puts its frame where
// asked, whatever the frame's size), centred over the anchor's outer place (or over the free
// area of the primary screen without an anchor) and then fitted inside the free area of the
// screen it lands on; a fixed-size window larger than that area keeps its size with its top left
// corner (its title bar) on the screen. Its frame is taken from the anchor until the window
// manager has framed the window itself; if the real frame then leaves part of it off the
// screen, it is moved back once. Does nothing where the desktop places windows itself.
void PlaceOver(QWidget *window, const QWidget *anchor);

} // namespace gui::WindowPlacement

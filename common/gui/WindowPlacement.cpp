/*
 * Computes and applies outer rectangles, frame included, for top-level windows. PlaceOver builds
 * the outer rectangle from the client size plus a frame (the window's own, else the anchor's),
 * centres it on the anchor or on the primary screen, picks a screen area with AvailableAreaFor and
 * fits the rectangle into it with placedInside. It then moves the window by its frame corner or
 * its client corner, depending on whether the frame is known yet. While the frame is still
 * unknown, a RefitOnceFramed filter waits for the first Move or Resize after framing, moves the
 * window back onto the screen if needed, and then deletes itself.
 */
#include "common/gui/WindowPlacement.h"

#include "common/gui/DesktopLimits.h"
#include "common/gui/Form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace gui::WindowPlacement {
namespace {

// The frame widths are the differences between frameGeometry and geometry, each clamped at 0. They
// are all 0 until the window manager has framed the window, and callers read that as "not known
// yet".
QMargins knownFrameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                    std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

// Equal minimum and maximum sizes mark a window that must never be resized, so it is only moved.
bool fixedSize(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

// Inside the area where it fits; a window that cannot be made smaller and is larger than the area
// keeps its top left corner on it.
QRect placedInside(const QRect &outer, const QRect &area, bool mayShrink)
{
    if (area.isEmpty())
        return outer;
    if (mayShrink)
        return FittedInto(outer, area);
    QRect placed = outer;
    // Example: for an area from x 0 to 1919 and a 2000-wide window at x 100, min(100, 1920 - 2000
    // = -80) is -80 and max(0, -80) is 0, so the left edge goes onto the area and the right edge
    // stays off it.
    placed.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    placed.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return placed;
}

// Once the window manager has put its frame around the window, a frame larger than the one
// assumed may have pushed the window's edge off the screen: it is moved back, once.
class RefitOnceFramed final : public QObject
{
public:
    explicit RefitOnceFramed(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Move && event->type() != QEvent::Resize)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // It waits until a frame is known, and leaves maximised, minimised or full-screen windows
        // to the window manager.
        if (knownFrameOf(window).isNull() || window->windowState() != Qt::WindowNoState)
            return false;
        // Detached before moving, so the Move event that move() sends does not run the refit a
        // second time.
        window->removeEventFilter(this);
        deleteLater();
        const QRect outer = window->frameGeometry();
        const QRect placed = placedInside(outer, AvailableAreaFor(outer), false);
        if (placed.topLeft() != outer.topLeft())
            window->move(placed.topLeft());
        return false;
    }
};

} // namespace

QRect AvailableAreaFor(const QRect &outer)
{
    QRect best;
    // Starting at -1 lets the first screen win even when it shows none of the rectangle. After
    // that, the most pixels shown wins, and among equal counts (such as 0 for a rectangle off
    // every screen) the nearest centre by squared distance wins.
    qint64 bestShown = -1;
    qint64 bestDistance = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect shown = area.intersected(outer);
        // The products are taken in 64 bits so that large rectangles cannot overflow int.
        const qint64 shownPixels = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
        const QPoint offset = area.center() - outer.center();
        const qint64 distance = qint64(offset.x()) * offset.x() + qint64(offset.y()) * offset.y();
        if (shownPixels > bestShown || (shownPixels == bestShown && distance < bestDistance)) {
            best = area;
            bestShown = shownPixels;
            bestDistance = distance;
        }
    }
    return best;
}

QRect FittedInto(QRect outer, const QRect &area)
{
    if (area.isEmpty())
        return outer;
    // Bounding the size first keeps each clamp's upper limit at or above its lower one. Example:
    // an 800x600 window at x 1500 in a 1920-wide area keeps its size and gets left = clamp(1500,
    // 0, 1120) = 1120.
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer;
}

QMargins FrameMarginsOf(const QWidget *window, const QWidget *model)
{
    const QMargins own = window ? knownFrameOf(window) : QMargins();
    // The window's own frame wins; the model's frame is used only while the window has none and
    // the model is shown.
    if (!own.isNull() || !model || !model->isVisible())
        return own;
    return knownFrameOf(model);
}

QWidget *ProgramWindowUnder(const QWidget *window)
{
    for (gui::Form *form : gui::Form::Forms()) {
        if (form != window && form->isVisible() && !form->isMinimized())
            return form;
    }
    return nullptr;
}

void PlaceOver(QWidget *window, const QWidget *anchor)
{
    if (!window)
        return;
    if (!DesktopLimits::CanPlaceWindows()) {
        DesktopLimits::NoteWindowPlacementLeftToDesktop();
        return;
    }
    const QMargins frame = FrameMarginsOf(window, anchor);
    // The outer size is the client size grown by the frame; for example, 640x480 with a 1,30,1,1
    // frame gives 642x511.
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    if (anchor && anchor->isVisible()) {
        outer.moveCenter(anchor->frameGeometry().center());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        outer.moveCenter(screen->availableGeometry().center());
    } else {
        return;
    }
    const bool mayShrink = !fixedSize(window);
    const QRect placed = placedInside(outer, AvailableAreaFor(outer), mayShrink);
    // Resized only when fitting shrank the rectangle; the frame is taken off again because
    // resize() sets the client size.
    if (placed.size() != outer.size())
        window->resize(placed.size().shrunkBy(frame));
    if (!knownFrameOf(window).isNull() || !window->testAttribute(Qt::WA_WState_Created)) {
        // Qt knows the frame, or the window manager is told to put its frame's corner there.
        window->move(placed.topLeft());
    } else {
        // A native window not framed yet is moved by its client area.
        window->move(placed.topLeft() + QPoint(frame.left(), frame.top()));
    }
    // Checked after the move: without a known frame, the real one may differ from the one assumed,
    // so a one-shot refit is attached as a child of the window.
    if (knownFrameOf(window).isNull())
        new RefitOnceFramed(window);
}

} // namespace gui::WindowPlacement

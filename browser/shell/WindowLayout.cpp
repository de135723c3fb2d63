#include "browser/shell/WindowLayout.h"

#include "browser/shell/BrowserSettings.h"
#include "browser/shell/basExplorer.h"
#include "browser/shell/frmBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/store/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace browser {
namespace {

// Each step on its own: a failing one is skipped and the next goes on.
void step(const std::function<void()> &action)
{
    try {
        action();
    } catch (const platform::RuntimeError &) {
    }
}

// A size or position in twips, written as a single-precision number.
QString twipsText(int pixels)
{
    return QString::number(double(float(pixels * TwipsPerPixel)), 'g', 7);
}

// A stored twips value in pixels; a text that is no number fails.
int pixelsFrom(const QString &text)
{
    bool ok = false;
    const double twips = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(twips) || std::abs(twips) > 1e9)
        throw platform::RuntimeError(platform::ErrTypeMismatch, QStringLiteral("Type mismatch"));
    return int(std::nearbyint(twips / TwipsPerPixel));
}

// A width or height: a window is at least one pixel wide and high.
int sizeFrom(const QString &text)
{
    const int pixels = pixelsFrom(text);
    if (pixels < 1)
        throw platform::RuntimeError(platform::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    return pixels;
}

// The available area (without panels) of the screen that shows most of the rectangle, or of the one
// nearest to it; empty when there is no screen.
QRect screenAreaFor(const QRect &outer)
{
    QRect best;
    qint64 bestShown = -1;
    qint64 bestDistance = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect shown = area.intersected(outer);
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

// A stored place that the screens cannot show as it is: no larger than the screen's free area, the
// whole width and the top edge (the title bar) on it, and at least half the height.
QRect fittedToScreens(QRect outer)
{
    const QRect area = screenAreaFor(outer);
    if (area.isEmpty())
        return outer;
    outer.setSize(outer.size().boundedTo(area.size()));
    const int left = std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width());
    const int top = std::clamp(outer.top(), area.top(), area.bottom() + 1 - (outer.height() + 1) / 2);
    outer.moveTo(left, top);
    return outer;
}

int stateOf(const QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        return StateMinimised;
    if (window->windowState() & Qt::WindowMaximized)
        return StateMaximised;
    return StateNormal;
}

} // namespace

void SaveWindowLayout()
{
    QWidget *frame = basExplorer::FrameRef;
    if (!frame)
        return;
    const int state = stateOf(frame);
    step([&] { BrowserSettings::WindowState.write(QString::number(state)); });
    if (state != StateNormal)
        return;
    const QRect outer = frame->frameGeometry();
    step([&] { BrowserSettings::Left.write(twipsText(outer.x())); });
    step([&] { BrowserSettings::Top.write(twipsText(outer.y())); });
    step([&] { BrowserSettings::Width.write(twipsText(outer.width())); });
    step([&] { BrowserSettings::Height.write(twipsText(outer.height())); });
}

void LoadWindowLayout(QWidget *window)
{
    if (!window)
        return;
    const int state = int(std::nearbyint(platform::ReadAsNumber(BrowserSettings::WindowState.read())));
    if (state != StateNormal && state != StateMinimised) {
        if (state == StateMaximised)
            window->setWindowState(Qt::WindowMaximized);
        return;
    }
    window->setWindowState(Qt::WindowNoState);
    QRect outer = window->frameGeometry();
    step([&] { outer.moveLeft(pixelsFrom(BrowserSettings::Left.read(twipsText(outer.x())))); });
    step([&] { outer.moveTop(pixelsFrom(BrowserSettings::Top.read(twipsText(outer.y())))); });
    step([&] { outer.setWidth(sizeFrom(BrowserSettings::Width.read(twipsText(outer.width())))); });
    step([&] { outer.setHeight(sizeFrom(BrowserSettings::Height.read(twipsText(outer.height())))); });
    // Stored by another screen setup, or edited: the frame still opens where it can be seen and used.
    outer = fittedToScreens(outer);
    window->move(outer.topLeft());
    // The outer size: the frame's margins are known once it has been shown (none before).
    window->resize(outer.size() - (window->frameGeometry().size() - window->size()));
}

} // namespace browser

#include "browser/shell/WindowLayout.h"

#include "browser/base/BrowserSettings.h"
#include "browser/base/basExplorer.h"
#include "browser/shell/frmBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/WindowPlacement.h"
#include "common/platform/store/Settings.h"

#include <QWidget>

#include <cmath>
#include <functional>

namespace browser {
namespace {

// Each step on its own: a failing one is skipped and the next goes on.
void step(const std::function<void()> &action)
{
    try {
        action();
    } catch (const basic::RuntimeError &) {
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
        throw basic::RuntimeError(basic::ErrTypeMismatch, QStringLiteral("Type mismatch"));
    return int(std::nearbyint(twips / TwipsPerPixel));
}

// A width or height: a window is at least one pixel wide and high.
int sizeFrom(const QString &text)
{
    const int pixels = pixelsFrom(text);
    if (pixels < 1)
        throw basic::RuntimeError(basic::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    return pixels;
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
    // Stored by another screen setup or scale, or edited: the frame opens wholly on a screen.
    outer = gui::WindowPlacement::FittedInto(outer, gui::WindowPlacement::AvailableAreaFor(outer));
    window->move(outer.topLeft());
    // The outer size: the frame's margins are known once it has been shown (none before).
    window->resize(outer.size() - (window->frameGeometry().size() - window->size()));
}

} // namespace browser

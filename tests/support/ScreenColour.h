#pragma once

// What a window shows, as the player sees it: a pixel of it read off the test's screen. Waiting for a
// page's colour is waiting until the page has been drawn where the player looks and clicks.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QString>
#include <QTest>

namespace screen {

// The colour at the point of the window (X window id, as xdotool gives it); 0 when it cannot be read.
inline QRgb colourAt(const QString &window, QPoint point)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || window.isEmpty())
        return 0;
    const QImage picture = screen->grabWindow(window.toULongLong(), point.x(), point.y(), 1, 1).toImage();
    return picture.isNull() ? 0 : picture.pixel(0, 0) | 0xff000000u;
}

inline bool waitForColour(const QString &window, QPoint point, QRgb colour, int timeoutMs)
{
    return QTest::qWaitFor([&] { return colourAt(window, point) == (colour | 0xff000000u); }, timeoutMs);
}

} // namespace screen

#pragma once

// The failure page that stands in for a page nobody answered (in the browser's tabs and the
// launcher's news panel), found from outside: its "Try again" button on a picture of the window.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>

// The failure page's button on a picture of the window: the rows of its blue (or the darker blue
// under the pointer) at least a button wide, in the window's coordinates; null when there is no
// block of a button's size. Short runs of blue elsewhere (the toolbar's and the tab's icons) do not count.
inline QRect tryAgainButton(const QString &window)
{
    constexpr int MinWidth = 150;
    constexpr int MinHeight = 30;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QImage picture = screen->grabWindow(window.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
    const auto isButton = [](QRgb pixel) {
        const auto near = [pixel](int r, int g, int b) {
            return qAbs(qRed(pixel) - r) <= 6 && qAbs(qGreen(pixel) - g) <= 6 && qAbs(qBlue(pixel) - b) <= 6;
        };
        return near(0x2f, 0x6f, 0xd0) || near(0x25, 0x59, 0xa8);
    };
    QRect block;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            int end = x;
            while (end < picture.width() && isButton(line[end]))
                ++end;
            // The white caption splits some rows: a row counts by its long runs.
            if (end - x >= MinWidth / 3)
                block |= QRect(x, y, end - x, 1);
            x = end + 1;
        }
    }
    if (block.width() < MinWidth || block.height() < MinHeight)
        return {};
    return block;
}

/*
 * Draws a synthetic desktop screenshot of any size: a gradient background, task bar, side panel,
 * two text windows and two grainy photo-like regions, laid out for a width of 1920 and scaled by
 * width / 1920. Flat parts and text are painted with QPainter; once the painter has ended, the
 * photo regions are written pixel by pixel into the scanlines. Fixed seeds make the random choices
 * the same on every call.
 */
#include "bench/jpeg/ScreenshotPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace {

// Smooth shapes with fine grain, like a photograph or a game scene.
void PaintPhotoRegion(QImage &picture, const QRect &area, QRandomGenerator &random)
{
    // Coordinates are measured in a 640-wide frame, so the pattern stretches with the region: a
    // 760-pixel region gives scale 1.1875.
    const double scale = area.width() / 640.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // RGB32 stores one QRgb per pixel, so a scanline can be written as an array of them.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double u = (x - area.left()) / scale;
            const double v = (y - area.top()) / scale;
            const double hills = std::sin(u / 37.0) * std::cos(v / 23.0) + 0.5 * std::sin((u + v) / 11.0);
            // Runs from 0 at the region's top to nearly 1 at its bottom.
            const double sky = v / (area.height() / scale);
            // bounded(17) gives 0..16, so the grain is -8..8.
            const int grain = int(random.bounded(17)) - 8;
            const int r = std::clamp(int(90 + 60 * hills + 80 * sky) + grain, 0, 255);
            const int g = std::clamp(int(120 + 50 * hills - 30 * sky) + grain, 0, 255);
            const int b = std::clamp(int(60 + 30 * hills + 120 * (1 - sky)) + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
}

void PaintTextWindow(QPainter &painter, const QRect &area, double scale, int seed)
{
    painter.fillRect(area, QColor(250, 250, 248));
    QLinearGradient title(area.topLeft(), area.topRight());
    title.setColorAt(0, QColor(30, 60, 140));
    title.setColorAt(1, QColor(120, 160, 220));
    const int titleHeight = int(24 * scale);
    painter.fillRect(QRect(area.left(), area.top(), area.width(), titleHeight), title);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(13 * scale));
    painter.setFont(font);
    painter.drawText(area.left() + int(8 * scale), area.top() + int(17 * scale),
                     QStringLiteral("Emberhold - Tarvel Browser"));

    static const char *const words[] = {"guild", "quest", "ember", "forge", "tavern", "march", "keep",
                                        "the",   "of",    "and",   "north", "gold",   "raid",  "hold"};
    QRandomGenerator random {quint32(seed)};
    painter.setPen(QColor(20, 20, 20));
    const int lineHeight = int(16 * scale);
    // Lines start one line height below the title bar and stop short of the bottom edge.
    for (int y = area.top() + titleHeight + lineHeight; y < area.bottom() - 4; y += lineHeight) {
        QString line;
        // Words are added until a line holds at least width / (7 × scale) characters; a 760-wide
        // window at scale 1 wants 109.
        while (line.size() < area.width() / (7 * scale))
            line += QLatin1String(words[random.bounded(int(std::size(words)))]) + QLatin1Char(' ');
        painter.drawText(area.left() + int(8 * scale), y, line);
    }
}

} // namespace

QImage MakeScreenshotPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // Height uses the same width-based scale: at 1280 x 720 scale is 0.667 and every offset
    // shrinks with it.
    const double scale = size.width() / 1920.0;
    // Both photo regions draw from this one generator in order, so swapping them would change
    // their pixels.
    QRandomGenerator random(20260101);

    QPainter painter(&picture);
    // Desktop background: a wide gradient.
    QLinearGradient desktop(0, 0, size.width(), size.height());
    desktop.setColorAt(0, QColor(16, 48, 96));
    desktop.setColorAt(1, QColor(96, 40, 120));
    painter.fillRect(picture.rect(), desktop);

    // Task bar and a flat side panel.
    painter.fillRect(QRect(0, size.height() - int(40 * scale), size.width(), int(40 * scale)), QColor(32, 32, 36));
    painter.fillRect(QRect(int(20 * scale), int(20 * scale), int(300 * scale), int(900 * scale)),
                     QColor(228, 228, 224));

    // Two windows of text, one over the other.
    PaintTextWindow(painter, QRect(int(360 * scale), int(40 * scale), int(760 * scale), int(560 * scale)), scale, 1);
    PaintTextWindow(painter, QRect(int(1160 * scale), int(520 * scale), int(700 * scale), int(460 * scale)), scale, 2);
    // The painter must end before the scanlines are written directly.
    painter.end();

    // A game scene.
    PaintPhotoRegion(picture, QRect(int(360 * scale), int(640 * scale), int(760 * scale), int(360 * scale)), random);
    PaintPhotoRegion(picture, QRect(int(1160 * scale), int(40 * scale), int(700 * scale), int(440 * scale)), random);
    return picture;
}

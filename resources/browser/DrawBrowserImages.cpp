// Draws the game browser's pictures at build time: the toolbar image strip (112 x 16, 24-bit,
// seven 16 x 16 images on the transparent colour magenta) and the program icon in three sizes.
// Usage: DrawBrowserImages <output folder>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Each toolbar image is a 16 x 16 square; the strip is seven of them side by side, and the arrow's
// mirror uses this width too.
constexpr int Cell = 16;
// Magenta is the strip's key colour: the strip starts filled with it, and any pixel a drawing
// leaves too faint keeps it.
const QColor Transparent(255, 0, 255);

// The path is laid out in cell coordinates, with its tip at x 1.5 and its tail at x 14.5.
QPainterPath arrow(bool pointsRight)
{
    // A thick arrow in a 16 x 16 cell, pointing left; mirrored for right.
    QPainterPath path;
    path.moveTo(1.5, 8);
    path.lineTo(7.5, 2);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 10.5);
    path.lineTo(7.5, 10.5);
    path.lineTo(7.5, 14);
    path.closeSubpath();
    // The transform maps x to 16 - x, so the tip at 1.5 moves to 14.5 and the arrow points right.
    if (pointsRight)
        path = QTransform(-1, 0, 0, 1, Cell, 0).map(path);
    return path;
}

// Each drawing starts with a fresh painter, so no brush is set yet and the roof path is stroked as
// an open line, not filled.
void drawHome(QPainter &p)
{
    QPainterPath roof;
    roof.moveTo(1.5, 8);
    roof.lineTo(8, 1.5);
    roof.lineTo(14.5, 8);
    p.setPen(QPen(QColor(150, 40, 20), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(roof);
    p.setPen(QPen(QColor(90, 70, 50), 1));
    p.setBrush(QColor(245, 225, 180));
    // The half-pixel offsets put 1-pixel pen lines on pixel centres, so they stay sharp under
    // anti-aliasing.
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(7, 10.5, 2.5, 4));
}

// The sheet's top-right corner is cut from (9.5, 1.5) to (12.5, 4.5), and that corner is drawn as
// a fold below.
void drawNewPage(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    QLinearGradient paper(0, 0, 16, 16);
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor(215, 226, 240));
    p.setPen(QPen(QColor(70, 90, 120), 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.setBrush(QColor(190, 205, 225));
    p.drawPolygon(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
    p.setPen(QPen(QColor(150, 165, 190), 1));
    for (const double y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    // A spark in the corner: "new".
    p.setPen(QPen(QColor(230, 150, 0), 1.4, Qt::SolidLine, Qt::RoundCap));
    // The spark reaches x and y 16, the cell's edge, so its ends are clipped by the 16 x 16 cell
    // image.
    p.drawLine(QPointF(13, 9), QPointF(13, 15));
    p.drawLine(QPointF(10, 12), QPointF(16, 12));
}

void drawStop(QPainter &p)
{
    p.setPen(QPen(QColor(140, 20, 20), 1));
    p.setBrush(QColor(220, 50, 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void drawSearch(QPainter &p)
{
    // The gradient's centre sits just above and left of the lens's centre at (5.75, 5.75), which
    // leaves a highlight on the glass.
    QRadialGradient glass(QPointF(5.5, 5), 6);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(170, 205, 240));
    p.setPen(QPen(QColor(50, 70, 100), 1.6));
    p.setBrush(glass);
    p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
    p.setPen(QPen(QColor(110, 70, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
}

void drawGo(QPainter &p)
{
    QLinearGradient ball(0, 1, 0, 15);
    ball.setColorAt(0, QColor(120, 210, 90));
    ball.setColorAt(1, QColor(30, 130, 30));
    p.setPen(QPen(QColor(20, 90, 20), 1));
    p.setBrush(ball);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The arrow is shrunk to 70% and shifted onto the ball; its height goes from 2..14 to about
    // 3.8..12.2, inside the ball's 0.5..15.5.
    p.drawPath(QTransform::fromTranslate(0.5, 0).scale(0.7, 0.7).map(arrow(true)).translated(2, 2.4));
}

void drawArrow(QPainter &p, bool pointsRight)
{
    QLinearGradient fill(0, 2, 0, 14);
    fill.setColorAt(0, QColor(110, 170, 240));
    fill.setColorAt(1, QColor(20, 80, 170));
    // The miter join keeps the arrow's corners pointed rather than rounded.
    p.setPen(QPen(QColor(15, 50, 120), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(fill);
    p.drawPath(arrow(pointsRight));
}

QImage toolbarStrip()
{
    // The strip is 112 x 16 with no alpha channel, so transparency can only come from the key
    // colour.
    QImage strip(7 * Cell, Cell, QImage::Format_RGB32);
    strip.fill(Transparent);
    // An image's place in the array sets where it lands in the strip: image n covers x from n * 16
    // to n * 16 + 15, so drawGo fills 64..79.
    const std::function<void(QPainter &)> images[] = {drawHome,
                                                      drawNewPage,
                                                      drawStop,
                                                      drawSearch,
                                                      drawGo,
                                                      [](QPainter &p) { drawArrow(p, false); },
                                                      [](QPainter &p) { drawArrow(p, true); }};
    // The count 7 has to match both the array and the strip's width.
    for (int n = 0; n < 7; ++n) {
        // Drawn anti-aliased on a transparent cell, then flattened on the key colour without
        // blending into it (no magenta fringes).
        QImage cell(Cell, Cell, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        painter.setRenderHint(QPainter::Antialiasing);
        images[n](painter);
        painter.end();
        for (int y = 0; y < Cell; ++y) {
            for (int x = 0; x < Cell; ++x) {
                const QColor colour = QColor::fromRgba(cell.pixel(x, y));
                // The threshold is 96 of 255: a pixel with alpha 200 is written fully opaque,
                // while one with alpha 50 keeps the magenta behind it.
                if (colour.alpha() >= 96)
                    strip.setPixelColor(n * Cell + x, y, QColor(colour.red(), colour.green(), colour.blue()));
            }
        }
    }
    // RGB888 makes the saved BMP 24-bit.
    return strip.convertToFormat(QImage::Format_RGB888);
}

// The program icon: a blue rounded tile with a white globe and a tab along its top.
QImage programIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing uses a 48-unit grid scaled to the size asked. At 16 the scale is 1/3, so the
    // tile's 1.5 pen becomes a 0.5-pixel line.
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient tile(0, 0, 0, 48);
    tile.setColorAt(0, QColor(90, 150, 230));
    tile.setColorAt(1, QColor(20, 60, 140));
    p.setPen(QPen(QColor(10, 35, 90), 1.5));
    p.setBrush(tile);
    // The tile starts at y 6, which leaves the top free for the tab. The tab is painted after the
    // tile, so it lies over the tile's edge.
    p.drawRoundedRect(QRectF(2, 6, 44, 40), 7, 7);
    p.setBrush(QColor(250, 190, 60));
    p.setPen(QPen(QColor(150, 90, 10), 1.2));
    p.drawRoundedRect(QRectF(6, 2, 18, 9), 3, 3);
    const QRectF globe(11, 14, 26, 26);
    p.setPen(QPen(Qt::white, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(globe);
    // The globe spans 11..37 across and 14..40 down. The narrow ellipse is a meridian, and the two
    // lines cross at the centre (24, 27).
    p.drawEllipse(QRectF(18, 14, 12, 26));
    p.drawLine(QPointF(11, 27), QPointF(37, 27));
    p.drawLine(QPointF(24, 14), QPointF(24, 40));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A usage error returns 2, so it can be told apart from a failed write, which returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawBrowserImages <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes any missing parent folders. If that fails, nothing is drawn or written.
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;
    bool ok = toolbarStrip().save(out.filePath(QStringLiteral("toolbar.bmp")), "BMP");
    for (const int size : {16, 32, 48})
        ok = programIcon(size).save(out.filePath(QStringLiteral("tvb-%1.png").arg(size)), "PNG") && ok;
    return ok ? 0 : 1;
}

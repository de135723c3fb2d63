#include "common/gui/PercentBar.h"

#include "common/gui/PictureBox.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace gui {
namespace {

struct SystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour indexes (COLOR_SCROLLBAR = 0 ... COLOR_MENUBAR = 30) on the palette's roles.
bool systemColourFor(int index, SystemColour &colour)
{
    static const SystemColour table[] = {
        {QPalette::Active, QPalette::Button}, // 0 scroll bar
        {QPalette::Active, QPalette::Dark}, // 1 desktop
        {QPalette::Active, QPalette::Highlight}, // 2 active caption
        {QPalette::Inactive, QPalette::Highlight}, // 3 inactive caption
        {QPalette::Active, QPalette::Window}, // 4 menu
        {QPalette::Active, QPalette::Base}, // 5 window
        {QPalette::Active, QPalette::Shadow}, // 6 window frame
        {QPalette::Active, QPalette::WindowText}, // 7 menu text
        {QPalette::Active, QPalette::Text}, // 8 window text
        {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
        {QPalette::Active, QPalette::Button}, // 10 active border
        {QPalette::Inactive, QPalette::Button}, // 11 inactive border
        {QPalette::Active, QPalette::Mid}, // 12 application workspace
        {QPalette::Active, QPalette::Highlight}, // 13 highlight
        {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
        {QPalette::Active, QPalette::Button}, // 15 button face
        {QPalette::Active, QPalette::Dark}, // 16 button shadow
        {QPalette::Disabled, QPalette::Text}, // 17 grey text
        {QPalette::Active, QPalette::ButtonText}, // 18 button text
        {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
        {QPalette::Active, QPalette::Light}, // 20 button highlight
        {QPalette::Active, QPalette::Shadow}, // 21 3D dark shadow
        {QPalette::Active, QPalette::Midlight}, // 22 3D light
        {QPalette::Active, QPalette::ToolTipText}, // 23 info text
        {QPalette::Active, QPalette::ToolTipBase}, // 24 info background
        {QPalette::Active, QPalette::NoRole}, // 25 unused
        {QPalette::Active, QPalette::Link}, // 26 hot light
        {QPalette::Active, QPalette::Highlight}, // 27 gradient active caption
        {QPalette::Inactive, QPalette::Highlight}, // 28 gradient inactive caption
        {QPalette::Active, QPalette::Highlight}, // 29 menu highlight
        {QPalette::Active, QPalette::Window}, // 30 menu bar
    };
    if (index < 0 || index >= int(std::size(table)) || table[index].role == QPalette::NoRole)
        return false;
    colour = table[index];
    return true;
}

ColourRef refFromColour(const QColor &colour)
{
    return ColourRef(colour.red()) | ColourRef(colour.green()) << 8 | ColourRef(colour.blue()) << 16;
}

// Whole pixels: halves go to the even neighbour, as the conversion to a whole number always did.
int toWhole(double value)
{
    return int(std::nearbyint(value));
}

// A colour channel as the gradient's vertex holds it: the 8-bit value in the high byte.
struct Channels
{
    int red = 0, green = 0, blue = 0;
};

Channels channelsOf(ColourRef colour)
{
    return {int(colour & 0xFF) << 8, int(colour >> 8 & 0xFF) << 8, int(colour >> 16 & 0xFF) << 8};
}

int interpolate(int from, int to, int step, int steps)
{
    return from + int((qint64(to) - from) * step / steps);
}

} // namespace

QColor ColourFromRef(ColourRef colour)
{
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

ColourRef TranslateSysColor(ColourRef colour)
{
    if (!(colour & SystemColourFlag))
        return colour;
    SystemColour system {};
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || !systemColourFor(int(colour & ~SystemColourFlag), system))
        return 0;
    return refFromColour(QGuiApplication::palette().color(system.group, system.role));
}

void FillGradient(PictureBox *box, ColourRef topColour, ColourRef bottomColour, int percent)
{
    if (!box)
        throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
    const Channels top = channelsOf(TranslateSysColor(topColour));
    const Channels bottom = channelsOf(TranslateSysColor(bottomColour));
    const int width = box->ScaleWidth();
    const int height = box->ScaleHeight();
    // Vertex 1; vertex 0 is the top-left corner.
    const int x1 = toWhole(width + percent * double(width) / 100);
    const int y1 = toWhole(height + percent * double(height) / 100);
    if (x1 <= 0 || y1 <= 0)
        return;
    QImage &surface = box->Surface();
    const int columns = std::min(x1, surface.width());
    const int rows = std::min(y1, surface.height());
    for (int y = 0; y < rows; ++y) {
        const QRgb pixel = qRgb(interpolate(top.red, bottom.red, y, y1) >> 8,
                                interpolate(top.green, bottom.green, y, y1) >> 8,
                                interpolate(top.blue, bottom.blue, y, y1) >> 8);
        auto *line = reinterpret_cast<QRgb *>(surface.scanLine(y));
        std::fill(line, line + columns, pixel);
    }
    box->update();
}

void ShowPercentBar(PictureBox *box, int percent, ColourRef topColour, ColourRef bottomColour, const QString &text,
                    PercentBarLook look, const ErrorReporter &report)
{
    try {
        if (!box)
            throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
        const bool blackOnWhite = look == PercentBarLook::BlackOnWhite;
        if (blackOnWhite)
            box->Cls();
        FillGradient(box, topColour, bottomColour, percent);
        const int width = box->ScaleWidth();
        const int height = box->ScaleHeight();
        QImage &surface = box->Surface();
        QPainter painter(&surface);
        // Where the cover begins: the gradient shows to its left.
        int coverLeft = width;
        if (percent < 100) {
            coverLeft = std::max(0, toWhole((width - 2) / 100.0 * percent));
            if (coverLeft <= width - 1)
                painter.fillRect(QRect(QPoint(coverLeft, 0), QPoint(width - 1, height - 1)),
                                 blackOnWhite ? Qt::white : Qt::black);
        }
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width - 1, height - 1);
        box->setToolTip(text);

        // Centred on the width of the percentage's digits alone, whatever the text holds.
        painter.setFont(box->font());
        const QFontMetrics metrics(box->font());
        int top = int(std::floor((height - metrics.height()) / 2.0));
        if (top <= 0)
            top = 1;
        const int left = toWhole((width - metrics.horizontalAdvance(QString::number(percent))) / 2.0);
        const QPoint origin(left, top + metrics.ascent());
        if (blackOnWhite) {
            painter.setPen(Qt::black);
            painter.drawText(origin, text);
        } else {
            // White reads on the black cover but hardly on the gradient's light top: where the
            // gradient shows, the text is black.
            painter.setClipRect(QRect(0, 0, coverLeft, height));
            painter.setPen(Qt::black);
            painter.drawText(origin, text);
            painter.setClipRect(QRect(coverLeft, 0, std::max(0, width - coverLeft), height));
            painter.setPen(Qt::white);
            painter.drawText(origin, text);
        }
        painter.end();
        box->update();
    } catch (const basic::RuntimeError &error) {
        const QString title = QStringLiteral("Error in ShowPercentBar()");
        if (report)
            report(basic::ErrText(error), gui::MB_ICONSTOP, title);
        else
            gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, title);
    }
}

} // namespace gui

/*
 * Prepares RGB32 pixels for sampling: TakePicture cuts the picture out of the device context, and
 * MakePlane scales it to a component's size and pads it to whole blocks.
 */
#include "launcher/screenshot/jpeg/JpegPlanes.h"

#include <algorithm>
#include <cstring>

namespace launcher::jpeg {
namespace {

bool IsRgb32Layout(QImage::Format format)
{
    // Both keep blue, green, red in bytes 0, 1, 2 of a 32-bit pixel; the encoder ignores byte 3.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

} // namespace

QImage TakePicture(const QImage &hdc, int width, int height, int left, int top)
{
    const QRect wanted(left, top, width, height);
    QImage source = hdc;
    if (!IsRgb32Layout(source.format()))
        source = source.convertToFormat(QImage::Format_RGB32);
    // Assigning a QImage shares its pixels, so when the rectangle is the whole device context it
    // goes back without a copy.
    if (wanted == source.rect())
        return source;

    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::black);
    // Only the overlap with the device context is copied; where there is none, the picture stays
    // black.
    const QRect inside = wanted.intersected(source.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar *from = source.constScanLine(y) + size_t(inside.left()) * 4;
        uchar *to = picture.scanLine(y - top) + size_t(inside.left() - left) * 4;
        std::memcpy(to, from, size_t(inside.width()) * 4);
    }
    return picture;
}

QImage MakePlane(const QImage &picture, int width, int height, int paddedWidth, int paddedHeight)
{
    const bool ownSize = picture.width() == width && picture.height() == height;
    if (ownSize && width == paddedWidth && height == paddedHeight)
        return picture;

    QImage drawn = ownSize ? picture : picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (drawn.isNull())
        return drawn;
    // The row copy below reads 4-byte RGB32 pixels, so any other format the scaling returns is
    // converted first.
    if (!IsRgb32Layout(drawn.format()))
        drawn = drawn.convertToFormat(QImage::Format_RGB32);

    QImage plane(paddedWidth, paddedHeight, QImage::Format_RGB32);
    if (plane.isNull())
        return plane;
    for (int y = 0; y < paddedHeight; ++y) {
        // Rows past the last real row repeat row height - 1, and columns past width repeat the
        // row's last pixel. A width of 13 padded to 16 fills columns 13 to 15 with column 12.
        const auto *from = reinterpret_cast<const uint32_t *>(drawn.constScanLine(std::min(y, height - 1)));
        auto *to = reinterpret_cast<uint32_t *>(plane.scanLine(y));
        std::memcpy(to, from, size_t(width) * 4);
        std::fill(to + width, to + paddedWidth, from[width - 1]);
    }
    return plane;
}

} // namespace launcher::jpeg

/*
 * Adapts QImages to the encoder's row reader. TakePicture cuts the wanted rectangle out of the
 * device context, ImagePicture hands its rows out from top to bottom, and Drawn makes the smaller
 * scaled copies, each a fresh ImagePicture with its own row cursor.
 */
#include "launcher/screenshot/jpeg/JpegImagePicture.h"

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
    const QRect inside = wanted.intersected(source.rect());
    // Copies only the overlap. With left = -10 and a 50-pixel-wide source, each row's 50 pixels
    // land from column 10 of the picture on, and the rest stay black.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar *from = source.constScanLine(y) + size_t(inside.left()) * 4;
        uchar *to = picture.scanLine(y - top) + size_t(inside.left() - left) * 4;
        std::memcpy(to, from, size_t(inside.width()) * 4);
    }
    return picture;
}

ImagePicture::ImagePicture(QImage picture) : m_picture(std::move(picture))
{
    if (!m_picture.isNull() && !IsRgb32Layout(m_picture.format()))
        m_picture = m_picture.convertToFormat(QImage::Format_RGB32);
}

bool ImagePicture::ReadRows(uint32_t *to, qsizetype stride, int count)
{
    // Rows are handed out once and in order; asking for more rows than remain fails without
    // reading any.
    if (count < 0 || count > m_picture.height() - m_nextRow)
        return false;
    for (int y = 0; y < count; ++y, ++m_nextRow)
        std::memcpy(to + qsizetype(y) * stride, m_picture.constScanLine(m_nextRow), size_t(m_picture.width()) * 4);
    return true;
}

std::unique_ptr<PictureSource> ImagePicture::Drawn(int width, int height) const
{
    const QImage drawn = m_picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (drawn.isNull())
        return nullptr;
    auto plane = std::make_unique<ImagePicture>(drawn);
    // The constructor may have converted the scaled image, and a failed conversion leaves it null.
    if (plane->m_picture.isNull())
        return nullptr;
    return plane;
}

} // namespace launcher::jpeg

/*
 * The base class offers no smaller copies. MemoryPicture reads its rows straight out of memory the
 * caller owns, which must stay valid while rows are read.
 */
#include "launcher/screenshot/jpeg/JpegPicture.h"

#include <cstring>

namespace launcher::jpeg {

std::unique_ptr<PictureSource> PictureSource::Drawn(int, int) const
{
    return nullptr;
}

// Only the pointer is stored; the pixels are not copied.
MemoryPicture::MemoryPicture(const uchar *bits, int width, int height, qsizetype bytesPerLine, PixelFormat format)
    : m_bits(bits), m_width(width), m_height(height), m_bytesPerLine(bytesPerLine), m_format(format)
{
}

bool MemoryPicture::ReadRows(uint32_t *to, qsizetype stride, int count)
{
    // Each row is read once; a request for more rows than remain fails and reads nothing.
    if (count < 0 || count > m_height - m_nextRow)
        return false;
    for (int y = 0; y < count; ++y, ++m_nextRow) {
        const uchar *from = m_bits + qsizetype(m_nextRow) * m_bytesPerLine;
        uint32_t *row = to + qsizetype(y) * stride;
        // Rgb32 rows already hold the encoder's word layout, so they are copied as they are.
        if (m_format == PixelFormat::Rgb32)
            std::memcpy(row, from, size_t(m_width) * 4);
        else
            ConvertRgb24Row(from, row, m_width);
    }
    return true;
}

void ConvertRgb24Row(const uchar *from, uint32_t *to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = 0xFF000000u | uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[2]);
}

} // namespace launcher::jpeg

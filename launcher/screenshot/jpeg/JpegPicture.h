#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>

// The pictures the encoder samples, read a band of rows at a time so that no whole copy of a
// picture is needed.
namespace launcher::jpeg {

// A picture read from top to bottom.
class PictureSource
{
public:
    virtual ~PictureSource() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // Copies the next `count` rows into `to`, `stride` pixels apart, as 32-bit 0x??RRGGBB words
    // (the top byte is ignored). False when they cannot be had.
    virtual bool ReadRows(uint32_t *to, qsizetype stride, int count) = 0;

    // The whole picture drawn smoothly at width x height, smaller than it in one side or both, for
    // components sampled less often than others; asked for before any row is read. nullptr when it
    // cannot be drawn, which this base does not do.
    virtual std::unique_ptr<PictureSource> Drawn(int width, int height) const;
};

// How a row of pixels is laid out in memory.
enum class PixelFormat {
    Rgb24, // red, green and blue bytes (binary PPM, QImage::Format_RGB888)
    Rgb32, // 32-bit 0xffRRGGBB words in the machine's byte order (QImage::Format_RGB32)
};

// A picture in memory, rows bytesPerLine apart. It draws no smaller copies.
class MemoryPicture final : public PictureSource
{
public:
    MemoryPicture(const uchar *bits, int width, int height, qsizetype bytesPerLine, PixelFormat format);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool ReadRows(uint32_t *to, qsizetype stride, int count) override;

private:
    const uchar *m_bits;
    int m_width;
    int m_height;
    qsizetype m_bytesPerLine;
    PixelFormat m_format;
    int m_nextRow = 0;
};

// `width` pixels of 24-bit RGB as 0xffRRGGBB words.
void ConvertRgb24Row(const uchar *from, uint32_t *to, int width);

} // namespace launcher::jpeg

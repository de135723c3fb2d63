/*
 * Splits a JPEG byte stream into its marker segments and builds inputs for encoder tests: a fixed
 * picture of smooth colours, its luminance, and byte arrays built from integer lists. ReadSegments
 * walks the file one marker at a time and copies each segment with its two-byte length. After a
 * start-of-scan segment (0xDA) it steps over the coded data to the next real marker. Markers
 * reduces that list to marker numbers for comparison.
 */
#include "tests/launcher/screenshot/JpegTestFiles.h"

#include <cmath>

namespace jpegcheck {

QList<Segment> ReadSegments(const QByteArray &file)
{
    QList<Segment> segments;
    // Past the end this gives -1, so a truncated file fails the 0xFF test instead of reading
    // outside the array.
    const auto byteAt = [&](qsizetype i) { return i < file.size() ? int(uchar(file[i])) : -1; };
    qsizetype at = 0;
    // Reading stops when the byte at `at` is not 0xFF, which is either damage or the end of the
    // data.
    while (at + 1 < file.size() && byteAt(at) == 0xFF) {
        const int marker = byteAt(at + 1);
        // SOI (0xD8) and EOI (0xD9) have no length field, so their segment is only the two marker
        // bytes.
        if (marker == 0xD8 || marker == 0xD9) {
            segments.append({marker, file.mid(at, 2)});
            if (marker == 0xD9)
                break;
            at += 2;
            continue;
        }
        // The two length bytes at at+2 and at+3 must both exist.
        if (at + 3 >= file.size())
            break;
        // The length is big-endian and counts itself but not the marker: 0x00 0x10 gives 16, so
        // the segment is 18 bytes.
        const int length = byteAt(at + 2) * 256 + byteAt(at + 3);
        // A length that runs past the end stops reading, and no partial segment is added.
        if (at + 2 + length > file.size())
            break;
        segments.append({marker, file.mid(at, 2 + length)});
        at += 2 + length;
        if (marker == 0xDA) {
            // Coded data runs to the next marker that is neither a stuffed 0x00 nor a restart.
            while (at + 1 < file.size()) {
                const int next = byteAt(at + 1);
                if (byteAt(at) == 0xFF && next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                    break;
                // If no marker follows, `at` stops at size-1 and the outer loop ends because at+1
                // is no longer below the size.
                ++at;
            }
        }
    }
    return segments;
}

QList<int> Markers(const QList<Segment> &segments)
{
    QList<int> markers;
    for (const Segment &segment : segments)
        markers.append(segment.marker);
    return markers;
}

QImage MakeTestPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x / 23.0;
            const double v = y / 17.0;
            // The texture runs from -4 to 4; for x=1, y=0 it is 7 % 9 - 4 = 3.
            const int texture = ((x * 7 + y * 13) % 9) - 4;
            const int r = int(128 + 90 * std::sin(u + 0.3 * v)) + texture;
            const int g = int(128 + 80 * std::cos(0.7 * u - v)) - texture;
            const int b = int(128 + 70 * std::sin(0.5 * u + 0.9 * v + 1.0)) + texture;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return picture;
}

QImage Luminance(const QImage &picture)
{
    // The conversion lets a picture in any format be read as 32-bit QRgb words.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage gray(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *to = gray.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            to[x] = uchar(std::lround(0.299 * qRed(from[x]) + 0.587 * qGreen(from[x]) + 0.114 * qBlue(from[x])));
    }
    return gray;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

} // namespace jpegcheck

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Helpers for checking JPEG files: their segments and the pictures fed to the encoder.
namespace jpegcheck {

struct Segment
{
    int marker = 0; // the byte after 0xFF
    QByteArray bytes; // the whole segment: marker, length and contents (not the coded data)
};

// The segments in file order; a scan's coded data is skipped. Stops at EOI or at the first
// damage (a missing 0xFF, a length beyond the end).
QList<Segment> ReadSegments(const QByteArray &file);

// The markers alone, in order.
QList<int> Markers(const QList<Segment> &segments);

// Smooth colours with a little texture, the same for the same size.
QImage MakeTestPicture(int width, int height);

// The pixels' luminance 0.299 R + 0.587 G + 0.114 B, rounded, as a Grayscale8 picture.
QImage Luminance(const QImage &picture);

// Bytes written one by one, for comparing segments.
QByteArray Bytes(std::initializer_list<int> values);

} // namespace jpegcheck

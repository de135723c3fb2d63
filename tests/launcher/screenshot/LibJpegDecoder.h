#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// An independent decoder for checking the launcher's JPEG files: libjpeg(-turbo).
namespace jpegcheck {

struct DecodedJpeg
{
    QString error; // empty when the file decoded
    int width = 0;
    int height = 0;
    int components = 0;
    // Of the last scan read before output starts: the only scan of a single-scan file.
    int scanComponents = 0;
    int scanBlocksPerMcu = 0;
    bool multipleScans = false;
    QImage picture; // RGB32 for colour files, Grayscale8 for grayscale ones

    bool ok() const { return error.isEmpty(); }
};

DecodedJpeg DecodeJpeg(const QByteArray &file);

// Peak signal-to-noise ratio in dB over the red, green and blue values (or the gray values when
// both pictures are Grayscale8); infinity for identical pictures, 0 for pictures of different sizes.
double Psnr(const QImage &reference, const QImage &decoded);

} // namespace jpegcheck

#pragma once

#include "launcher/screenshot/jpeg/JpegFrame.h"
#include "launcher/screenshot/jpeg/JpegQuantization.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

class QImage;

namespace launcher {

namespace jpeg {
class PictureSource;
}

// The launcher's JPEG encoder: samples a picture from a device context (an RGB32 image), compresses
// it as baseline sequential JPEG with Huffman tables made for the picture, and saves it as a
// JFIF 1.01 file. Its own errors are run-time errors number 1 (jpeg::JpegError).
// Order of use: Quality and SetSamplingFrequencies, then SampleHDC (or SamplePicture), then
// SaveFile (again for another name if wanted). SaveFile writes the tables in force, so the quality
// must not change between sampling and saving.
// The class needs QtCore only, but SampleHDC, which takes a QImage, is in the launcher_jpeg
// library, which adds QtGui to launcher_jpeg_core.
class cJpeg final
{
public:
    cJpeg();
    Q_DISABLE_COPY_MOVE(cJpeg)

    // 1..100, 75 for a new object. Other values are ignored.
    int Quality() const { return m_quality; }
    void SetQuality(int quality);

    // Each factor 1..4, else "Invalid Sampling Value". H2, V2, H3 and V3 all 0 make a grayscale
    // picture (one component, 1 x 1; H1 and V1 are checked but not used). Applies to the next
    // SampleHDC.
    void SetSamplingFrequencies(int h1, int v1, int h2, int v2, int h3, int v3);

    // Samples the width x height picture at (sourceLeft, sourceTop) of hdc and keeps its quantized
    // coefficients. 0 on success; 1 when the working bitmap cannot be made.
    int SampleHDC(const QImage &hdc, int width, int height, int sourceLeft, int sourceTop);

    // Samples the whole of a picture read row by row, as SampleHDC samples the whole of its device
    // context. 0 on success; 1 when the picture is no frame's size (1..65535 a side), its rows
    // cannot be read, or a component needs a smaller copy of it that it cannot draw.
    int SamplePicture(jpeg::PictureSource &picture);

    // Whether sampling a width x height picture with the factors in force needs smaller copies of
    // it (jpeg::PictureSource::Drawn).
    bool NeedsDrawnPlanes(int width, int height) const;

    // Written as a comment segment of the next saved file; empty means none. More than 65533
    // characters raise "Illegal Comment Length".
    QString Comment() const { return m_comment; }
    void SetComment(const QString &comment);

    // 0 when written; 1 for an empty name; 2 when an entry of that name exists, of any kind (nothing
    // is written in either case). A name that cannot be looked up (too long, in a folder that cannot
    // be searched ...) or a file that cannot be written raises the system's run-time error.
    int SaveFile(const QString &fileName);

    // The whole file SaveFile writes.
    QByteArray EncodeFile() const;

    // The credit comment written in every file.
    static const QByteArray CreditText;

private:
    QByteArray CommentBytes() const;
    void ClearSample();

    int m_quality = 75;
    std::array<jpeg::QuantizationTable, 2> m_tables {};
    std::array<jpeg::DivisorTable, 2> m_divisors {};
    std::vector<jpeg::SamplingFactors> m_factors {{2, 2}, {1, 1}, {1, 1}};
    int m_precision = 8;
    QString m_comment;
    jpeg::JpegFrame m_frame; // the sampled picture
};

} // namespace launcher

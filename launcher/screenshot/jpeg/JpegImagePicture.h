#pragma once

#include "launcher/screenshot/jpeg/JpegPicture.h"

#include <QImage>

// Pictures the encoder takes from QImages: the device context's, and the smaller copies that
// components sampled less often are made from.
namespace launcher::jpeg {

// The width x height picture at (left, top) of the device context as RGB32; parts outside the
// device context are black. Shares the device context's pixels when it is the whole of it.
// A null image when the memory cannot be had.
QImage TakePicture(const QImage &hdc, int width, int height, int left, int top);

// A picture of RGB32 layout (RGB32 or ARGB32: blue, green and red in bytes 0, 1 and 2 of a 32-bit
// pixel, the fourth byte ignored); smaller copies are drawn with Qt's smooth scaling.
class ImagePicture final : public PictureSource
{
public:
    explicit ImagePicture(QImage picture);

    int width() const override { return m_picture.width(); }
    int height() const override { return m_picture.height(); }
    bool ReadRows(uint32_t *to, qsizetype stride, int count) override;
    std::unique_ptr<PictureSource> Drawn(int width, int height) const override;

private:
    QImage m_picture;
    int m_nextRow = 0;
};

} // namespace launcher::jpeg

// cJpeg's QImage side: the device context a screenshot is taken from.

#include "launcher/screenshot/jpeg/cJpeg.h"

#include "launcher/screenshot/jpeg/JpegImagePicture.h"

namespace launcher {

int cJpeg::SampleHDC(const QImage &hdc, int width, int height, int sourceLeft, int sourceTop)
{
    ClearSample();
    // Checked before the picture is cut out, so that no picture of a size no frame has is made.
    if (!jpeg::FitsFrame(width, height))
        return 1;
    const QImage picture = jpeg::TakePicture(hdc, width, height, sourceLeft, sourceTop);
    if (picture.isNull())
        return 1;
    jpeg::ImagePicture source(picture);
    return SamplePicture(source);
}

} // namespace launcher

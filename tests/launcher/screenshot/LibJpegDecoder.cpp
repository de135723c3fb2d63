/*
 * Decodes JPEG bytes with libjpeg into a QImage, together with frame and scan facts, and measures
 * the PSNR between two pictures. DecodeJpeg calls DecodeInto. That function installs an error
 * handler which longjmps back to its setjmp, so a libjpeg failure becomes a false return with a
 * formatted message and does not end the process. On success the decoded row buffer is wrapped in
 * a QImage and deep-copied, so the result owns its pixels. Psnr compares two gray pictures
 * directly and everything else as 32-bit RGB.
 */
#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <limits>
#include <vector>

namespace jpegcheck {
namespace {

struct ErrorManager
{
    // This member comes first, so the jpeg_error_mgr pointer that libjpeg keeps can be cast back
    // to the whole ErrorManager in OnError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    // This jumps back into DecodeInto with the value 1. libjpeg's default error_exit would end the
    // program instead.
    std::longjmp(manager->jump, 1);
}

// Plain C state only between setjmp and longjmp: nothing here needs a destructor.
bool DecodeInto(const QByteArray &file, DecodedJpeg &out, std::vector<unsigned char> &pixels, char *message)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    // jpeg_std_error fills in the default handlers. Only error_exit is replaced afterwards.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    // setjmp returns 0 on the first pass and nonzero once OnError has jumped here; by then
    // errors.message already holds the formatted text.
    if (setjmp(errors.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The source reads straight from the QByteArray, which outlives the decompressor because it is
    // passed by reference.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    out.components = info.num_components;
    out.multipleScans = jpeg_has_multiple_scans(&info);
    // JCS_EXT_BGRX is a libjpeg-turbo extension that writes 4 bytes per pixel in B, G, R, X order,
    // the in-memory layout of a QImage::Format_RGB32 pixel on little-endian machines.
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    // Read after jpeg_start_decompress, these describe the scan that libjpeg had reached by then.
    out.scanComponents = info.comps_in_scan;
    out.scanBlocksPerMcu = info.blocks_in_MCU;
    // output_components is 1 for gray and 4 for BGRX, so a colour row 24 pixels wide takes 96
    // bytes.
    const size_t stride = size_t(info.output_width) * size_t(info.output_components);
    pixels.resize(stride * info.output_height);
    // One row per call; output_scanline advances with each row read and sets where the next row is
    // written.
    while (info.output_scanline < info.output_height) {
        unsigned char *row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

DecodedJpeg DecodeJpeg(const QByteArray &file)
{
    DecodedJpeg out;
    std::vector<unsigned char> pixels;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeInto(file, out, pixels, message)) {
        out.error = QString::fromLocal8Bit(message);
        return out;
    }
    const bool gray = out.components == 1;
    // The view borrows the vector's bytes. Its bytes per line, width or width*4, match the stride
    // used when decoding.
    const QImage view(pixels.data(), out.width, out.height, out.width * (gray ? 1 : 4),
                      gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // copy() detaches the picture from `pixels`, which is freed when this function returns.
    out.picture = view.copy();
    return out;
}

double Psnr(const QImage &reference, const QImage &decoded)
{
    // A size mismatch returns 0 as a marker value, not a measured ratio.
    if (reference.size() != decoded.size())
        return 0.0;
    // The gray path is taken only when both pictures are Grayscale8. A gray picture compared with
    // a colour one is converted to RGB32 and compared over three channels.
    const bool gray = reference.format() == QImage::Format_Grayscale8 && decoded.format() == QImage::Format_Grayscale8;
    const QImage a = gray ? reference : reference.convertToFormat(QImage::Format_RGB32);
    const QImage b = gray ? decoded : decoded.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (gray) {
                const double d = double(p[x]) - double(q[x]);
                sum += d * d;
                continue;
            }
            for (int c = 0; c < 3; ++c) { // blue, green, red; byte 3 is unused
                const double d = double(p[4 * x + c]) - double(q[4 * x + c]);
                sum += d * d;
            }
        }
    }
    // This is the mean over every compared value: a 24 x 16 colour picture gives 24*16*3 = 1152
    // values.
    const double mse = sum / (double(a.width()) * a.height() * (gray ? 1 : 3));
    if (mse == 0.0)
        return std::numeric_limits<double>::infinity();
    // For example, an MSE of 6.5025 gives 10*log10(65025/6.5025) = 10*log10(10000) = 40 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace jpegcheck

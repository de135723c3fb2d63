/*
 * Encodes a QImage with libjpeg into memory and reports the library's version. jpeg_mem_dest makes
 * libjpeg allocate and grow the output buffer, which is copied into a QByteArray and then freed.
 * The picture's scanlines are handed to libjpeg in place and read as four bytes per pixel.
 */
#include "bench/jpeg/LibJpegEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

QByteArray EncodeWithLibJpeg(const QImage &picture, int quality, LibJpegDct dct, const NaturalTables *tables)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors); // the benchmark's own pictures: an error ends the program
    jpeg_create_compress(&info);

    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX; // RGB32 in memory on a little-endian machine
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // jpeg_set_quality has already set tables for the quality; slots 0 and 1 are then replaced,
    // and the scale 100 keeps the given values as they are.
    if (tables) {
        for (int t = 0; t < 2; ++t)
            jpeg_add_quant_table(&info, t, (*tables)[size_t(t)].data(), 100, TRUE); // 100: as given
    }
    // 1 x 1 for every component replaces the default 2 x 2 luminance sampling, so no component is
    // subsampled.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.optimize_coding = TRUE;
    info.dct_method = dct == LibJpegDct::Float ? JDCT_FLOAT : JDCT_ISLOW;

    // The rows point into the picture itself, which must be 32 bits per pixel to match the four
    // input components.
    std::vector<JSAMPROW> rows(size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(picture.constScanLine(y));

    jpeg_start_compress(&info, TRUE);
    jpeg_write_scanlines(&info, rows.data(), JDIMENSION(rows.size()));
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    QByteArray file(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return file;
}

const char *LibJpegVersion()
{
#ifdef LIBJPEG_TURBO_VERSION
// The two levels make the version macro expand before it is turned into text.
#define JPEG_BENCH_TEXT(x) #x
#define JPEG_BENCH_VERSION(x) JPEG_BENCH_TEXT(x)
    return JPEG_BENCH_VERSION(LIBJPEG_TURBO_VERSION);
#else
    return "(not turbo)";
#endif
}

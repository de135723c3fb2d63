/*
 * Feeds a plane to QuantizeBand one band of 8 rows at a time. One band buffer, its width rounded
 * up to whole blocks, is reused for every block row.
 */
#include "launcher/screenshot/jpeg/JpegSampling.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace launcher::jpeg {

bool SamplePlane(PictureSource &plane, const BlockTarget *targets, int targetCount)
{
    const int width = plane.width();
    const int height = plane.height();
    const int blocksWide = (width + 7) / 8;
    const int blocksHigh = (height + 7) / 8;
    const qsizetype stride = qsizetype(blocksWide) * 8;
    std::vector<uint32_t> band(size_t(stride) * 8);

    for (int by = 0; by < blocksHigh; ++by) {
        // A picture 20 rows high reads 8, then 8, then 4 rows; rows 4 to 7 of that last band copy
        // row 3.
        const int rows = std::min(8, height - by * 8);
        if (!plane.ReadRows(band.data(), stride, rows))
            return false;
        // A width of 13 in a 16-pixel stride has columns 13 to 15 repeat column 12.
        if (stride > width) {
            for (int y = 0; y < rows; ++y) {
                uint32_t *row = band.data() + y * stride;
                std::fill(row + width, row + stride, row[width - 1]);
            }
        }
        for (int y = rows; y < 8; ++y)
            std::memcpy(band.data() + y * stride, band.data() + (rows - 1) * stride, size_t(stride) * 4);
        QuantizeBand(band.data(), stride, blocksWide, targets, targetCount);
    }
    return true;
}

} // namespace launcher::jpeg

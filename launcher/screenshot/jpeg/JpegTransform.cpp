#include "launcher/screenshot/jpeg/JpegTransform.h"

#include "launcher/screenshot/jpeg/JpegVector.h"

#include <bit>
#include <cstring>

namespace launcher::jpeg {
namespace {

using V8f = float __attribute__((vector_size(32)));
using V8i = int32_t __attribute__((vector_size(32)));
using V8s = int16_t __attribute__((vector_size(16)));

// One 8 x 8 block as eight rows of eight lanes.
struct Block
{
    V8f row[8];
};

// The AAN butterflies of the Independent JPEG Group's floating-point DCT, on eight columns at once:
// row[k] becomes the k-th coefficient of each column, still to be scaled by s(k) (the divisors
// carry that scale).
JPEG_ALWAYS_INLINE void ForwardDctColumns(Block &b)
{
    V8f *d = b.row;
    const V8f tmp0 = d[0] + d[7], tmp7 = d[0] - d[7];
    const V8f tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
    const V8f tmp2 = d[2] + d[5], tmp5 = d[2] - d[5];
    const V8f tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];

    // Even part.
    const V8f tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const V8f tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    d[0] = tmp10 + tmp11;
    d[4] = tmp10 - tmp11;
    const V8f z1 = (tmp12 + tmp13) * 0.707106781f;
    d[2] = tmp13 + z1;
    d[6] = tmp13 - z1;

    // Odd part.
    const V8f odd10 = tmp4 + tmp5, odd11 = tmp5 + tmp6, odd12 = tmp6 + tmp7;
    const V8f z5 = (odd10 - odd12) * 0.382683433f;
    const V8f z2 = odd10 * 0.541196100f + z5;
    const V8f z4 = odd12 * 1.306562965f + z5;
    const V8f z3 = odd11 * 0.707106781f;
    const V8f z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5] = z13 + z2;
    d[3] = z13 - z2;
    d[1] = z11 + z4;
    d[7] = z11 - z4;
}

// Rows become columns: pairs of rows are interleaved, then pairs of pairs, then the halves.
JPEG_ALWAYS_INLINE void Transpose(Block &b)
{
    V8f *r = b.row;
    const V8f t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const V8f t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const V8f t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const V8f t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const V8f t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const V8f t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const V8f t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const V8f t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
    const V8f s0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const V8f s1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const V8f s2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const V8f s3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const V8f s4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const V8f s5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const V8f s6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const V8f s7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
    r[0] = __builtin_shufflevector(s0, s4, 0, 1, 2, 3, 8, 9, 10, 11);
    r[1] = __builtin_shufflevector(s1, s5, 0, 1, 2, 3, 8, 9, 10, 11);
    r[2] = __builtin_shufflevector(s2, s6, 0, 1, 2, 3, 8, 9, 10, 11);
    r[3] = __builtin_shufflevector(s3, s7, 0, 1, 2, 3, 8, 9, 10, 11);
    r[4] = __builtin_shufflevector(s0, s4, 4, 5, 6, 7, 12, 13, 14, 15);
    r[5] = __builtin_shufflevector(s1, s5, 4, 5, 6, 7, 12, 13, 14, 15);
    r[6] = __builtin_shufflevector(s2, s6, 4, 5, 6, 7, 12, 13, 14, 15);
    r[7] = __builtin_shufflevector(s3, s7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// The DCT runs down the columns, then (after one transpose) down the rows, so it ends transposed:
// row[u] lane v holds the coefficient of row v, column u. The divisors and the zig-zag map are
// laid out the same way instead of transposing back.
struct TransposedQuantizer
{
    V8f divisors[8];
    uint8_t zigZagIndex[64]; // transposed position -> zig-zag index
};

TransposedQuantizer MakeQuantizer(const DivisorTable &divisors)
{
    TransposedQuantizer q;
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v)
            q.divisors[u][v] = divisors[v * 8 + u];
    }
    for (int k = 0; k < 64; ++k) {
        const int natural = ZigZagToNatural[k];
        q.zigZagIndex[(natural % 8) * 8 + natural / 8] = static_cast<uint8_t>(k);
    }
    return q;
}

// 64 quantized coefficients in zig-zag order.
struct alignas(32) CoefficientBlock
{
    int16_t c[64];
};

JPEG_ALWAYS_INLINE void Quantize(const Block &b, const TransposedQuantizer &q, CoefficientBlock &out)
{
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer, half to even.
    constexpr float roundingBias = 12582912.0f;
    alignas(16) int16_t rounded[64];
    for (int u = 0; u < 8; ++u) {
        const V8f scaled = b.row[u] * q.divisors[u];
        const V8i whole = __builtin_convertvector((scaled + roundingBias) - roundingBias, V8i);
        const V8s narrow = __builtin_convertvector(whole, V8s);
        std::memcpy(&rounded[u * 8], &narrow, sizeof narrow);
    }
    // Most quantized coefficients are 0: clear the block and put the others in zig-zag order.
    std::memset(out.c, 0, sizeof out.c);
    for (uint64_t pending = NonZeroBits(rounded); pending; pending &= pending - 1) {
        const int i = std::countr_zero(pending);
        out.c[q.zigZagIndex[i]] = rounded[i];
    }
}

// The red, green and blue values of one block's pixels.
struct PixelBlock
{
    V8f red[8];
    V8f green[8];
    V8f blue[8];
};

JPEG_ALWAYS_INLINE void LoadPixels(const uint32_t *topLeft, qsizetype stride, PixelBlock &p)
{
    for (int y = 0; y < 8; ++y) {
        V8i pixels;
        std::memcpy(&pixels, topLeft + y * stride, sizeof pixels);
        p.red[y] = __builtin_convertvector((pixels >> 16) & 0xFF, V8f);
        p.green[y] = __builtin_convertvector((pixels >> 8) & 0xFF, V8f);
        p.blue[y] = __builtin_convertvector(pixels & 0xFF, V8f);
    }
}

JPEG_ALWAYS_INLINE void ConvertColour(const PixelBlock &p, const ColourWeights &w, Block &b)
{
    for (int y = 0; y < 8; ++y)
        b.row[y] = p.red[y] * w.r + p.green[y] * w.g + p.blue[y] * w.b + w.offset;
}

} // namespace

JPEG_VECTOR_CLONES void QuantizeBand(const uint32_t *band, qsizetype stride, int blocksWide, const BlockTarget *targets,
                                     int targetCount)
{
    constexpr int MaxTargets = 3;
    TransposedQuantizer quantizers[MaxTargets];
    for (int t = 0; t < targetCount && t < MaxTargets; ++t)
        quantizers[t] = MakeQuantizer(*targets[t].divisors);

    PixelBlock pixels;
    Block block;
    CoefficientBlock coefficients;
    for (int bx = 0; bx < blocksWide; ++bx) {
        LoadPixels(band + qsizetype(bx) * 8, stride, pixels);
        for (int t = 0; t < targetCount && t < MaxTargets; ++t) {
            ConvertColour(pixels, targets[t].weights, block);
            ForwardDctColumns(block);
            Transpose(block);
            ForwardDctColumns(block);
            Quantize(block, quantizers[t], coefficients);
            targets[t].blocks->Append(coefficients.c);
        }
    }
}

} // namespace launcher::jpeg

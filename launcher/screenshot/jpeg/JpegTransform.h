#pragma once

#include "launcher/screenshot/jpeg/JpegFrame.h"
#include "launcher/screenshot/jpeg/JpegQuantization.h"

#include <QtGlobal>
#include <cstdint>

// Colour conversion, forward DCT and quantization of 8 x 8 blocks.
namespace launcher::jpeg {

// A component's level-shifted value from a pixel: r R + g G + b B + offset.
struct ColourWeights
{
    float r = 0;
    float g = 0;
    float b = 0;
    float offset = 0;
};

inline constexpr ColourWeights LuminanceWeights {0.299f, 0.587f, 0.114f, -128.0f};
inline constexpr ColourWeights BlueDifferenceWeights {-0.16874f, -0.33126f, 0.5f, 0.0f};
inline constexpr ColourWeights RedDifferenceWeights {0.5f, -0.41869f, -0.08131f, 0.0f};

// One component to be made from a plane.
struct BlockTarget
{
    ColourWeights weights;
    const DivisorTable *divisors = nullptr;
    CodedBlocks *blocks = nullptr; // takes the blocks in raster order
};

// For every 8 x 8 block of a band of 8 rows of 0x??RRGGBB pixels, blocksWide blocks wide and rows
// `stride` pixels apart, and for every target (at most three): the component's values, their
// forward DCT (the AAN factorization in single precision, its scale factors being part of the
// divisors), each coefficient times its divisor rounded half to even, in zig-zag order, appended to
// the target's blocks. Components that share a plane are made in one pass over its pixels.
void QuantizeBand(const uint32_t *band, qsizetype stride, int blocksWide, const BlockTarget *targets, int targetCount);

} // namespace launcher::jpeg

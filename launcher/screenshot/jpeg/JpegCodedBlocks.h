#pragma once

#include "launcher/screenshot/jpeg/JpegHuffman.h"
#include "launcher/screenshot/jpeg/JpegVector.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// A component's quantized blocks, kept as the symbols Huffman coding takes rather than as 64
// coefficients each: a screenshot's blocks are mostly zeros, so this takes a tenth of the memory,
// and the AC symbols are counted as the blocks come in.
namespace launcher::jpeg {

// A value's magnitude category and its extra bits (T.81 F.1.2.1 and F.1.2.2).
struct Magnitude
{
    int size;
    uint32_t bits;
};

JPEG_ALWAYS_INLINE Magnitude MagnitudeOf(int value)
{
    const int sign = value >> 31; // -1 for negative values
    const auto absolute = static_cast<uint32_t>((value ^ sign) - sign);
    const int size = std::bit_width(absolute);
    // Negative values are sent as value - 1 in size bits.
    return {size, static_cast<uint32_t>(value + sign) & ((1u << size) - 1)};
}

// A block's AC entries are symbol bytes (zero run << 4 | size of the value, T.81 F.1.2.2), each
// followed by the value's `size` magnitude bits in one byte (size <= 8) or two (low byte first).
// ZRL and the two ends carry no bits; every block's entries close with one of the ends.
inline constexpr uint8_t EndOfBlock = 0x00; // coded as EOB
inline constexpr uint8_t ZeroRunLength = 0xF0;
inline constexpr uint8_t EndAfterLast = 0x10; // the last coefficient is not 0: nothing is coded

// One block as the coder reads it.
struct CodedBlock
{
    int dc = 0; // the quantized DC coefficient
    const uint8_t *ac = nullptr; // its entries
};

class CodedBlocks final
{
public:
    // Room for the blocks of a plane blocksWide x blocksHigh blocks large, in raster order. Throws
    // std::bad_alloc when the memory cannot be had (so does Append).
    void Allocate(int blocksWide, int blocksHigh);

    // Adds the next block in raster order: 64 quantized coefficients in zig-zag order.
    JPEG_ALWAYS_INLINE void Append(const int16_t *zigZag);

    size_t size() const { return m_dc.size(); }
    CodedBlock At(int x, int y) const
    {
        const size_t index = size_t(y) * size_t(m_blocksWide) + size_t(x);
        return {m_dc[index], m_entries.get() + m_rowStart[size_t(y)] + m_start[index]};
    }

    // The AC symbols of all blocks, and the magnitude bits that follow them.
    const SymbolCounts &acCounts() const { return m_acCounts; }
    uint64_t acExtraBits() const { return m_acExtraBits; }

private:
    // At most 63 values of three bytes, three ZRLs and the end.
    static constexpr size_t MaxBlockBytes = 63 * 3 + 3 + 1;

    struct Release
    {
        void operator()(uint8_t *bytes) const { std::free(bytes); }
    };
    void Grow();

    int m_blocksWide = 0;
    std::vector<int16_t> m_dc;
    std::vector<uint32_t> m_start; // where a block's entries start within its row's
    std::vector<size_t> m_rowStart; // where a row's entries start
    std::unique_ptr<uint8_t[], Release> m_entries; // grown with realloc, which moves large blocks cheaply
    size_t m_used = 0;
    size_t m_capacity = 0;
    SymbolCounts m_acCounts {};
    uint64_t m_acExtraBits = 0;
};

JPEG_ALWAYS_INLINE void CodedBlocks::Append(const int16_t *zigZag)
{
    const size_t index = m_dc.size();
    if (index % size_t(m_blocksWide) == 0)
        m_rowStart.push_back(m_used);
    if (m_capacity - m_used < MaxBlockBytes)
        Grow();
    m_dc.push_back(zigZag[0]);
    m_start.push_back(static_cast<uint32_t>(m_used - m_rowStart.back()));

    uint8_t *out = m_entries.get() + m_used;
    uint64_t pending = NonZeroBits(zigZag) & ~uint64_t(1);
    int last = 0;
    while (pending) {
        const int k = std::countr_zero(pending);
        int run = k - last - 1;
        for (; run > 15; run -= 16) {
            *out++ = ZeroRunLength;
            ++m_acCounts[ZeroRunLength];
        }
        const Magnitude m = MagnitudeOf(zigZag[k]);
        const auto symbol = static_cast<uint8_t>((run << 4) | m.size);
        ++m_acCounts[symbol];
        m_acExtraBits += uint64_t(m.size);
        out[0] = symbol;
        out[1] = static_cast<uint8_t>(m.bits);
        out[2] = static_cast<uint8_t>(m.bits >> 8);
        out += m.size > 8 ? 3 : 2;
        last = k;
        pending &= pending - 1;
    }
    if (last != 63) {
        *out++ = EndOfBlock;
        ++m_acCounts[EndOfBlock];
    } else {
        *out++ = EndAfterLast;
    }
    m_used = size_t(out - m_entries.get());
}

} // namespace launcher::jpeg

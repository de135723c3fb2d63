#include "launcher/screenshot/jpeg/JpegEntropy.h"

#include "launcher/screenshot/jpeg/JpegVector.h"

#include <bit>
#include <cstring>

namespace launcher::jpeg {
namespace {

constexpr int EndOfBlock = 0x00;
constexpr int ZeroRunLength = 0xF0;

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
    return { size, static_cast<uint32_t>(value + sign) & ((1u << size) - 1) };
}

// The symbols of one block, handed to an emitter; a dummy block (nullptr) repeats the prediction
// and has no AC coefficients.
template <typename Emitter>
JPEG_ALWAYS_INLINE void CodeBlock(const CoefficientBlock *block, int &prediction, Emitter &out)
{
    const int dc = block ? block->c[0] : prediction;
    out.Dc(dc - prediction);
    prediction = dc;
    if (!block) {
        out.Ac(EndOfBlock, { 0, 0 });
        return;
    }

    uint64_t pending = NonZeroBits(block->c) & ~uint64_t(1);
    int last = 0;
    while (pending) {
        const int k = std::countr_zero(pending);
        int run = k - last - 1;
        for (; run > 15; run -= 16)
            out.Ac(ZeroRunLength, { 0, 0 });
        const Magnitude m = MagnitudeOf(block->c[k]);
        out.Ac((run << 4) | m.size, m);
        last = k;
        pending &= pending - 1;
    }
    if (last != 63)
        out.Ac(EndOfBlock, { 0, 0 });
}

struct SymbolCounter
{
    SymbolCounts *dc = nullptr;
    SymbolCounts *ac = nullptr;
    uint64_t extraBits = 0;

    JPEG_ALWAYS_INLINE void Dc(int difference)
    {
        const Magnitude m = MagnitudeOf(difference);
        ++(*dc)[size_t(m.size)];
        extraBits += uint64_t(m.size);
    }
    JPEG_ALWAYS_INLINE void Ac(int symbol, Magnitude m)
    {
        ++(*ac)[size_t(symbol)];
        extraBits += uint64_t(m.size);
    }
};

// Collects bits most significant first in a 64-bit word and moves them out 32 at a time.
class BitWriter final
{
public:
    explicit BitWriter(ByteSink &out)
        : m_out(out)
    {
    }

    // count <= 27, which a code of up to 16 bits with up to 11 extra bits never exceeds.
    JPEG_ALWAYS_INLINE void Put(uint32_t bits, int count)
    {
        m_buffer = (m_buffer << count) | bits;
        m_count += count;
        if (m_count >= 32)
            Flush32();
    }

    // Pads the last byte with 1 bits and moves out what is left.
    void Finish()
    {
        const int padding = (8 - m_count % 8) % 8;
        m_buffer = (m_buffer << padding) | ((1u << padding) - 1);
        m_count += padding;
        m_out.MakeRoom(16);
        while (m_count > 0) {
            m_count -= 8;
            PutStuffed(static_cast<uint8_t>(m_buffer >> m_count));
        }
    }

private:
    JPEG_ALWAYS_INLINE void Flush32()
    {
        m_count -= 32;
        const auto word = static_cast<uint32_t>(m_buffer >> m_count);
        if (m_out.Room() < 8)
            m_out.MakeRoom(64 * 1024);
        // Each byte of the word that is 0xFF needs a 0x00 after it.
        if (((word & 0x7F7F7F7Fu) + 0x01010101u) & word & 0x80808080u) {
            for (int shift = 24; shift >= 0; shift -= 8)
                PutStuffed(static_cast<uint8_t>(word >> shift));
            return;
        }
        const uint8_t bytes[4] = { uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word) };
        std::memcpy(m_out.Cursor(), bytes, 4);
        m_out.Advance(4);
    }

    JPEG_ALWAYS_INLINE void PutStuffed(uint8_t byte)
    {
        uint8_t *at = m_out.Cursor();
        at[0] = byte;
        at[1] = 0x00;
        m_out.Advance(byte == 0xFF ? 2 : 1);
    }

    ByteSink &m_out;
    uint64_t m_buffer = 0;
    int m_count = 0;
};

struct SymbolWriter
{
    const HuffmanCodeTable *dc = nullptr;
    const HuffmanCodeTable *ac = nullptr;
    BitWriter *bits = nullptr;

    JPEG_ALWAYS_INLINE void Dc(int difference)
    {
        const Magnitude m = MagnitudeOf(difference);
        bits->Put((uint32_t(dc->code[size_t(m.size)]) << m.size) | m.bits, dc->length[size_t(m.size)] + m.size);
    }
    JPEG_ALWAYS_INLINE void Ac(int symbol, Magnitude m)
    {
        bits->Put((uint32_t(ac->code[size_t(symbol)]) << m.size) | m.bits, ac->length[size_t(symbol)] + m.size);
    }
};

} // namespace

void CountScanSymbols(const JpegFrame &frame, const JpegScan &scan, SymbolStatistics &statistics)
{
    std::array<SymbolCounter, 4> counters;
    for (size_t slot = 0; slot < scan.components.size(); ++slot) {
        const int table = frame.components[size_t(scan.components[slot])].table;
        counters[slot].dc = &statistics.dc[size_t(table)];
        counters[slot].ac = &statistics.ac[size_t(table)];
    }
    std::array<int, 4> predictions {};
    ForEachScanBlock(frame, scan, [&](int slot, const CoefficientBlock *block) JPEG_ALWAYS_INLINE_LAMBDA {
        CodeBlock(block, predictions[size_t(slot)], counters[size_t(slot)]);
    });
    for (const SymbolCounter &counter : counters)
        statistics.extraBits += counter.extraBits;
}

uint64_t CodedBits(const SymbolStatistics &statistics, const HuffmanCoders &coders)
{
    uint64_t total = statistics.extraBits;
    for (size_t table = 0; table < 2; ++table) {
        for (size_t symbol = 0; symbol < 256; ++symbol) {
            total += uint64_t(statistics.dc[table][symbol]) * coders.dc[table].length[symbol];
            total += uint64_t(statistics.ac[table][symbol]) * coders.ac[table].length[symbol];
        }
    }
    return total;
}

void EncodeScan(const JpegFrame &frame, const JpegScan &scan, const HuffmanCoders &coders, ByteSink &out)
{
    BitWriter bits(out);
    std::array<SymbolWriter, 4> writers;
    for (size_t slot = 0; slot < scan.components.size(); ++slot) {
        const int table = frame.components[size_t(scan.components[slot])].table;
        writers[slot] = { &coders.dc[size_t(table)], &coders.ac[size_t(table)], &bits };
    }
    std::array<int, 4> predictions {};
    ForEachScanBlock(frame, scan, [&](int slot, const CoefficientBlock *block) JPEG_ALWAYS_INLINE_LAMBDA {
        CodeBlock(block, predictions[size_t(slot)], writers[size_t(slot)]);
    });
    bits.Finish();
}

} // namespace launcher::jpeg

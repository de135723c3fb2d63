#include "launcher/screenshot/jpeg/JpegEntropy.h"

#include "launcher/screenshot/jpeg/JpegVector.h"

#include <cstring>

namespace launcher::jpeg {
namespace {

// Collects bits most significant first in a 64-bit word and moves them out 32 at a time.
class BitWriter final
{
public:
    explicit BitWriter(ByteSink &out) : m_out(out) { }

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
        const uint8_t bytes[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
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
    JPEG_ALWAYS_INLINE void Ac(int symbol, int size, uint32_t magnitudeBits)
    {
        bits->Put((uint32_t(ac->code[size_t(symbol)]) << size) | magnitudeBits, ac->length[size_t(symbol)] + size);
    }
};

// One block's symbols; a dummy block (nullptr) repeats the prediction and has no AC coefficients.
JPEG_ALWAYS_INLINE void WriteBlock(const CodedBlock *block, int &prediction, SymbolWriter &out)
{
    if (!block) {
        out.Dc(0);
        out.Ac(EndOfBlock, 0, 0);
        return;
    }
    out.Dc(block->dc - prediction);
    prediction = block->dc;
    for (const uint8_t *entry = block->ac;;) {
        const uint8_t symbol = *entry++;
        const int size = symbol & 15;
        if (size == 0) {
            if (symbol == ZeroRunLength) {
                out.Ac(symbol, 0, 0);
                continue;
            }
            if (symbol == EndOfBlock)
                out.Ac(symbol, 0, 0);
            return;
        }
        uint32_t magnitudeBits = entry[0];
        if (size > 8)
            magnitudeBits |= uint32_t(entry[1]) << 8;
        entry += size > 8 ? 2 : 1;
        out.Ac(symbol, size, magnitudeBits);
    }
}

} // namespace

void CountScanSymbols(const JpegFrame &frame, const JpegScan &scan, SymbolStatistics &statistics)
{
    // The blocks' AC symbols were counted as they were made; the DC differences depend on the
    // order of the scan, and each dummy block adds a difference of 0 and an EOB.
    std::array<size_t, 4> tables {};
    for (size_t slot = 0; slot < scan.components.size(); ++slot) {
        const JpegComponent &component = frame.components[size_t(scan.components[slot])];
        tables[slot] = size_t(component.table);
        for (size_t symbol = 0; symbol < 256; ++symbol)
            statistics.ac[tables[slot]][symbol] += component.blocks.acCounts()[symbol];
        statistics.extraBits += component.blocks.acExtraBits();
    }
    std::array<int, 4> predictions {};
    ForEachScanBlock(frame, scan, [&](int slot, const CodedBlock *block) JPEG_ALWAYS_INLINE_LAMBDA {
        const size_t table = tables[size_t(slot)];
        if (!block) {
            ++statistics.dc[table][0];
            ++statistics.ac[table][EndOfBlock];
            return;
        }
        const Magnitude m = MagnitudeOf(block->dc - predictions[size_t(slot)]);
        predictions[size_t(slot)] = block->dc;
        ++statistics.dc[table][size_t(m.size)];
        statistics.extraBits += uint64_t(m.size);
    });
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
        writers[slot] = {&coders.dc[size_t(table)], &coders.ac[size_t(table)], &bits};
    }
    std::array<int, 4> predictions {};
    ForEachScanBlock(frame, scan, [&](int slot, const CodedBlock *block) JPEG_ALWAYS_INLINE_LAMBDA {
        WriteBlock(block, predictions[size_t(slot)], writers[size_t(slot)]);
    });
    bits.Finish();
}

} // namespace launcher::jpeg

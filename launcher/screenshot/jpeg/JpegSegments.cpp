/*
 * Writes the JPEG markers and segment headers into a ByteSink, a growable buffer that tracks its
 * written size apart from its allocated size, so TakeBytes can hand out exactly the bytes written.
 */
#include "launcher/screenshot/jpeg/JpegSegments.h"

#include "launcher/screenshot/jpeg/JpegErrors.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace launcher::jpeg {
namespace {

enum Marker : uint8_t {
    SOF0 = 0xC0,
    DHT = 0xC4,
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    APP0 = 0xE0,
    COM = 0xFE,
};

void PutMarker(ByteSink &out, Marker marker)
{
    out.PutByte(0xFF);
    out.PutByte(marker);
}

// A segment's length counts itself and its contents, not the marker.
void PutSegmentStart(ByteSink &out, Marker marker, int contentBytes)
{
    PutMarker(out, marker);
    // A COM text of 10 bytes gets the length 12.
    out.PutWord(static_cast<uint16_t>(2 + contentBytes));
}

} // namespace

ByteSink::ByteSink(qsizetype capacity)
{
    // At least 64 bytes are allocated, even for a smaller or zero capacity.
    m_data.resize(std::max<qsizetype>(capacity, 64));
}

void ByteSink::MakeRoom(qsizetype room)
{
    if (Room() < room)
        m_data.resize(std::max(m_data.size() * 2, m_size + room));
}

void ByteSink::PutByte(uint8_t value)
{
    MakeRoom(1);
    *Cursor() = value;
    ++m_size;
}

void ByteSink::PutWord(uint16_t value)
{
    // Words go out most significant byte first, as JPEG headers store them.
    PutByte(static_cast<uint8_t>(value >> 8));
    PutByte(static_cast<uint8_t>(value & 0xFF));
}

void ByteSink::PutBytes(const QByteArray &bytes)
{
    MakeRoom(bytes.size());
    std::memcpy(Cursor(), bytes.constData(), size_t(bytes.size()));
    m_size += bytes.size();
}

QByteArray ByteSink::TakeBytes()
{
    // Drops the unwritten tail and hands the buffer over, leaving the sink with no data and a size
    // of 0.
    m_data.truncate(m_size);
    m_size = 0;
    return std::exchange(m_data, QByteArray());
}

void WriteSOI(ByteSink &out)
{
    PutMarker(out, SOI);
}

void WriteAPP0(ByteSink &out)
{
    // The content is 5 bytes of identifier with its terminating zero, 2 of version, 1 of unit, 4
    // of density and 2 of thumbnail size: 14 in all.
    PutSegmentStart(out, APP0, 14);
    out.PutBytes(QByteArrayLiteral("JFIF\0"));
    out.PutByte(1); // version 1.01
    out.PutByte(1);
    out.PutByte(0); // density unit: none, aspect ratio only
    out.PutWord(1);
    out.PutWord(1);
    out.PutByte(0); // no thumbnail
    out.PutByte(0);
}

void WriteCOM(ByteSink &out, const QByteArray &text)
{
    PutSegmentStart(out, COM, static_cast<int>(text.size()));
    out.PutBytes(text);
}

void WriteDQT(ByteSink &out, int tableIndex, const QuantizationTable &table, int precision)
{
    // Baseline tables have 8-bit entries.
    for (const uint16_t entry : table) {
        if (precision == 8 && entry > 255)
            RaiseJpegError(JpegError::IllegalQuantizationPrecision);
    }
    PutSegmentStart(out, DQT, 1 + 64);
    // tableIndex is written as the whole byte, so its high four bits form the precision field,
    // which is 0 (8-bit entries) for indexes below 16.
    out.PutByte(static_cast<uint8_t>(tableIndex));
    for (const uint16_t entry : table)
        out.PutByte(static_cast<uint8_t>(entry));
}

void WriteSOF0(ByteSink &out, const JpegFrame &frame, int precision)
{
    const int count = static_cast<int>(frame.components.size());
    // The length is 8 + 3n, so a three-component frame gives 17.
    PutSegmentStart(out, SOF0, 6 + 3 * count);
    out.PutByte(static_cast<uint8_t>(precision));
    out.PutWord(static_cast<uint16_t>(frame.height));
    out.PutWord(static_cast<uint16_t>(frame.width));
    out.PutByte(static_cast<uint8_t>(count));
    for (const JpegComponent &component : frame.components) {
        out.PutByte(static_cast<uint8_t>(component.id));
        // H goes in the high four bits and V in the low four, so factors (2,2) give 0x22.
        out.PutByte(static_cast<uint8_t>(component.factors.h * 16 + component.factors.v));
        out.PutByte(static_cast<uint8_t>(component.table));
    }
}

void WriteDHT(ByteSink &out, HuffmanClass tableClass, int tableIndex, const HuffmanSpec &spec)
{
    PutSegmentStart(out, DHT, 1 + 16 + static_cast<int>(spec.values.size()));
    // The class goes in the high four bits and the table index in the low four.
    out.PutByte(static_cast<uint8_t>(int(tableClass) * 16 + tableIndex));
    for (int n = 1; n <= 16; ++n)
        out.PutByte(spec.bits[n]);
    for (const uint8_t symbol : spec.values)
        out.PutByte(symbol);
}

void WriteSOS(ByteSink &out, const JpegFrame &frame, const JpegScan &scan)
{
    const int count = static_cast<int>(scan.components.size());
    // The length is 6 + 2n, which is 12 for three components.
    PutSegmentStart(out, SOS, 4 + 2 * count);
    out.PutByte(static_cast<uint8_t>(count));
    for (const int index : scan.components) {
        const JpegComponent &component = frame.components[index];
        out.PutByte(static_cast<uint8_t>(component.id));
        // Each component uses the same index for its DC and its AC table, so table 1 gives 0x11.
        out.PutByte(static_cast<uint8_t>(component.table * 16 + component.table)); // DC and AC table
    }
    out.PutByte(0); // spectral selection 0..63
    out.PutByte(63);
    out.PutByte(0); // no successive approximation
}

void WriteEOI(ByteSink &out)
{
    PutMarker(out, EOI);
}

} // namespace launcher::jpeg

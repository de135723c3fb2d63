#pragma once

#include "launcher/screenshot/jpeg/JpegFrame.h"
#include "launcher/screenshot/jpeg/JpegHuffman.h"
#include "launcher/screenshot/jpeg/JpegQuantization.h"

#include <QByteArray>
#include <cstdint>

// The file being assembled, and the writers of its segments in the order a file holds them.
namespace launcher::jpeg {

// One memory buffer, sized in advance; it grows only if the estimate falls short.
class ByteSink final
{
public:
    explicit ByteSink(qsizetype capacity);

    void PutByte(uint8_t value);
    void PutWord(uint16_t value); // big endian
    void PutBytes(const QByteArray &bytes);

    // Direct access for the bit writer: at least `room` bytes are free at Cursor() afterwards.
    void MakeRoom(qsizetype room);
    uint8_t *Cursor() { return reinterpret_cast<uint8_t *>(m_data.data()) + m_size; }
    qsizetype Room() const { return m_data.size() - m_size; }
    void Advance(qsizetype count) { m_size += count; }

    qsizetype size() const { return m_size; }
    // The written bytes; the sink is empty afterwards.
    QByteArray TakeBytes();

private:
    QByteArray m_data;
    qsizetype m_size = 0;
};

void WriteSOI(ByteSink &out);
// JFIF 1.01, aspect ratio only (1:1), no thumbnail.
void WriteAPP0(ByteSink &out);
// The text's bytes, at most 65533 of them.
void WriteCOM(ByteSink &out, const QByteArray &text);
// Raises "Illegal precission in Quantization Table" for an entry that does not fit the precision.
void WriteDQT(ByteSink &out, int tableIndex, const QuantizationTable &table, int precision);
void WriteSOF0(ByteSink &out, const JpegFrame &frame, int precision);
enum class HuffmanClass { Dc = 0, Ac = 1 };
void WriteDHT(ByteSink &out, HuffmanClass tableClass, int tableIndex, const HuffmanSpec &spec);
void WriteSOS(ByteSink &out, const JpegFrame &frame, const JpegScan &scan);
void WriteEOI(ByteSink &out);

} // namespace launcher::jpeg

#include "common/media/MidiFile.h"

#include <algorithm>
#include <vector>

namespace media {

namespace {

constexpr std::uint32_t DefaultTempo = 500000; // microseconds per quarter note: 120 beats a minute
constexpr std::uint64_t TickLimit = std::uint64_t(1) << 48; // far beyond any song, far below overflow

// A cursor over a bounded byte range; every read says whether it fitted.
class ByteReader
{
public:
    ByteReader(const unsigned char *data, qsizetype size) : m_data(data), m_size(size) { }

    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_size - m_position; }
    bool atEnd() const { return m_position >= m_size; }

    bool byte(std::uint8_t &value)
    {
        if (remaining() < 1)
            return false;
        value = m_data[m_position++];
        return true;
    }

    bool bigEndian(int count, std::uint32_t &value)
    {
        if (remaining() < count)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | m_data[m_position++];
        return true;
    }

    bool littleEndian32(std::uint32_t &value)
    {
        if (remaining() < 4)
            return false;
        value = std::uint32_t(m_data[m_position]) | std::uint32_t(m_data[m_position + 1]) << 8
                | std::uint32_t(m_data[m_position + 2]) << 16 | std::uint32_t(m_data[m_position + 3]) << 24;
        m_position += 4;
        return true;
    }

    bool tag(const char (&expected)[5])
    {
        if (remaining() < 4 || !std::equal(expected, expected + 4, m_data + m_position))
            return false;
        m_position += 4;
        return true;
    }

    // A variable-length quantity: at most four bytes, seven bits each.
    bool variable(std::uint32_t &value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    bool skip(std::uint64_t count)
    {
        if (count > std::uint64_t(remaining()))
            return false;
        m_position += qsizetype(count);
        return true;
    }

    const unsigned char *here() const { return m_data + m_position; }

private:
    const unsigned char *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
};

struct TempoChange
{
    std::uint64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

// Number of data bytes after a channel status byte.
int channelDataBytes(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

// Walks one track's events; records its tempo changes and returns the tick of its end.
bool readTrack(ByteReader track, std::vector<TempoChange> &tempos, std::uint64_t &endTick)
{
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!track.atEnd()) {
        std::uint32_t delta = 0;
        if (!track.variable(delta))
            return false;
        tick += delta;
        if (tick > TickLimit)
            return false;

        std::uint8_t status = 0;
        if (!track.byte(status))
            return false;
        if (status < 0x80) {
            // Running status: the byte read is the first data byte.
            if (runningStatus == 0)
                return false;
            if (!track.skip(channelDataBytes(runningStatus) - 1))
                return false;
            continue;
        }
        if (status < 0xF0) {
            runningStatus = status;
            if (!track.skip(channelDataBytes(status)))
                return false;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!track.variable(length) || !track.skip(length))
                return false;
            continue;
        }
        if (status != 0xFF)
            return false; // system common and real-time bytes have no place in a file
        std::uint8_t type = 0;
        std::uint32_t length = 0;
        if (!track.byte(type) || !track.variable(length))
            return false;
        const unsigned char *data = track.here();
        if (!track.skip(length))
            return false;
        if (type == 0x51 && length == 3) {
            const std::uint32_t tempo = std::uint32_t(data[0]) << 16 | std::uint32_t(data[1]) << 8 | data[2];
            if (tempo > 0)
                tempos.push_back({tick, tempo});
        } else if (type == 0x2F) {
            break; // End of Track: what follows in the chunk is not played
        }
    }
    endTick = tick;
    return true;
}

// ticks < 2^48 and tempo < 2^24: the quotient of whole quarters times the tempo stays below 2^72, so
// it is capped where it would pass the length limit.
std::uint64_t microsecondsOf(std::uint64_t ticks, std::uint32_t tempo, int ticksPerQuarter)
{
    const std::uint64_t whole = ticks / std::uint64_t(ticksPerQuarter);
    const std::uint64_t rest = ticks % std::uint64_t(ticksPerQuarter);
    if (whole > MidiLengthLimit / tempo)
        return MidiLengthLimit;
    return std::min(MidiLengthLimit, whole * tempo + rest * tempo / std::uint64_t(ticksPerQuarter));
}

// The song inside a RIFF RMID file, or the whole input.
bool locateSong(QByteArrayView bytes, qsizetype &offset, qsizetype &size)
{
    ByteReader riff(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    offset = 0;
    size = bytes.size();
    std::uint32_t riffSize = 0;
    if (!riff.tag("RIFF"))
        return true;
    if (!riff.littleEndian32(riffSize) || !riff.tag("RMID"))
        return false;
    while (!riff.atEnd()) {
        std::uint32_t chunkSize = 0;
        const bool isData = riff.tag("data");
        if (!isData && !riff.skip(4))
            return false;
        if (!riff.littleEndian32(chunkSize) || chunkSize > std::uint64_t(riff.remaining()))
            return false;
        if (isData) {
            offset = riff.position();
            size = qsizetype(chunkSize);
            return true;
        }
        riff.skip(chunkSize);
        if ((chunkSize & 1) && !riff.atEnd())
            riff.skip(1); // chunks are padded to an even size
    }
    return false;
}

} // namespace

std::optional<MidiFileInfo> ReadMidiFile(QByteArrayView bytes)
{
    MidiFileInfo info;
    if (!locateSong(bytes, info.songOffset, info.songSize))
        return std::nullopt;
    ByteReader file(reinterpret_cast<const unsigned char *>(bytes.data()) + info.songOffset, info.songSize);

    std::uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    if (!file.tag("MThd") || !file.bigEndian(4, headerLength) || headerLength < 6)
        return std::nullopt;
    if (!file.bigEndian(2, format) || !file.bigEndian(2, tracks) || !file.bigEndian(2, division))
        return std::nullopt;
    if (!file.skip(headerLength - 6) || format > 2 || tracks == 0 || (format == 0 && tracks != 1))
        return std::nullopt;
    info.format = int(format);
    info.trackCount = int(tracks);
    // SMPTE time (the top bit set) is left out: the synthesizer's file player has none.
    if ((division & 0x8000) || division == 0)
        return std::nullopt;
    info.ticksPerQuarter = int(division);

    std::vector<TempoChange> tempos;
    std::uint32_t found = 0;
    while (found < tracks) {
        std::uint32_t chunkLength = 0;
        const bool isTrack = file.tag("MTrk");
        if (!isTrack && !file.skip(4))
            return std::nullopt;
        if (!file.bigEndian(4, chunkLength) || chunkLength > std::uint64_t(file.remaining()))
            return std::nullopt;
        if (isTrack) {
            std::uint64_t endTick = 0;
            if (!readTrack(ByteReader(file.here(), qsizetype(chunkLength)), tempos, endTick))
                return std::nullopt;
            info.lengthTicks = std::max(info.lengthTicks, endTick);
            ++found;
        }
        file.skip(chunkLength);
    }

    // Tempo changes of every track apply to all; at equal ticks the later one in the file wins.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
    std::uint64_t micros = 0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = DefaultTempo;
    for (const TempoChange &change : tempos) {
        if (change.tick >= info.lengthTicks)
            break;
        micros = std::min(MidiLengthLimit, micros + microsecondsOf(change.tick - tick, tempo, info.ticksPerQuarter));
        tick = change.tick;
        tempo = change.microsecondsPerQuarter;
    }
    micros = std::min(MidiLengthLimit, micros + microsecondsOf(info.lengthTicks - tick, tempo, info.ticksPerQuarter));
    info.lengthMicroseconds = micros;
    return info;
}

} // namespace media

// The MIDI file reader: any bytes as a song. It must never read outside them, the song it finds lies
// within them, and the length stays within its limit.
#include "common/media/MidiFile.h"

#include <QByteArrayView>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<media::MidiFileInfo> info = media::ReadMidiFile(bytes);
    if (!info)
        return 0;
    if (info->songOffset < 0 || info->songSize < 14 || info->songOffset + info->songSize > bytes.size())
        std::abort();
    if (info->lengthMicroseconds > media::MidiLengthLimit || info->trackCount < 1 || info->ticksPerQuarter < 1)
        std::abort();
    // The song found is itself a file the reader takes, with the same length.
    const std::optional<media::MidiFileInfo> again = media::ReadMidiFile(
        bytes.sliced(info->songOffset, info->songSize));
    if (!again || again->lengthMicroseconds != info->lengthMicroseconds || again->lengthTicks != info->lengthTicks)
        std::abort();
    return 0;
}

#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace media {

// The longest length reported (about 13 days); longer songs read as this long.
constexpr std::uint64_t MidiLengthLimit = std::uint64_t(1) << 40;

// What a Standard MIDI File holds, as far as playing it needs: its layout and how long it lasts.
struct MidiFileInfo
{
    int format = 0; // 0, 1 or 2
    int trackCount = 0;
    int ticksPerQuarter = 0;
    // The latest end of any track, End of Track included.
    std::uint64_t lengthTicks = 0;
    // That end in real time, through the tempo changes of all tracks (120 beats a minute until the
    // first one), at most MidiLengthLimit.
    std::uint64_t lengthMicroseconds = 0;
    // Where the song itself starts in the bytes: after a RIFF "RMID" wrapper, its "data" chunk.
    qsizetype songOffset = 0;
    qsizetype songSize = 0;
};

// Reads a MIDI file (plain "MThd", or wrapped in RIFF RMID). Every length is checked against the
// bytes that are there; a header, chunk or event that does not fit, a missing track, an event without
// a status, a timing of 0 ticks or in SMPTE frames makes the file unreadable (nullopt). Chunks of other types are
// skipped; bytes after the last track are ignored. Time is linear in the size of the input.
std::optional<MidiFileInfo> ReadMidiFile(QByteArrayView bytes);

} // namespace media

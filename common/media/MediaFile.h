#pragma once

#include "common/media/MciErrors.h"
#include "common/media/MediaSource.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace media {

// A file opened for playing: its decoder and its length, or why it could not be opened.
struct OpenedMedia
{
    MCIERROR error = MCIERR_NO_ERROR;
    std::unique_ptr<MediaSource> source;
    std::int64_t lengthMicroseconds = 0;
};

// The largest MIDI file read; real songs are a few hundred kilobytes at most.
constexpr qint64 MidiFileLimit = 16 * 1024 * 1024;

// Opens a music file the way the media control interface does: the device type comes from the
// file's extension (MIDI files go to the synthesizer, the other known music types to FFmpeg), an
// unknown extension is MCIERR_EXTENSION_NOT_FOUND, a missing file MCIERR_FILE_NOT_FOUND, a file that
// its decoder cannot read MCIERR_INVALID_FILE, and MIDI without the synthesizer's sound font
// MCIERR_INTERNAL.
OpenedMedia OpenMediaFile(const QString &path);

} // namespace media

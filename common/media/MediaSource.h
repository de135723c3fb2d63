#pragma once

#include <QByteArray>

#include <cstdint>

namespace media {

// What every source hands to the audio output: interleaved signed 16-bit stereo.
constexpr int OutputChannels = 2;
constexpr int BytesPerFrame = OutputChannels * 2;

// Frames at `rate` in a time, without overflow for any time a file can state.
inline std::int64_t FramesIn(std::int64_t microseconds, int rate)
{
    return microseconds / 1000000 * rate + microseconds % 1000000 * rate / 1000000;
}

// A decoder of one opened file into sound. It is made on the window thread and then used on the
// audio thread only.
class MediaSource
{
public:
    virtual ~MediaSource() = default;

    virtual int sampleRate() const = 0;
    // Appends up to `frames` frames to `pcm`. False once the sound has ended: nothing more follows.
    virtual bool decode(int frames, QByteArray &pcm) = 0;
};

} // namespace media

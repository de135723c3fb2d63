#pragma once

#include "common/media/MediaSource.h"

#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace media {

// A file that FFmpeg's demuxers and decoders read (MP3, WMA, WAV, Ogg, FLAC ...): its first audio
// stream, decoded and converted to the output's sample format at the stream's own rate.
class FfmpegSource final : public MediaSource
{
public:
    // Opens a local file, reads its streams and finds its length; nullptr when no audio stream in it
    // can be decoded, or when that cannot be told within a few seconds and some megabytes read.
    static std::unique_ptr<FfmpegSource> Open(const QString &path);
    ~FfmpegSource() override;

    std::int64_t lengthMicroseconds() const { return m_length; }
    int sampleRate() const override { return m_outputRate; }
    bool decode(int frames, QByteArray &pcm) override;

private:
    FfmpegSource() = default;
    bool openFile(const QString &path);
    bool openDecoder();
    bool configureResampler(const AVFrame *frame);
    bool convert(const AVFrame *frame, QByteArray &pcm);
    std::int64_t measureLength();
    // Asked by every read of the file: true stops the read, as if the file ended there.
    static int readMustStop(void *source);
    void allowReadingPast(std::int64_t position);

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    int m_stream = -1;
    int m_outputRate = 0;
    // What the resampler was set up for: a frame that differs sets it up again.
    int m_inputRate = 0;
    int m_inputFormat = -1;
    int m_inputChannels = 0;
    std::int64_t m_length = 0;
    // The reads' bounds: a position in the file not to read beyond, and a time for the open.
    std::int64_t m_readLimit = 0;
    QDeadlineTimer m_deadline {QDeadlineTimer::Forever};
    bool m_readStopped = false; // once stopped, every later read is stopped too
    bool m_inputDone = false;
    bool m_ended = false;
};

} // namespace media

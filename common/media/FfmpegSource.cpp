#include "common/media/FfmpegSource.h"

#include <QFile>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace media {

namespace {

constexpr int LowestRate = 8000;
constexpr int HighestRate = 192000;
constexpr int FallbackRate = 48000;

// What opening a file may read and how long it may take (it runs on the window thread): room for
// the largest tags and stream headers, far from what a damaged file of zeros would make the stream
// finder read and hold.
constexpr std::int64_t OpenBytes = 32 * 1024 * 1024;
constexpr int OpenMilliseconds = 3000;
// Past the last packet read, the most that is read in search of the next one.
constexpr std::int64_t BytesBetweenPackets = 32 * 1024 * 1024;

// FFmpeg prints its complaints about damaged files on the console; a player has no use for them.
void quietenLibraries()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

} // namespace

std::unique_ptr<FfmpegSource> FfmpegSource::Open(const QString &path)
{
    quietenLibraries();
    std::unique_ptr<FfmpegSource> source(new FfmpegSource);
    if (!source->openFile(path) || !source->openDecoder())
        return nullptr;
    return source;
}

FfmpegSource::~FfmpegSource()
{
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

int FfmpegSource::readMustStop(void *source)
{
    auto *self = static_cast<FfmpegSource *>(source);
    if (self->m_deadline.hasExpired()
        || (self->m_format && self->m_format->pb && avio_tell(self->m_format->pb) > self->m_readLimit))
        self->m_readStopped = true;
    return self->m_readStopped ? 1 : 0;
}

void FfmpegSource::allowReadingPast(std::int64_t position)
{
    m_readLimit = position + BytesBetweenPackets;
}

bool FfmpegSource::openFile(const QString &path)
{
    m_format = avformat_alloc_context();
    if (!m_format)
        return false;
    m_format->interrupt_callback = {&FfmpegSource::readMustStop, this};
    m_readLimit = OpenBytes;
    m_deadline.setRemainingTime(OpenMilliseconds);
    // Only the local file: a name that looks like an address or names another protocol must not
    // make the player reach out.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&m_format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;
    // A stream finder stopped by the bounds may still answer, with what it found so far.
    if (avformat_find_stream_info(m_format, nullptr) < 0 || m_readStopped)
        return false;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_stream < 0)
        return false;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (int(i) != m_stream)
            m_format->streams[i]->discard = AVDISCARD_ALL;
    }
    m_length = measureLength();
    if (m_length < 0)
        return false;
    // Playing reads on without a deadline, a packet at a time.
    m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    allowReadingPast(avio_tell(m_format->pb));
    // FFmpeg counts the MP3 encoder's delay, which its decoder skips, into the length and states it
    // as the stream's start.
    const AVStream *stream = m_format->streams[m_stream];
    if (stream->codecpar->codec_id == AV_CODEC_ID_MP3 && stream->start_time != AV_NOPTS_VALUE && stream->start_time > 0)
        m_length = std::max<std::int64_t>(
            0, m_length - av_rescale_q(stream->start_time, stream->time_base, AVRational {1, AV_TIME_BASE}));
    return true;
}

bool FfmpegSource::openDecoder()
{
    const AVCodecParameters *parameters = m_format->streams[m_stream]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder || parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
        return false;
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec || avcodec_parameters_to_context(m_codec, parameters) < 0)
        return false;
    m_codec->thread_count = 1;
    if (avcodec_open2(m_codec, decoder, nullptr) < 0)
        return false;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        return false;
    m_outputRate = parameters->sample_rate >= LowestRate && parameters->sample_rate <= HighestRate
                       ? parameters->sample_rate
                       : FallbackRate;
    return true;
}

// The length as the container states it; when it states none, the sum of the stream's packets.
std::int64_t FfmpegSource::measureLength()
{
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return m_format->duration; // microseconds (AV_TIME_BASE)
    const AVStream *stream = m_format->streams[m_stream];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational {1, AV_TIME_BASE});

    std::int64_t total = 0;
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return -1;
    while (av_read_frame(m_format, packet) >= 0) {
        allowReadingPast(avio_tell(m_format->pb));
        if (packet->stream_index == m_stream && packet->duration > 0)
            total += packet->duration;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // A read stopped by the bounds leaves the length untold.
    if (m_readStopped)
        return -1;
    // Back to the start for playing; a container that cannot go back cannot be played either.
    if (av_seek_frame(m_format, m_stream, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                      AVSEEK_FLAG_BACKWARD)
        < 0)
        return -1;
    return av_rescale_q(total, stream->time_base, AVRational {1, AV_TIME_BASE});
}

bool FfmpegSource::configureResampler(const AVFrame *frame)
{
    swr_free(&m_resampler);
    AVChannelLayout input {};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0)
        av_channel_layout_default(&input, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&input, &frame->ch_layout) < 0)
        return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int made = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, m_outputRate, &input,
                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (made < 0 || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_inputRate = frame->sample_rate;
    m_inputFormat = frame->format;
    m_inputChannels = frame->ch_layout.nb_channels;
    return true;
}

bool FfmpegSource::convert(const AVFrame *frame, QByteArray &pcm)
{
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
        return true; // nothing to hear in it
    if (!m_resampler || frame->sample_rate != m_inputRate || frame->format != m_inputFormat
        || frame->ch_layout.nb_channels != m_inputChannels) {
        if (!configureResampler(frame))
            return false;
    }
    const int room = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (room <= 0)
        return true;
    const qsizetype before = pcm.size();
    pcm.resize(before + qsizetype(room) * BytesPerFrame);
    auto *out = reinterpret_cast<uint8_t *>(pcm.data() + before);
    const int converted = swr_convert(m_resampler, &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                      frame->nb_samples);
    pcm.resize(before + qsizetype(std::max(converted, 0)) * BytesPerFrame);
    return converted >= 0;
}

bool FfmpegSource::decode(int frames, QByteArray &pcm)
{
    const qsizetype wanted = pcm.size() + qsizetype(frames) * BytesPerFrame;
    while (!m_ended && pcm.size() < wanted) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            const bool converted = convert(m_frame, pcm);
            av_frame_unref(m_frame);
            if (!converted)
                m_ended = true;
            continue;
        }
        if (received != AVERROR(EAGAIN)) {
            // Drained after the last packet, or the decoder gave up on the stream.
            m_ended = true;
            break;
        }
        if (m_inputDone) {
            m_ended = true; // a decoder that wants input after its flush has nothing more
            break;
        }
        if (av_read_frame(m_format, m_packet) < 0) {
            // The end, a damaged rest, or too much read without a packet: the sound ends here.
            m_inputDone = true;
            avcodec_send_packet(m_codec, nullptr); // flush the frames held back
            continue;
        }
        allowReadingPast(avio_tell(m_format->pb));
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is skipped
        av_packet_unref(m_packet);
    }
    if (m_ended && m_resampler) {
        // What the resampler still holds.
        const int room = swr_get_out_samples(m_resampler, 0);
        if (room > 0) {
            const qsizetype before = pcm.size();
            pcm.resize(before + qsizetype(room) * BytesPerFrame);
            auto *out = reinterpret_cast<uint8_t *>(pcm.data() + before);
            const int flushed = swr_convert(m_resampler, &out, room, nullptr, 0);
            pcm.resize(before + qsizetype(std::max(flushed, 0)) * BytesPerFrame);
        }
        swr_free(&m_resampler);
    }
    return !m_ended;
}

} // namespace media

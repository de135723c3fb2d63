#include "common/media/SoundOutput.h"

#include "common/media/PcmQueue.h"

#include <QAudioSink>

#include <algorithm>
#include <chrono>

namespace media {

namespace {

// Decoded sound kept ready for the output, and the piece decoded at a time: small, since the output
// waits while a piece is decoded.
constexpr int QueuedMilliseconds = 1000;
constexpr int PieceMilliseconds = 100;
// The output's own buffer: enough to ride out a busy machine. Its length costs nothing at a track's
// end, where it is heard out, nor at a stop, which drops it.
constexpr int OutputBufferMilliseconds = 500;
constexpr int HeardTickMilliseconds = 20;
// Beyond what the output says it holds, before it is closed: its last samples are heard too.
constexpr int DrainMarginMilliseconds = 30;

qint64 bytesFor(int rate, int milliseconds)
{
    return qint64(rate) * milliseconds / 1000 * BytesPerFrame;
}

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::atomic<int> SoundOutput::s_count {0};

SoundOutput::SoundOutput(std::unique_ptr<MediaSource> source, const QAudioDevice &device, const QAudioFormat &format)
    : m_source(std::move(source)), m_device(device), m_format(format), m_heardTicker(this)
{
    ++s_count;
    m_heardTicker.setInterval(HeardTickMilliseconds);
    connect(&m_heardTicker, &QTimer::timeout, this, &SoundOutput::publishHeard);
}

SoundOutput::~SoundOutput()
{
    stopOutput();
    --s_count;
}

bool SoundOutput::start()
{
    const int rate = m_format.sampleRate();
    m_queue = std::make_unique<PcmQueue>(bytesFor(rate, QueuedMilliseconds));
    m_queue->open(QIODevice::ReadOnly);
    // Queued: the output asks while it reads, and decoding waits until the read is over.
    connect(m_queue.get(), &PcmQueue::wantsMore, this, &SoundOutput::decodePiece, Qt::QueuedConnection);
    decodePiece();

    m_sink = std::make_unique<QAudioSink>(m_device, m_format);
    m_sink->setBufferSize(bytesFor(rate, OutputBufferMilliseconds));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &SoundOutput::outputStateChanged);
    m_sink->start(m_queue.get());
    if (m_sink->error() != QAudio::NoError) {
        stopOutput();
        return false;
    }
    publishHeard();
    m_flowing = true;
    m_heardTicker.start();
    return true;
}

void SoundOutput::pause()
{
    if (!m_sink)
        return;
    m_sink->suspend();
    m_heardTicker.stop();
    m_flowing = false;
    publishHeard();
}

void SoundOutput::resume()
{
    if (!m_sink)
        return;
    m_sink->resume();
    publishHeard();
    m_flowing = true;
    m_heardTicker.start();
}

std::int64_t SoundOutput::heardMicroseconds() const
{
    const std::int64_t heard = m_heard.load();
    if (!m_flowing.load())
        return heard;
    return heard + std::max<std::int64_t>(0, steadyNanoseconds() - m_heardAt.load()) / 1000;
}

void SoundOutput::finish(bool hearOut)
{
    m_finishing = true;
    // Heard out only when the rest of the sound is decoded already: a track closed at its end.
    if (!hearOut || m_endHeard || !m_sink || m_sink->state() == QAudio::SuspendedState || !m_queue
        || !m_queue->ended()) {
        stopOutput();
        deleteLater();
        return;
    }
    if (m_queue->drained())
        allHandedOut();
    // Whatever the output does, it goes once its rest could have been heard.
    QTimer::singleShot(QueuedMilliseconds + OutputBufferMilliseconds + 1000, this, [this] {
        stopOutput();
        deleteLater();
    });
}

void SoundOutput::decodePiece()
{
    if (!m_source || !m_queue)
        return;
    const int frames = m_format.sampleRate() * PieceMilliseconds / 1000;
    QByteArray pcm;
    pcm.reserve(qsizetype(frames) * BytesPerFrame);
    if (!m_source->decode(frames, pcm)) {
        m_source.reset(); // the decoder's memory goes as soon as the sound is out
        m_queue->setEnded();
    }
    m_queue->append(pcm);
    emit m_queue->readyRead();
    if (m_queue->drained() && m_sink && m_sink->state() == QAudio::IdleState)
        allHandedOut();
}

void SoundOutput::outputStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        stopOutput();
        if (m_finishing)
            deleteLater();
        else
            emit failed();
        return;
    }
    if (state == QAudio::IdleState && m_queue && m_queue->drained())
        allHandedOut();
}

// The output has the last of the sound: it is heard once the output has played what it holds.
void SoundOutput::allHandedOut()
{
    if (m_endComing)
        return;
    m_endComing = true;
    QTimer::singleShot(int(queuedMicroseconds() / 1000) + DrainMarginMilliseconds, this, [this] {
        m_endHeard = true;
        m_heardTicker.stop();
        m_flowing = false;
        publishHeard();
        if (!m_finishing) {
            emit ended();
            return;
        }
        stopOutput();
        deleteLater();
    });
}

std::int64_t SoundOutput::queuedMicroseconds() const
{
    if (!m_sink || m_sink->state() == QAudio::StoppedState)
        return 0;
    const qint64 bytes = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    return bytes / BytesPerFrame * 1000000 / m_format.sampleRate();
}

void SoundOutput::publishHeard()
{
    // The output counts what it has played, its own latency taken off.
    if (!m_sink)
        return;
    m_heard = m_sink->processedUSecs();
    m_heardAt = steadyNanoseconds();
}

void SoundOutput::stopOutput()
{
    m_heardTicker.stop();
    m_flowing = false;
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    m_queue.reset();
}

} // namespace media

#include "common/media/Playback.h"

#include "common/media/DecodeWorker.h"
#include "common/media/PcmQueue.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace media {

namespace {

// Decoded sound kept ready on the window thread, and the piece asked for at a time.
constexpr int QueuedMilliseconds = 1000;
constexpr int PieceMilliseconds = 250;
// The output's own buffer: enough to ride out a busy window thread.
constexpr int OutputBufferMilliseconds = 500;

qint64 bytesFor(int rate, int milliseconds)
{
    return qint64(rate) * milliseconds / 1000 * BytesPerFrame;
}

} // namespace

Playback::Playback(std::unique_ptr<MediaSource> source, std::int64_t lengthMicroseconds, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_length(std::max<std::int64_t>(lengthMicroseconds, 0))
    , m_rate(m_source ? m_source->sampleRate() : 44100)
{
    m_endOfClock.setSingleShot(true);
    m_endOfClock.setTimerType(Qt::PreciseTimer);
    connect(&m_endOfClock, &QTimer::timeout, this, &Playback::runClock);
}

Playback::~Playback()
{
    stopSound();
}

void Playback::play()
{
    if (m_playing || m_ended)
        return;
    m_playing = true;
    if (!m_started) {
        m_started = true;
        if (startSound())
            return;
        goSilent(0);
        return;
    }
    if (m_sink) {
        m_sink->resume();
        return;
    }
    m_clock.start();
    runClock();
}

void Playback::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (m_sink) {
        m_sink->suspend();
        return;
    }
    m_clockBase = positionMicroseconds();
    m_clock.invalidate();
    m_endOfClock.stop();
}

std::int64_t Playback::positionMicroseconds() const
{
    std::int64_t position = m_clockBase;
    if (m_sink)
        position = m_sink->processedUSecs();
    else if (m_clock.isValid())
        position += m_clock.nsecsElapsed() / 1000;
    return std::clamp<std::int64_t>(position, 0, m_length);
}

bool Playback::startSound()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !m_source)
        return false;
    QAudioFormat format;
    format.setSampleRate(m_rate);
    format.setChannelCount(OutputChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;

    m_queue = std::make_unique<PcmQueue>(bytesFor(m_rate, QueuedMilliseconds));
    m_queue->open(QIODevice::ReadOnly);
    m_worker = new DecodeWorker(std::move(m_source));
    m_worker->moveToThread(&m_decoding);
    connect(&m_decoding, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &DecodeWorker::decoded, this, &Playback::takePiece, Qt::QueuedConnection);
    connect(m_queue.get(), &PcmQueue::wantsMore, this, &Playback::requestPiece);
    m_decoding.setObjectName(QStringLiteral("media decoding"));
    m_decoding.start();

    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(bytesFor(m_rate, OutputBufferMilliseconds));
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &Playback::outputStateChanged);
    requestPiece();
    m_sink->start(m_queue.get());
    if (m_sink->error() != QAudio::NoError) {
        stopSound();
        return false;
    }
    return true;
}

void Playback::stopSound()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    if (m_decoding.isRunning()) {
        m_decoding.quit();
        m_decoding.wait();
    }
    m_worker = nullptr;
    m_queue.reset();
}

void Playback::requestPiece()
{
    if (!m_worker)
        return;
    const int frames = m_rate * PieceMilliseconds / 1000;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, frames] { worker->decode(frames); }, Qt::QueuedConnection);
}

void Playback::takePiece(const QByteArray &pcm, bool ended)
{
    if (!m_queue)
        return;
    if (ended)
        m_queue->setEnded();
    m_queue->append(pcm);
    emit m_queue->readyRead();
    if (m_queue->drained() && m_sink && m_sink->state() == QAudio::IdleState)
        reachEnd();
}

void Playback::outputStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        // The output went away (the sound server ended): go on silently from here.
        const std::int64_t from = positionMicroseconds();
        stopSound();
        goSilent(from);
        return;
    }
    if (state == QAudio::IdleState && m_queue && m_queue->drained())
        reachEnd();
}

void Playback::goSilent(std::int64_t from)
{
    m_source.reset();
    m_clockBase = from;
    if (m_playing) {
        m_clock.start();
        runClock();
    }
}

// Ends the silent clock at the length, or sets it to wake up there.
void Playback::runClock()
{
    const std::int64_t left = m_length - positionMicroseconds();
    if (left <= 0) {
        m_clockBase = m_length;
        m_clock.invalidate();
        reachEnd();
        return;
    }
    m_endOfClock.start(int(std::min<std::int64_t>((left + 999) / 1000, 24 * 3600 * 1000)));
}

void Playback::reachEnd()
{
    m_ended = true;
    m_playing = false;
}

} // namespace media

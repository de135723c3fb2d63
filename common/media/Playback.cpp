/*
 * Plays one file either through a SoundOutput on a shared audio thread or on a silent clock made
 * of an elapsed timer and a single-shot timer. play and stop reach the output by blocking queued
 * calls, so they return only after the audio thread has acted; without an output they run or hold
 * the clock, with m_clockBase carrying the position across stops. The output's ended and failed
 * signals move playback to its end or onto the clock; once ended, the position reads as the length
 * and play does nothing.
 */
#include "common/media/Playback.h"

#include "common/media/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>

namespace media {

namespace {

// The thread that every output's sound runs on, from the first sound to the program's end.
QThread *&audioThreadSlot()
{
    // EndAllSound takes and nulls this pointer, so a later audioThread starts a new thread.
    static QThread *thread = nullptr;
    return thread;
}

QThread *audioThread()
{
    QThread *&thread = audioThreadSlot();
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("media output"));
        thread->start();
    }
    return thread;
}

} // namespace

Playback::Playback(std::unique_ptr<MediaSource> source, std::int64_t lengthMicroseconds, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_length(std::max<std::int64_t>(lengthMicroseconds, 0)),
      m_rate(m_source ? m_source->sampleRate() : 44100)
{
    m_endOfClock.setSingleShot(true);
    m_endOfClock.setTimerType(Qt::PreciseTimer);
    connect(&m_endOfClock, &QTimer::timeout, this, &Playback::runClock);
}

Playback::~Playback()
{
    // Only a playing sound is heard out; otherwise the output is ended at once.
    endSound(m_playing);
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
        // No output could start: the silent clock runs from the beginning.
        goSilent(0);
        return;
    }
    if (m_output) {
        QMetaObject::invokeMethod(m_output, &SoundOutput::resume, Qt::BlockingQueuedConnection);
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
    if (m_output) {
        QMetaObject::invokeMethod(m_output, &SoundOutput::pause, Qt::BlockingQueuedConnection);
        return;
    }
    // The position is taken while the clock is still valid; after invalidate, positionMicroseconds
    // would give only the old base.
    m_clockBase = positionMicroseconds();
    m_clock.invalidate();
    m_endOfClock.stop();
}

std::int64_t Playback::positionMicroseconds() const
{
    if (m_ended)
        return m_length;
    std::int64_t position = m_clockBase;
    if (m_output)
        position = m_output->heardMicroseconds();
    else if (m_clock.isValid())
        position += m_clock.nsecsElapsed() / 1000;
    return std::clamp<std::int64_t>(position, 0, m_length);
}

void Playback::EndAllSound()
{
    QThread *thread = std::exchange(audioThreadSlot(), nullptr);
    if (!thread)
        return;
    // Outputs of closed devices hear out the end of their track: a moment each.
    QElapsedTimer clock;
    clock.start();
    // Waits at most 2 s for the outputs to finish; the thread is deleted only if it ends within a
    // further 2 s.
    while (SoundOutput::Count() > 0 && clock.elapsed() < 2000)
        QThread::msleep(10);
    thread->quit();
    if (thread->wait(2000))
        delete thread;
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

    // The output takes the source, so m_source is empty from here on.
    m_output = new SoundOutput(std::move(m_source), device, format);
    m_output->moveToThread(audioThread());
    connect(m_output, &SoundOutput::ended, this, &Playback::reachEnd);
    connect(m_output, &SoundOutput::failed, this, &Playback::outputFailed);

    bool started = false;
    // The lambda may write the local flag by reference because the blocking call waits until it
    // has run.
    QMetaObject::invokeMethod(
        m_output, [this, &started] { started = m_output->start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        endSound(false);
        return false;
    }
    return true;
}

// Lets the output go; it hears out what it holds first, or ends at once.
void Playback::endSound(bool hearOut)
{
    if (!m_output)
        return;
    // Disconnecting first keeps a late ended or failed from an output let go from reaching this
    // object.
    m_output->disconnect(this);
    SoundOutput *output = std::exchange(m_output, nullptr);
    // Hearing out is queued without waiting; ending at once blocks until the output has finished.
    QMetaObject::invokeMethod(
        output, [output, hearOut] { output->finish(hearOut); },
        hearOut ? Qt::QueuedConnection : Qt::BlockingQueuedConnection);
}

// The output went away (the sound server ended): go on silently from here.
void Playback::outputFailed()
{
    const std::int64_t from = positionMicroseconds();
    endSound(false);
    goSilent(from);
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
    // Rounded up to whole milliseconds so the timer never fires early (1500 µs left gives 2 ms),
    // and capped at one day; runClock then runs again and sets the next wait.
    m_endOfClock.start(int(std::min<std::int64_t>((left + 999) / 1000, 24 * 3600 * 1000)));
}

void Playback::reachEnd()
{
    m_ended = true;
    m_playing = false;
}

} // namespace media

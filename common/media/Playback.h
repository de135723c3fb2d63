#pragma once

#include "common/media/MediaSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAudioSink;

namespace media {

class DecodeWorker;
class PcmQueue;

// Plays one opened file on the window thread: a decoding thread turns the file into sound, which the
// system's default audio output plays. Without an audio output (no sound server, or it goes away),
// the file plays silently on a clock, so the position still advances and the end still comes when
// the length says.
class Playback final : public QObject
{
    Q_OBJECT

public:
    Playback(std::unique_ptr<MediaSource> source, std::int64_t lengthMicroseconds, QObject *parent = nullptr);
    ~Playback() override;

    // Starts, or continues from where stop left it. Nothing happens once the end was reached.
    void play();
    // Holds the position.
    void stop();

    bool isPlaying() const { return m_playing; }
    // Where the sound is: what the output has played, or the clock's time; never beyond the length.
    std::int64_t positionMicroseconds() const;
    int sampleRate() const { return m_rate; }
    // True while the sound goes to an audio output rather than to the silent clock.
    bool isAudible() const { return m_sink != nullptr; }

private:
    bool startSound();
    void stopSound();
    void goSilent(std::int64_t from);
    void requestPiece();
    void takePiece(const QByteArray &pcm, bool ended);
    void outputStateChanged();
    void runClock();
    void reachEnd();

    std::unique_ptr<MediaSource> m_source; // until the decoding thread takes it
    std::int64_t m_length;
    int m_rate;
    bool m_started = false;
    bool m_playing = false;
    bool m_ended = false;

    QThread m_decoding;
    DecodeWorker *m_worker = nullptr; // lives on m_decoding
    std::unique_ptr<PcmQueue> m_queue;
    std::unique_ptr<QAudioSink> m_sink;

    std::int64_t m_clockBase = 0; // position when the clock last started
    QElapsedTimer m_clock; // valid while the silent clock runs
    QTimer m_endOfClock;
};

} // namespace media

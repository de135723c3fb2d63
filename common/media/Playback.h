#pragma once

#include "common/media/MediaSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace media {

class SoundOutput;

// Plays one opened file, answering on the window thread: the sound goes to the system's default
// audio output from the audio thread (SoundOutput). Without an audio output (no sound server, or
// it goes away), the file plays silently on a clock, so the position still advances and the end
// still comes when the length says.
class Playback final : public QObject
{
    Q_OBJECT

public:
    Playback(std::unique_ptr<MediaSource> source, std::int64_t lengthMicroseconds, QObject *parent = nullptr);
    // A playing sound is heard to the end of what the output holds already (a moment), so that a
    // track closed at its end for the next one loses nothing.
    ~Playback() override;

    // Starts, or continues from where stop left it. Nothing happens once the end was reached.
    void play();
    // Holds the position.
    void stop();

    bool isPlaying() const { return m_playing; }
    // Where the sound is: what has been heard, or the clock's time; never beyond the length.
    std::int64_t positionMicroseconds() const;
    int sampleRate() const { return m_rate; }
    // True while the sound goes to an audio output rather than to the silent clock.
    bool isAudible() const { return m_output != nullptr; }

    // Lets the sound of closed devices be heard out, then ends the audio thread (when the program
    // ends, after its devices were closed).
    static void EndAllSound();

private:
    bool startSound();
    void endSound(bool hearOut);
    void outputFailed();
    void goSilent(std::int64_t from);
    void runClock();
    void reachEnd();

    std::unique_ptr<MediaSource> m_source; // until the output takes it
    std::int64_t m_length;
    int m_rate;
    bool m_started = false;
    bool m_playing = false;
    bool m_ended = false;

    SoundOutput *m_output = nullptr; // lives on the audio thread

    std::int64_t m_clockBase = 0; // position when the clock last started
    QElapsedTimer m_clock; // valid while the silent clock runs
    QTimer m_endOfClock;
};

} // namespace media

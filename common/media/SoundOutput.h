#pragma once

#include "common/media/MediaSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>

class QAudioSink;

namespace media {

class PcmQueue;

// The sound of one file, on the audio thread: it decodes the file a little ahead and keeps the audio
// output fed from there, so that a busy window thread neither delays the first sound nor leaves the
// output without any. Made on the window thread and moved to the audio thread before anything else
// is asked of it; its operations run on that thread.
class SoundOutput final : public QObject
{
    Q_OBJECT

public:
    SoundOutput(std::unique_ptr<MediaSource> source, const QAudioDevice &device, const QAudioFormat &format);
    ~SoundOutput() override;

    // Starts the output with the first piece of sound ready for it; false when it does not start.
    bool start();
    // Holds the sound where it is, and goes on from there.
    void pause();
    void resume();
    // Ends the sound and goes. With `hearOut`, a sound whose rest is decoded already (a track at its
    // end) is heard to its end first; otherwise, and mid-track, it ends at once.
    void finish(bool hearOut);

    // How much of the sound has been heard, in microseconds; read from any thread. Between two
    // reports of the output it goes on with the clock while the sound flows.
    std::int64_t heardMicroseconds() const;
    // How many there are, some of them hearing out what their output holds; read from any thread.
    static int Count() { return s_count.load(); }

signals:
    // The last of the sound has been heard.
    void ended();
    // The output went away (the sound server ended).
    void failed();

private:
    void decodePiece();
    void outputStateChanged();
    void allHandedOut();
    std::int64_t queuedMicroseconds() const;
    void publishHeard();
    void stopOutput();

    std::unique_ptr<MediaSource> m_source; // until the sound has been decoded
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<PcmQueue> m_queue;
    std::unique_ptr<QAudioSink> m_sink;
    QTimer m_heardTicker; // publishes what was heard while the output plays
    std::atomic<std::int64_t> m_heard {0};
    std::atomic<std::int64_t> m_heardAt {0}; // when, in nanoseconds of the steady clock
    std::atomic<bool> m_flowing {false};
    bool m_endComing = false; // the last of the sound is in the output
    bool m_endHeard = false;
    bool m_finishing = false;
    static std::atomic<int> s_count;
};

} // namespace media

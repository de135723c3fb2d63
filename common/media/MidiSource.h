#pragma once

#include "common/media/MediaSource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace media {

// A MIDI song played by FluidSynth with a General MIDI sound font. The synthesizer is made on the
// audio thread at the first decode (loading the sound font takes a moment); it renders until the
// song's length, so the sound ends where the length says.
class MidiSource final : public MediaSource
{
public:
    static constexpr int Rate = 44100;

    // song: a Standard MIDI File ("MThd" ...) that ReadMidiFile accepted.
    MidiSource(QByteArray song, std::int64_t lengthMicroseconds, QString soundFont);
    ~MidiSource() override;
    Q_DISABLE_COPY_MOVE(MidiSource)

    int sampleRate() const override { return Rate; }
    bool decode(int frames, QByteArray &pcm) override;

    // The General MIDI sound font the synthesizer loads: Debian's TimGM6mb, else the system's default
    // one; empty when there is none.
    static QString SoundFontPath();

private:
    bool start();
    void release();

    QByteArray m_song;
    QString m_soundFont;
    std::int64_t m_totalFrames = 0;
    std::int64_t m_renderedFrames = 0;
    _fluid_hashtable_t *m_settings = nullptr;
    _fluid_synth_t *m_synth = nullptr;
    _fluid_player_t *m_player = nullptr;
    bool m_started = false;
};

} // namespace media

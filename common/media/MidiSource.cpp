/*
 * Renders a MIDI song through FluidSynth into the interleaved 16-bit stereo frames a MediaSource
 * hands out. The constructor only keeps the song and turns its length into a frame count; the
 * first decode builds settings, synthesizer and player through start, and release tears down
 * whatever of them exists, both after a failed start and in the destructor. After a failed start
 * decode writes zeros instead, so the sound still lasts exactly its length.
 */
#include "common/media/MidiSource.h"

#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>

namespace media {

namespace {

// FluidSynth reports missing instruments and the like on the console; only its errors matter.
void quietenSynthesizer()
{
    // A function-local static is initialised once per process, so the handlers for warnings,
    // information and debugging are removed only once however many songs start; errors keep their
    // handler.
    static const bool once = [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)once;
}

} // namespace

MidiSource::MidiSource(QByteArray song, std::int64_t lengthMicroseconds, QString soundFont)
    : m_song(std::move(song)), m_soundFont(std::move(soundFont)), m_totalFrames(FramesIn(lengthMicroseconds, Rate))
{
}

MidiSource::~MidiSource()
{
    release();
}

void MidiSource::release()
{
    // The player goes before the synthesizer it plays into, and that before the settings it was
    // made from; each pointer is nulled, so a second call does nothing.
    if (m_player) {
        fluid_player_stop(m_player);
        delete_fluid_player(m_player);
        m_player = nullptr;
    }
    if (m_synth) {
        delete_fluid_synth(m_synth);
        m_synth = nullptr;
    }
    if (m_settings) {
        delete_fluid_settings(m_settings);
        m_settings = nullptr;
    }
}

QString MidiSource::SoundFontPath()
{
    // The first candidate that exists as a file wins.
    for (const char *candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        const QString path = QString::fromLatin1(candidate);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Makes the synthesizer and starts the song; false leaves the song silent (it still lasts its
// length).
bool MidiSource::start()
{
    quietenSynthesizer();
    m_settings = new_fluid_settings();
    if (!m_settings)
        return false;
    // The synthesizer's rate is Rate, the same one m_totalFrames was counted in, so rendering
    // stops where the length ends.
    fluid_settings_setnum(m_settings, "synth.sample-rate", Rate);
    // The song advances with the samples rendered, not with a clock of its own.
    fluid_settings_setstr(m_settings, "player.timing-source", "sample");
    fluid_settings_setint(m_settings, "synth.lock-memory", 0);
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth || fluid_synth_sfload(m_synth, m_soundFont.toLocal8Bit().constData(), 1) == FLUID_FAILED)
        return false;
    m_player = new_fluid_player(m_synth);
    if (!m_player || fluid_player_add_mem(m_player, m_song.constData(), std::size_t(m_song.size())) != FLUID_OK)
        return false;
    return fluid_player_play(m_player) == FLUID_OK;
}

bool MidiSource::decode(int frames, QByteArray &pcm)
{
    if (!m_started) {
        // Set before start runs, so a failed start is not tried again on every later decode.
        m_started = true;
        if (!start())
            release();
    }
    // With a length of 2 s, m_totalFrames is 88200; with 88000 rendered and 1024 asked, only 200
    // frames are written and the call returns false.
    const int count = int(std::min<std::int64_t>(frames, m_totalFrames - m_renderedFrames));
    if (count <= 0)
        return false;
    const qsizetype before = pcm.size();
    pcm.resize(before + qsizetype(count) * BytesPerFrame);
    char *out = pcm.data() + before;
    if (m_synth)
        fluid_synth_write_s16(m_synth, count, out, 0, 2, out, 1, 2);
    else
        std::fill(out, out + qsizetype(count) * BytesPerFrame, 0);
    m_renderedFrames += count;
    return m_renderedFrames < m_totalFrames;
}

} // namespace media

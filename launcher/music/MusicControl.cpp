#include "launcher/music/MusicControl.h"

#include "launcher/base/LauncherSettings.h"
#include "launcher/music/CTimer.h"
#include "launcher/music/MP3Class.h"
#include "launcher/music/frmQelPlayer.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"

#include <QLabel>
#include <QListWidget>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace launcher {

MusicControl::MusicControl(QListWidget *hubList, QWidget *hubWindow) : m_hubList(hubList), m_hubWindow(hubWindow) { }

MusicControl::~MusicControl()
{
    // The hub's unload has handed the list back already; a window still here goes without a word.
    delete m_player.data();
}

void MusicControl::CreateEngine()
{
    m_mp3 = std::make_unique<MP3Class>();
    connect(m_mp3.get(), &MP3Class::Play, this, [this] { SetButtonsForState(MP3Class::Started); });
    connect(m_mp3.get(), &MP3Class::Pause, this, [this] { SetButtonsForState(MP3Class::Paused); });
    connect(m_mp3.get(), &MP3Class::ResumePlay, this, [this] { SetButtonsForState(MP3Class::Resumed); });
    connect(m_mp3.get(), &MP3Class::StopPlay, this, [this] { SetButtonsForState(MP3Class::Stopped); });
    connect(m_mp3.get(), &MP3Class::TrackInfo, this, [this](QString &filename, qint32 &position, qint32 &duration) {
        if (!m_playerOpen || !m_player)
            return;
        const QString text = Dhm(position) + QStringLiteral(" of ") + Dhm(duration);
        m_player->DoPerc(filename, position, duration, text);
    });
}

void MusicControl::OpenPlayList()
{
    if (m_mp3)
        m_mp3->MP3OpenPlayList(PlayListPath, m_hubList);
}

void MusicControl::SavePlayListFile()
{
    if (m_mp3)
        m_mp3->MP3SavePlayList(PlayListPath, m_hubList);
}

void MusicControl::ReleaseEngine()
{
    if (!m_mp3)
        return;
    m_mp3->MP3Stop();
    MP3Class::Release(std::move(m_mp3));
}

void MusicControl::ReleaseTrackTimer()
{
    if (!m_timer1)
        return;
    m_timer1->SetEnabled(false);
    m_timer1.reset();
}

void MusicControl::UnloadPlayer()
{
    if (m_player)
        m_player->Unload();
}

QString MusicControl::Entry(int index) const
{
    if (!m_hubList || index < 0 || index >= m_hubList->count())
        return QString();
    return m_hubList->item(index)->text();
}

frmQelPlayer *MusicControl::Player() const
{
    return m_player;
}

int MusicControl::EntryCount() const
{
    return m_hubList ? m_hubList->count() : 0;
}

void MusicControl::CheckMusic()
{
    if (!MusicSwitch) {
        StopMP3();
        if (m_timer1)
            m_timer1->SetEnabled(false);
        return;
    }
    if (m_player)
        SavePlayList();
    if (EntryCount() == 0)
        return;
    if (RandomSwitch) {
        m_random.seed(quint32(QTime::currentTime().msecsSinceStartOfDay()));
        PlayAtRandom();
    } else {
        PlayNextInOrder();
    }
}

void MusicControl::PlayNextInOrder()
{
    if (PlayPosition >= EntryCount())
        PlayPosition = 0;
    Play(Entry(PlayPosition));
    ++PlayPosition;
}

void MusicControl::PlayAtRandom()
{
    PlayPosition = qint32(std::floor(EntryCount() * m_random.generateDouble()));
    Play(Entry(PlayPosition));
}

void MusicControl::Play(const QString &strfile)
{
    try {
        if (!m_mp3)
            throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
        if (strfile.isEmpty()) {
            m_mp3->MP3Stop();
            return;
        }
        // The track before is over: its timer must not start another track behind the box that
        // an unplayable file shows. Its system timer dies with it, also inside its own tick.
        if (m_timer1)
            m_timer1->SetEnabled(false);
        m_mp3->MP3File = strfile;
        m_mp3->MP3Play();
        // Its box may have ended the launcher, and the engine with it.
        if (!m_mp3)
            return;
        m_timer1 = std::make_shared<CTimer>();
        m_waitedForSound = 0;
        connect(m_timer1.get(), &CTimer::Timer, this, &MusicControl::TrackTimerElapsed);
        // An incompatible file measures -1, which the timer ignores: no next track follows it.
        m_trackLength = m_mp3->MP3DurationInMs();
        m_timer1->SetInterval(m_trackLength);
        m_timer1->SetEnabled(true);
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in Play()"));
    }
}

void MusicControl::TrackTimerElapsed()
{
    // A track's time counts from when its sound is heard: when the sound came late (a busy machine,
    // a slow sound device), the rest of it is waited for, a little at most. A track paused meanwhile
    // is not: pausing does not hold the track timer.
    if (m_mp3 && m_mp3->State == MP3Class::Started && m_timer1 && m_waitedForSound < MaxWaitForSound) {
        const qint32 duration = m_mp3->MP3DurationInMs();
        const qint32 position = m_mp3->MP3PositionInMS();
        const qint32 rest = duration > 0 && position >= 0 ? duration - position : 0;
        if (rest > SoundStartTolerance) {
            // What is left within the tolerance is heard out as the track is closed.
            const qint32 wait = std::min(rest - SoundStartTolerance, MaxWaitForSound - m_waitedForSound);
            m_waitedForSound += wait;
            m_timer1->SetInterval(wait);
            return;
        }
    }
    // The timer goes on with the track's length (an empty entry next leaves it running).
    if (m_waitedForSound > 0 && m_timer1) {
        m_waitedForSound = 0;
        m_timer1->SetInterval(m_trackLength);
    }
    StopMP3();
    if (RandomSwitch)
        PlayAtRandom();
    else
        PlayNextInOrder();
}

void MusicControl::StopMP3()
{
    if (m_mp3)
        m_mp3->MP3Stop();
}

void MusicControl::PauseMP3()
{
    if (m_mp3)
        m_mp3->MP3Pause();
}

void MusicControl::ResumeMP3()
{
    if (m_mp3)
        m_mp3->MP3Resume();
}

QString MusicControl::Dhm(qint32 &harhar)
{
    // The default rounding mode rounds halves to the even number.
    harhar = qint32(std::nearbyint(double(harhar) / 1000.0));
    const qint64 seconds = harhar;
    const qint64 minutes = qint64(std::floor(double(seconds) / 60.0));
    qint64 rest = seconds - minutes * 60;
    if (rest < 0)
        rest = 0;
    const auto twoDigits = [](qint64 value) {
        const QString digits = QString::number(value < 0 ? -value : value).rightJustified(2, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    };
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
}

void MusicControl::ChangePlayList()
{
    LauncherSettings::LastPlayList.write(PlayListPath);
    if (m_mp3)
        m_mp3->MP3OpenPlayList(PlayListPath, m_hubList);
    if (m_player) {
        QStringList entries;
        for (int i = 0; i < EntryCount(); ++i)
            entries << Entry(i);
        m_player->SetEntries(entries);
    }
}

void MusicControl::SavePlayList()
{
    LauncherSettings::LastPlayList.write(PlayListPath);
    if (m_player) {
        m_hubList->clear();
        m_hubList->addItems(m_player->Entries());
    }
    if (m_mp3)
        m_mp3->MP3SavePlayList(PlayListPath, m_hubList);
}

void MusicControl::ShowPlayer()
{
    // Every failure is ignored.
    try {
        if (!m_player)
            m_player = new frmQelPlayer(*this, m_hubWindow);
        m_playerOpen = true;
        QStringList entries;
        for (int i = 0; i < EntryCount(); ++i)
            entries << Entry(i);
        m_player->SetEntries(entries);
        if (m_mp3) {
            m_player->lblPlaying->setText(m_mp3->MP3File);
            SetButtonsForState(m_mp3->State);
        }
        m_player->show();
        m_player->raise();
        m_player->activateWindow();
    } catch (const basic::RuntimeError &) {
    }
}

void MusicControl::PlayerClosed(const QStringList &entries)
{
    if (m_hubList) {
        m_hubList->clear();
        m_hubList->addItems(entries);
    }
    m_playerOpen = false;
}

void MusicControl::SetButtonsForState(qint32 state)
{
    if (!m_playerOpen || !m_player)
        return;
    bool play = false, pause = false, resume = false, stop = false;
    switch (state) {
    case MP3Class::Started:
    case MP3Class::Resumed:
        pause = stop = true;
        break;
    case MP3Class::Paused:
        resume = stop = true;
        break;
    case MP3Class::Stopped:
        play = true;
        break;
    default:
        return;
    }
    m_player->SetPlayingButtons(play, pause, resume, stop);
}

} // namespace launcher

#pragma once

#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <memory>

class QListWidget;
class QWidget;

namespace launcher {

class CTimer;
class MP3Class;
class frmQelPlayer;

// The launcher's background music, owned by the status hub: the engine, the current play list (kept
// in the hub's hidden list), ordered or random play chained by a track timer that waits each track's
// length (counted from when its sound is heard, when that came late), and the player window's buttons
// and progress kept current from the engine's events.
class MusicControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MusicControl)

public:
    // `hubList` holds the play list; `hubWindow` owns the player window.
    MusicControl(QListWidget *hubList, QWidget *hubWindow);
    ~MusicControl() override;

    // Load: the engine, then the play-list file into the hub's list.
    void CreateEngine();
    void OpenPlayList();
    // Unload, in the hub's order: the hub's list to the file; the music stopped and the engine gone;
    // the track timer stopped and gone; the player window unloaded.
    void SavePlayListFile();
    void ReleaseEngine();
    void ReleaseTrackTimer();
    void UnloadPlayer();

    // Starts or stops the music by the music switch.
    void CheckMusic();
    // Plays one file, or stops for an empty one; the track timer then waits the track's length.
    void Play(const QString &strfile);
    void StopMP3();
    void PauseMP3();
    void ResumeMP3();
    // Milliseconds in, whole seconds back in the same variable (halves to even); "mm:ss".
    static QString Dhm(qint32 &harhar);

    // The play list path is already the chosen file: read it into the hub's list and the window's.
    void ChangePlayList();
    // The play list path is already the chosen file: the window's list becomes the hub's and is written.
    void SavePlayList();

    // The menu's "Play List": the player window on the hub's list, shown without blocking.
    void ShowPlayer();
    // The player window closed: its entries replace the hub's.
    void PlayerClosed(const QStringList &entries);

    // The hub's entry at `index`; empty outside the list.
    QString Entry(int index) const;
    int EntryCount() const;

    MP3Class *MP3() const { return m_mp3.get(); }
    CTimer *Timer1() const { return m_timer1.get(); }
    frmQelPlayer *Player() const;
    bool PlayerOpen() const { return m_playerOpen; }

    QString PlayListPath;
    bool MusicSwitch = false;
    bool RandomSwitch = true;
    // The entry ordered play takes next.
    // Wide enough for any list: a narrower one wrapped past 32,767 entries.
    qint32 PlayPosition = 0;

private:
    // End of track: the next one, in order or at random.
    void TrackTimerElapsed();
    // Ordered play's step: back to 0 past the end, play, move on.
    void PlayNextInOrder();
    void PlayAtRandom();
    // The four playing buttons after the engine's last operation.
    void SetButtonsForState(qint32 state);

    // How late a track's sound may be heard before its end is waited for (the device hears out that
    // much when closed), and the most that is waited.
    static constexpr qint32 SoundStartTolerance = 100;
    static constexpr qint32 MaxWaitForSound = 2000;

    QListWidget *m_hubList;
    QWidget *m_hubWindow;
    std::unique_ptr<MP3Class> m_mp3;
    std::shared_ptr<CTimer> m_timer1;
    qint32 m_trackLength = 0; // the track timer's interval
    qint32 m_waitedForSound = 0; // by the track timer, beyond the track's length
    QPointer<frmQelPlayer> m_player;
    bool m_playerOpen = false;
    QRandomGenerator m_random;
};

} // namespace launcher

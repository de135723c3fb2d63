#pragma once

#include "launcher/music/PlayListFile.h"

#include <QObject>
#include <QString>

#include <memory>

class QListWidget;

namespace launcher {

class CTimer;

// The music engine: plays one file at a time through the media control interface's command strings,
// pauses, resumes and stops it, and reports its progress once a second (TrackInfo). A file that
// cannot be measured is stopped and named in an "Invalid file format" box. The device is addressed by
// the file's path in double quotes, recomputed from MP3File before each operation sends a command.
// Events go to the engine's one listener, synchronously.
class MP3Class final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MP3Class)

public:
    // What the last operation did.
    enum : qint32 { Started = 0, Paused = 1, Resumed = 2, Stopped = 3 };

    MP3Class();
    // Releases the progress timer; the device stays open (the owner stops it first).
    ~MP3Class() override;

    // The owner lets the engine go. An engine released from inside one of its own calls (a box it
    // shows runs the event loop, where the launcher may be ended) goes once that call is over.
    static void Release(std::unique_ptr<MP3Class> engine);

    // The current music file, exactly as the caller set it.
    QString MP3File;
    // Started (also when the file failed to open), Paused, Resumed or Stopped.
    qint32 State = Started;

    // Closes the previous device, opens MP3File and plays it; unless the open fails internally (277),
    // reports its progress at once and then every second and raises Play. When that first report
    // finds the file incompatible (a file that did not open, among them), it has stopped it and shown
    // the box, and nothing more follows: no timer and no Play.
    void MP3Play();
    void MP3Pause();
    void MP3Resume();
    void MP3Stop();
    // The track's length and position in milliseconds, -1 when the device answers no number.
    qint32 MP3DurationInMs();
    qint32 MP3PositionInMS();
    // Raises TrackInfo, or stops an incompatible file and says so in a box.
    void Info();

    // Empties the list, then fills it from the play-list file (nothing for a missing one). Failures
    // of the file are ignored; a missing list shows "Error in MP3OpenPlayList()".
    void MP3OpenPlayList(const QString &TheFile, QListWidget *TheListBox);
    // Writes the list's entries to the play-list file, replacing it; its failures are ignored.
    void MP3SavePlayList(const QString &TheFile, QListWidget *TheListBox);

signals:
    // filename: the device name with its quotes; times in milliseconds. The listener may change the
    // arguments.
    void TrackInfo(QString &filename, qint32 &position, qint32 &duration);
    void Pause();
    void Play();
    void ResumePlay();
    void StopPlay();

private:
    // Held for the length of a call that may show a box; the last one out deletes a released engine.
    class InUse;

    // Info's work; false when it found the file incompatible and stopped it.
    bool ReportProgress();
    QString DeviceName() const;

    int m_calls = 0; // calls under way that may show a box
    bool m_released = false; // the owner let go while one was under way
    QString m_deviceName; // empty for a new engine
    // The play-list file last read or written, as it stands on disk: saving the same entries back
    // leaves its own bytes (names that are no UTF-8 among them), and one not read whole is kept.
    QString m_listPath;
    PlayListFile::Contents m_listOnDisk;
    char m_positionReply[30] = {};
    std::shared_ptr<CTimer> Timer1; // the progress timer, from a good MP3Play to MP3Stop
};

} // namespace launcher

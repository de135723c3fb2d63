// The launcher's music control: ordered play wraps around, one entry repeats, random play stays in
// the list, a paused track does not hold the track timer, an empty entry stops the music, the track
// time text, and the player window's buttons and list as the engine and the window's closing change
// them; a double-click's entry playing twice before the next; switching music on with the window
// open writing the window's list before playing from it. Devices play silently here (no sound server).
#include "launcher/music/MusicControl.h"

#include "launcher/music/CTimer.h"
#include "launcher/music/MP3Class.h"
#include "launcher/music/PlayListFile.h"
#include "launcher/music/PlayerList.h"
#include "launcher/music/frmQelPlayer.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/PictureBox.h"
#include "common/media/Mci.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"
#include "tests/support/BoxRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using launcher::MusicControl;

namespace {

// The files the engine started, in order, and when.
struct PlayLog
{
    explicit PlayLog(MusicControl &music)
    {
        clock.start();
        QObject::connect(music.MP3(), &launcher::MP3Class::Play, music.MP3(), [this, &music] {
            files << music.MP3()->MP3File;
            times << clock.elapsed();
        });
        QObject::connect(music.MP3(), &launcher::MP3Class::StopPlay, music.MP3(), [this] { ++stops; });
    }
    QStringList files;
    QList<qint64> times;
    int stops = 0;
    QElapsedTimer clock;
};

// Random play seeds its generator with the time of day in milliseconds at each start: waits until
// the next millisecond, so that the next start draws from another seed.
void nextMillisecond()
{
    const int now = QTime::currentTime().msecsSinceStartOfDay();
    while (QTime::currentTime().msecsSinceStartOfDay() == now) { }
}

} // namespace

class TestMusicControl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_a, m_b, m_c;

    QString track(const char *name, double seconds)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        if (!QFile::exists(path))
            mediatest::writeFile(path, mediatest::wavTone(seconds, 440));
        return path;
    }

    // Tracks of a second, by letter ("ab": a, then b): the player window's progress divides by the
    // track's whole seconds, which a shorter one rounds to 0.
    QStringList windowTracks(const QString &letters)
    {
        QStringList tracks;
        for (QChar letter : letters)
            tracks << track(qPrintable(QStringLiteral("window-%1.wav").arg(letter)), 1.0);
        return tracks;
    }

private slots:
    void initTestCase()
    {
        NullSink::PointAtNoServer();
        QVERIFY(m_dir.isValid());
        m_a = track("a.wav", 0.4);
        m_b = track("b.wav", 0.4);
        m_c = track("c.wav", 0.4);
        QByteArray noise(16 * 1024, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(mediatest::writeFile(m_dir.filePath("noise.mp3"), noise));
        QVERIFY(mediatest::writeFile(m_dir.filePath("words.mp3"), "A list of songs to buy\n"));
        QVERIFY(mediatest::writeFile(m_dir.filePath("empty.mp3"), {}));
        const QByteArray song = mediatest::midi::song(8, 480, 500000);
        QVERIFY(mediatest::writeFile(m_dir.filePath("half.mid"), song.left(song.size() / 2)));
    }

    void orderedPlayWrapsAround()
    {
        QListWidget list;
        list.addItems({m_a, m_b, m_c});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = false;
        PlayLog log(music);
        music.CheckMusic();
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 5; }, 8000));
        QCOMPARE(log.files.mid(0, 5), (QStringList {m_a, m_b, m_c, m_a, m_b}));
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void oneEntryRepeats()
    {
        QListWidget list;
        list.addItem(m_a);
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = false;
        PlayLog log(music);
        music.CheckMusic();
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 3; }, 6000));
        QCOMPARE(log.files.mid(0, 3), (QStringList {m_a, m_a, m_a}));
        QCOMPARE(music.PlayPosition, qint32(1));
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void randomPlayStaysInTheList()
    {
        // Empty entries stop instead of playing: only the choice is watched.
        QListWidget list;
        list.addItems({"", "", "", "", ""});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = true;
        QSet<int> seen;
        for (int i = 0; i < 300; ++i) {
            nextMillisecond();
            music.CheckMusic();
            QVERIFY(music.PlayPosition >= 0 && music.PlayPosition < 5);
            seen.insert(music.PlayPosition);
        }
        QVERIFY(seen.size() > 1);
        music.ReleaseEngine();
    }

    void engineReleasedInsideItsBox_goesOnceTheBoxReturns_data()
    {
        // Where the box comes from: the play itself, or a later progress report.
        QTest::addColumn<bool>("fromProgress");
        QTest::newRow("play") << false;
        QTest::newRow("progress report") << true;
    }
    void engineReleasedInsideItsBox_goesOnceTheBoxReturns()
    {
        // The launcher ended (its hub unloaded) while an "Invalid file format" box is open: the code
        // under the box goes on with the engine it was using.
        QFETCH(bool, fromProgress);
        const QString text = m_dir.filePath("words.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not music\n");
        file.close();
        QListWidget list;
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        int boxes = 0;
        auto previous = gui::SetMessageBoxPresenter([&](const gui::MessageBoxRequest &request) {
            ++boxes;
            if (request.title == QLatin1String("Invalid file format"))
                music.ReleaseEngine();
            return gui::DefaultAnswer(request.style);
        });
        if (fromProgress) {
            music.Play(m_a);
            QVERIFY(music.MP3());
            music.MP3()->MP3File = text; // the file changed under the playing engine
            music.MP3()->Info();
        } else {
            music.Play(text);
        }
        gui::SetMessageBoxPresenter(std::move(previous));
        QCOMPARE(boxes, 1);
        QVERIFY(!music.MP3());
        music.ReleaseTrackTimer();
    }

    // A file the player cannot play gets one "Invalid file format" box naming it, and the music stops
    // there, as the box says: no device stays open and no track timer runs, so the next entry never
    // plays, also when the box is read for longer than the track before had left to play.
    void unplayableFile_oneBoxAndTheMusicStops_data()
    {
        QTest::addColumn<QString>("file");
        // "first" in the list; "next" after a track, by its track timer; "chosen" while a track plays.
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("readingMs"); // how long the box stays open
        QTest::newRow("noise named .mp3, first") << "noise.mp3"
                                                 << "first" << 0;
        QTest::newRow("text named .mp3, first") << "words.mp3"
                                                << "first" << 0;
        QTest::newRow("0-byte .mp3, first") << "empty.mp3"
                                            << "first" << 0;
        QTest::newRow("half a MIDI file, first") << "half.mid"
                                                 << "first" << 0;
        QTest::newRow("missing file, first") << "gone.mp3"
                                             << "first" << 0;
        QTest::newRow("noise named .mp3, next") << "noise.mp3"
                                                << "next" << 0;
        QTest::newRow("half a MIDI file, next") << "half.mid"
                                                << "next" << 0;
        QTest::newRow("noise named .mp3, chosen, box read a while") << "noise.mp3"
                                                                    << "chosen" << 1000;
    }
    void unplayableFile_oneBoxAndTheMusicStops()
    {
        QFETCH(QString, file);
        QFETCH(QString, reached);
        QFETCH(int, readingMs);
        file = m_dir.filePath(file);
        QList<gui::MessageBoxRequest> boxes;
        auto previous = gui::SetMessageBoxPresenter([&](const gui::MessageBoxRequest &request) {
            boxes << request;
            // A box shown for real runs the event loop while it is read.
            if (readingMs > 0)
                soundcheck::run(readingMs);
            return gui::DefaultAnswer(request.style);
        });
        QListWidget list;
        if (reached != QLatin1String("first"))
            list.addItem(m_a);
        list.addItems({file, m_b});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = false;
        PlayLog log(music);
        music.CheckMusic();
        if (reached == QLatin1String("chosen")) {
            // As a double-click on the entry does.
            music.PlayPosition = 1;
            music.Play(file);
        }
        QVERIFY(soundcheck::runUntil([&] { return !boxes.isEmpty(); }, 5000));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Invalid file format"));
        QCOMPARE(boxes[0].style, int(gui::MB_ICONINFORMATION));
        QCOMPARE(boxes[0].prompt,
                 "The current music file \"" + file
                     + "\" seems to be incompatible with this player. The player will now stop to allow you to remove "
                       "the file from your play list.");
        const QStringList played = reached == QLatin1String("first") ? QStringList() : QStringList {m_a};
        QCOMPARE(log.files, played);
        // Nothing is left that could start the next entry or report on the file again.
        QVERIFY(music.Timer1());
        QCOMPARE(music.Timer1()->Interval(), 0);
        QCOMPARE(media::mciSendString("status \"" + m_b + "\" mode", nullptr, 0), media::MCIERR_INVALID_DEVICE_NAME);
        soundcheck::run(1200); // longer than a progress report's second and the tracks' length
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(log.files, played);
        gui::SetMessageBoxPresenter(std::move(previous));
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void longListsPlayPastTheMiddle()
    {
        // 65,536 entries: random picks reach the second half, and ordered play goes on past 32,767.
        QListWidget list;
        list.addItems(QStringList(65536, QString()));
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = true;
        bool secondHalf = false;
        for (int i = 0; i < 200 && !secondHalf; ++i) {
            nextMillisecond();
            music.CheckMusic();
            QVERIFY(music.PlayPosition >= 0 && music.PlayPosition < 65536);
            secondHalf = music.PlayPosition >= 32768;
        }
        QVERIFY(secondHalf);
        music.RandomSwitch = false;
        music.PlayPosition = 32767;
        music.CheckMusic();
        QCOMPARE(music.PlayPosition, qint32(32768));
        music.CheckMusic();
        QCOMPARE(music.PlayPosition, qint32(32769));
        music.ReleaseEngine();
    }

    void randomPlayChainsTracks()
    {
        QListWidget list;
        list.addItems({m_a, m_b});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = true;
        PlayLog log(music);
        music.CheckMusic();
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 3; }, 6000));
        for (const QString &file : log.files)
            QVERIFY(file == m_a || file == m_b);
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void pausingDoesNotHoldTheTrackTimer()
    {
        QListWidget list;
        list.addItems({m_a, m_b});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = false;
        PlayLog log(music);
        music.CheckMusic();
        QCOMPARE(log.files, QStringList {m_a});
        soundcheck::run(100);
        music.PauseMP3();
        QCOMPARE(music.MP3()->State, qint32(launcher::MP3Class::Paused));
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 2; }, 3000));
        QCOMPARE(log.files[1], m_b);
        // Started when the paused track's time ran out, not later.
        QVERIFY2(log.times[1] - log.times[0] < 900, qPrintable(QString::number(log.times[1] - log.times[0])));
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void emptyEntryStopsAndTheTimerMovesOn()
    {
        QListWidget list;
        list.addItems({m_a, "", m_b});
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        music.MusicSwitch = true;
        music.RandomSwitch = false;
        PlayLog log(music);
        music.CheckMusic();
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 2; }, 5000));
        QCOMPARE(log.files.mid(0, 2), (QStringList {m_a, m_b}));
        // The empty entry's turn was a stop; the first track's timer ran once more before b.
        QVERIFY(log.times[1] - log.times[0] >= 700);
        QVERIFY(log.stops >= 2);
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void emptyListOrMusicOffPlaysNothing()
    {
        BoxRecorder boxes;
        QListWidget list;
        MusicControl music(&list, nullptr);
        music.CreateEngine();
        PlayLog log(music);
        music.MusicSwitch = true;
        music.CheckMusic();
        list.addItem(m_a);
        music.MusicSwitch = false;
        music.CheckMusic();
        soundcheck::run(200);
        QVERIFY(log.files.isEmpty());
        QVERIFY(boxes.isEmpty());
        // Switched off while playing: the track and its timer stop.
        music.MusicSwitch = true;
        music.CheckMusic();
        QCOMPARE(log.files.size(), 1);
        music.MusicSwitch = false;
        music.CheckMusic();
        QVERIFY(!music.Timer1()->Enabled());
        QCOMPARE(music.MP3()->State, qint32(launcher::MP3Class::Stopped));
        music.ReleaseEngine();
    }

    void dhm_data()
    {
        QTest::addColumn<qint32>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("seconds");
        QTest::newRow("0") << 0 << "00:00" << 0;
        QTest::newRow("65 000") << 65000 << "01:05" << 65;
        QTest::newRow("3 725 000") << 3725000 << "62:05" << 3725;
        QTest::newRow("500 halves to 0") << 500 << "00:00" << 0;
        QTest::newRow("1 500 halves to 2") << 1500 << "00:02" << 2;
        QTest::newRow("2 500 halves to 2") << 2500 << "00:02" << 2;
        QTest::newRow("59 600") << 59600 << "01:00" << 60;
        QTest::newRow("-1") << -1 << "00:00" << 0;
        QTest::newRow("-61 000") << -61000 << "-02:59" << -61;
    }
    void dhm()
    {
        QFETCH(qint32, milliseconds);
        QFETCH(QString, text);
        QFETCH(qint32, seconds);
        QCOMPARE(MusicControl::Dhm(milliseconds), text);
        QCOMPARE(milliseconds, seconds);
    }

    void playerWindowFollowsTheEngine()
    {
        BoxRecorder boxes;
        const QString longA = track("long-a.wav", 3.0), longB = track("long-b.wav", 3.0);
        QListWidget list;
        list.addItems({longA, longB});
        QWidget hub;
        MusicControl music(&list, &hub);
        music.CreateEngine();
        music.ShowPlayer();
        launcher::frmQelPlayer *player = music.Player();
        QVERIFY(player);
        QVERIFY(music.PlayerOpen());
        QCOMPARE(player->windowTitle(), QString("Qel Player"));
        QCOMPARE(player->Entries(), (QStringList {longA, longB}));
        const auto enabled = [player] {
            QList<bool> states;
            for (QPushButton *button : player->cmdButton)
                states << button->isEnabled();
            return states;
        };
        // A new engine reads as started: Play off, Pause and Stop on.
        QCOMPARE(enabled(), (QList<bool> {true, true, true, true, false, true, false, true}));
        player->lstPlayer->setCurrentRow(1);
        player->cmdButton_Click(4);
        QCOMPARE(music.MP3()->MP3File, longB);
        QCOMPARE(music.PlayPosition, qint32(0));
        player->cmdButton_Click(5);
        QCOMPARE(enabled(), (QList<bool> {true, true, true, true, false, false, true, true}));
        player->cmdButton_Click(6);
        QCOMPARE(enabled(), (QList<bool> {true, true, true, true, false, true, false, true}));
        // The progress report shows the path without quotes.
        QVERIFY(soundcheck::runUntil([&] { return player->lblPlaying->text() == longB; }, 3000));
        player->cmdButton_Click(7);
        QCOMPARE(enabled(), (QList<bool> {true, true, true, true, true, false, false, false}));
        // Double-click with nothing selected: position -1 and the music stops.
        player->lstPlayer->clearSelection();
        player->lstPlayer_DblClick();
        QCOMPARE(music.PlayPosition, qint32(-1));
        // Delete removes the selected entry; Clear empties; closing hands the list back.
        player->lstPlayer->setCurrentRow(0);
        player->lstPlayer_KeyDown(46);
        QCOMPARE(player->Entries(), QStringList {longB});
        player->lstPlayer_OLEDragDrop({"/x/dropped.mid", m_dir.path()});
        QCOMPARE(player->Entries(), (QStringList {longB, "/x/dropped.mid", m_dir.path()}));
        player->Unload();
        QVERIFY(!music.PlayerOpen());
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.item(2)->text(), m_dir.path());
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.titles().join(',')));
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void doubleClickPlaysTheEntryTwiceThenTheNext_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("played");
        QTest::newRow("first") << 0 << "aab";
        QTest::newRow("middle") << 1 << "bbc";
        QTest::newRow("last, then round to the first") << 2 << "cca";
    }
    void doubleClickPlaysTheEntryTwiceThenTheNext()
    {
        // The double-click makes its entry the one ordered play takes next, so the track's end
        // plays it once more before moving on.
        QFETCH(int, row);
        QFETCH(QString, played);
        BoxRecorder boxes;
        QListWidget list;
        list.addItems(windowTracks("abc"));
        QWidget hub;
        MusicControl music(&list, &hub);
        music.CreateEngine();
        music.RandomSwitch = false;
        music.ShowPlayer();
        launcher::PlayerList *entries = music.Player()->lstPlayer;
        QVERIFY(QTest::qWaitForWindowExposed(music.Player()));
        PlayLog log(music);
        QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {},
                           entries->visualItemRect(entries->item(row)).center());
        QCOMPARE(log.files, windowTracks(played.left(1)));
        QVERIFY(soundcheck::runUntil([&] { return log.files.size() >= 3; }, 8000));
        QCOMPARE(log.files.mid(0, 3), windowTracks(played));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.titles().join(',')));
        music.UnloadPlayer();
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void switchingMusicOnSavesTheOpenWindowsListFirst_data()
    {
        // Edits of the window's list, started from the hub's list "ab": "Delete" takes the first
        // entry out with the Delete key, "Clear" is the Clear button, a letter is that file dropped.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("saved");
        QTest::newRow("deleted and dropped") << QStringList {"Delete", "c"} << "bc";
        QTest::newRow("cleared and dropped") << QStringList {"Clear", "c", "a"} << "ca";
        QTest::newRow("cleared") << QStringList {"Clear"} << "";
    }
    void switchingMusicOnSavesTheOpenWindowsListFirst()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, saved);
        const QStringList savedTracks = windowTracks(saved);
        BoxRecorder boxes;
        const QString path = m_dir.filePath("switched.txt");
        QVERIFY(launcher::PlayListFile::Write(path, windowTracks("ab")));
        QListWidget list;
        QWidget hub;
        MusicControl music(&list, &hub);
        music.PlayListPath = path;
        music.CreateEngine();
        music.OpenPlayList();
        music.RandomSwitch = false;
        music.ShowPlayer();
        launcher::frmQelPlayer *player = music.Player();
        for (const QString &edit : edits) {
            if (edit == "Delete") {
                player->lstPlayer->setCurrentRow(0);
                QTest::keyClick(player->lstPlayer, Qt::Key_Delete);
            } else if (edit == "Clear") {
                player->cmdButton[3]->click();
            } else {
                player->lstPlayer_OLEDragDrop(windowTracks(edit));
            }
        }
        QCOMPARE(player->Entries(), savedTracks);
        QCOMPARE(launcher::PlayListFile::Read(path), windowTracks("ab"));

        // What the file holds when the first track starts.
        QStringList fileAtFirstPlay {"<no play>"};
        PlayLog log(music);
        connect(music.MP3(), &launcher::MP3Class::Play, music.MP3(), [&] {
            if (log.files.size() == 1)
                fileAtFirstPlay = launcher::PlayListFile::Read(path);
        });
        music.MusicSwitch = true;
        music.CheckMusic();
        QCOMPARE(launcher::PlayListFile::Read(path), savedTracks);
        QCOMPARE(music.EntryCount(), savedTracks.size());
        if (saved.isEmpty()) {
            QVERIFY(log.files.isEmpty());
        } else {
            QCOMPARE(log.files, savedTracks.mid(0, 1));
            QCOMPARE(fileAtFirstPlay, savedTracks);
        }
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.titles().join(',')));
        music.UnloadPlayer();
        music.ReleaseEngine();
        music.ReleaseTrackTimer();
    }

    void doPercDividesByTheDuration()
    {
        QListWidget list;
        MusicControl music(&list, nullptr);
        launcher::frmQelPlayer player(music, nullptr);
        player.DoPerc("\"/m/a.mp3\"", 30, 60, "00:30 of 01:00");
        QCOMPARE(player.lblPlaying->text(), QString("/m/a.mp3"));
        QCOMPARE(player.picProgress->toolTip(), QString("00:30 of 01:00"));
        QVERIFY_THROWS_EXCEPTION(basic::RuntimeError, player.DoPerc("\"x\"", 0, 0, "00:00 of 00:00"));
    }
};

QTEST_MAIN(TestMusicControl)
#include "tst_musiccontrol.moc"

// The music engine: the command strings of each operation in their order, its events, the progress
// report once a second, and the "Invalid file format" box for files it cannot measure. Devices play
// silently here (no sound server).
#include "launcher/music/MP3Class.h"

#include "common/basic/RuntimeError.h"
#include "common/media/Mci.h"
#include "tests/common/media/MciRecorder.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/support/BoxRecorder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using launcher::MP3Class;

namespace {

// Wraps the path in double quotes, which is how the engine names the device in its commands; for
// example track.wav in the test folder becomes "…/track.wav" with the quotes included, so every
// expected command is built from this.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The five commands of one progress report.
QStringList infoCommands(const QString &device)
{
    // Info's command order: the length is read in "ms" and the format set back to "frames", then
    // "milliseconds" is set for the position; the tests compare the whole list, so the order
    // matters as much as the text.
    return {"set " + device + " time format ms", "status " + device + " length",
            "set " + device + " time format frames", "set " + device + " time format milliseconds",
            "status " + device + " position"};
}

// The device passed in already carries its quotes, so the box shows the path in quotes; tests
// compare the prompt with this string exactly.
QString incompatibleText(const QString &device)
{
    return "The current music file " + device
           + " seems to be incompatible with this player. The player will now stop to allow you to remove the file "
             "from your play list.";
}

// The engine's events as its listener sees them, in order.
class EventLog : public QObject
{
public:
    // Connects to each of the engine's five signals and records only the name of the event;
    // TrackInfo's three arguments arrive by reference and are copied into the fields below.
    explicit EventLog(MP3Class &engine)
    {
        connect(&engine, &MP3Class::TrackInfo, this, [this](QString &filename, qint32 &position, qint32 &duration) {
            events << QStringLiteral("TrackInfo");
            lastFile = filename;
            lastPosition = position;
            lastDuration = duration;
        });
        connect(&engine, &MP3Class::Pause, this, [this] { events << QStringLiteral("Pause"); });
        connect(&engine, &MP3Class::Play, this, [this] { events << QStringLiteral("Play"); });
        connect(&engine, &MP3Class::ResumePlay, this, [this] { events << QStringLiteral("ResumePlay"); });
        connect(&engine, &MP3Class::StopPlay, this, [this] { events << QStringLiteral("StopPlay"); });
    }

    QStringList events;
    QString lastFile;
    // Starts at -2 so that a check like "position >= 0" fails when no TrackInfo has come at all.
    qint32 lastPosition = -2;
    qint32 lastDuration = -2;
};

} // namespace

class tst_MP3Class : public QObject
{
    Q_OBJECT

private:
    // Holds every file made in initTestCase; the directory and its files go with the test object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A 440 Hz tone written in initTestCase; m_device is its quoted name, the form the engine's
    // commands use.
    QString m_track; // 3 s
    QString m_device;

private slots:
    void initTestCase()
    {
        NullSink::PointAtNoServer();
        QVERIFY(m_dir.isValid());
        m_track = path("track.wav");
        m_device = quoted(m_track);
        QVERIFY(mediatest::writeFile(m_track, mediatest::wavTone(3.0, 440)));
        QVERIFY(mediatest::writeFile(path("other.wav"), mediatest::wavTone(2.0, 220)));
        QVERIFY(mediatest::writeFile(path("notes.txt"), "Tracks to find\n"));
        QByteArray noise(16 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same noise on each run; noise.size() / 4 words of 32 bits cover
        // all 16 KiB.
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(mediatest::writeFile(path("noise.mp3"), noise));
        QVERIFY(mediatest::writeFile(path("words.mp3"), "Tracks to find\n"));
        const QByteArray song = mediatest::midi::song(8, 480, 500000);
        QVERIFY(mediatest::writeFile(path("half.mid"), song.left(song.size() / 2)));
        // The explicit length 11 is needed because the literal holds NUL bytes, which would
        // otherwise end the byte array at the first one.
        QVERIFY(mediatest::writeFile(path("broken.mid"),
                                     mediatest::midi::header(0, 1, 480) + QByteArray("MTrk\0\0\0\x64\0\x90\x40", 11)));
    }

    // Closing every device after each test keeps a device left open (as in
    // releasingTheEngine_leavesTheDeviceOpen) from changing the next test's results.
    void cleanup() { media::CloseAllMciDevices(); }

    void newEngine_readsStateZero()
    {
        MP3Class engine;
        QCOMPARE(engine.State, MP3Class::Started);
        QCOMPARE(engine.MP3File, QString());
    }

    // The recorder is made before the engine, so this sees the first "close " with an empty name:
    // a new engine closes its previous name, which is still empty, before it opens the file.
    void firstPlay_closesAnEmptyName_opensPlaysAndReportsOnce()
    {
        MciRecorder mci;
        BoxRecorder boxes;
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        QCOMPARE(mci.commands(),
                 QStringList({"close ", "open " + m_device, "play " + m_device}) + infoCommands(m_device));
        QVERIFY(mci.results().at(0) != 0); // the empty close fails, unheeded
        QCOMPARE(mci.results().at(1), 0u);
        QCOMPARE(log.events, QStringList({"TrackInfo", "Play"}));
        QCOMPARE(log.lastFile, m_device);
        QCOMPARE(log.lastDuration, 3000);
        QVERIFY(log.lastPosition >= 0 && log.lastPosition < 200);
        QCOMPARE(engine.State, MP3Class::Started);
        QVERIFY(boxes.isEmpty());
    }

    // In the state column, 0 is Started (a new engine reads it), 1 Paused and 3 Stopped, as the
    // other tests check by name.
    void operation_sendsItsCommands_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("commands"); // %1: the device
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("state");
        // The pause command is "Stop" with a capital S, and it is compared exactly.
        QTest::newRow("MP3Pause") << "pause" << QStringList {"Stop %1"} << QStringList {"Pause"} << 1;
        QTest::newRow("MP3Resume") << "resume" << QStringList {"play %1"} << QStringList {"ResumePlay"} << 2;
        QTest::newRow("MP3Stop") << "stop" << QStringList {"close %1"} << QStringList {"StopPlay"} << 3;
        // Reading the duration raises no event and leaves State at 0; it ends by setting the time
        // format back to frames.
        QTest::newRow("MP3DurationInMs") << "duration"
                                         << QStringList {"set %1 time format ms", "status %1 length",
                                                         "set %1 time format frames"}
                                         << QStringList() << 0;
        QTest::newRow("MP3PositionInMS") << "position"
                                         << QStringList {"set %1 time format milliseconds", "status %1 position"}
                                         << QStringList() << 0;
        QTest::newRow("Info") << "info" << infoCommands("%1") << QStringList {"TrackInfo"} << 0;
    }

    void operation_sendsItsCommands()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, commands);
        MP3Class engine;
        engine.MP3File = m_track;
        engine.MP3Play();
        // The recorder and the log are made after MP3Play, so only the commands and events of the
        // one operation under test are compared.
        MciRecorder mci;
        EventLog log(engine);
        if (operation == "pause")
            engine.MP3Pause();
        else if (operation == "resume")
            engine.MP3Resume();
        else if (operation == "stop")
            engine.MP3Stop();
        else if (operation == "duration")
            QCOMPARE(engine.MP3DurationInMs(), 3000);
        else if (operation == "position")
            QVERIFY(engine.MP3PositionInMS() >= 0);
        else
            engine.Info();
        for (QString &command : commands)
            command = command.arg(m_device);
        QCOMPARE(mci.commands(), commands);
        QTEST(log.events, "events");
        QTEST(int(engine.State), "state");
    }

    // A report comes about a second after play, so with a 1500 ms limit exactly one TrackInfo
    // arrives; its position must fall between 800 and 1300 ms, which leaves room for timer jitter.
    void timerTick_reportsOnceASecondWithTheFiveCommands()
    {
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        MciRecorder mci;
        log.events.clear();
        QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 1, 1500);
        QCOMPARE(log.events, QStringList {"TrackInfo"});
        QCOMPARE(mci.commands(), infoCommands(m_device));
        QCOMPARE(log.lastFile, m_device);
        QCOMPARE(log.lastDuration, 3000);
        QVERIFY2(log.lastPosition >= 800 && log.lastPosition <= 1300, qPrintable(QString::number(log.lastPosition)));
        engine.MP3Stop();
    }

    // While paused, no report comes in 1300 ms and the position stays where it was held; after
    // resume, ResumePlay comes first, then a tick whose position has moved on by at least 700 ms.
    void pause_holdsTheReports_resume_bringsThemBack()
    {
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        engine.MP3Pause();
        const qint32 held = engine.MP3PositionInMS();
        log.events.clear();
        QTest::qWait(1300);
        QCOMPARE(log.events, QStringList());
        QCOMPARE(engine.MP3PositionInMS(), held);
        engine.MP3Resume();
        QTRY_COMPARE_WITH_TIMEOUT(log.events, QStringList({"ResumePlay", "TrackInfo"}), 1500);
        QVERIFY(log.lastPosition >= held + 700);
        engine.MP3Stop();
    }

    void stop_closesTheDevice_andEndsTheReports()
    {
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        engine.MP3Stop();
        // A closed device no longer answers by its name, so this status command fails with
        // MCIERR_INVALID_DEVICE_NAME.
        QCOMPARE(media::mciSendString("status " + m_device + " mode", nullptr, 0), media::MCIERR_INVALID_DEVICE_NAME);
        log.events.clear();
        QTest::qWait(1300);
        QCOMPARE(log.events, QStringList());
        QCOMPARE(engine.State, MP3Class::Stopped);
    }

    // Playing the same name again closes that device first, and all three commands succeed with
    // result 0.
    void playAgain_closesAndReopensTheSameName()
    {
        MP3Class engine;
        engine.MP3File = m_track;
        engine.MP3Play();
        MciRecorder mci;
        engine.MP3Play();
        QCOMPARE(mci.commands().mid(0, 3), QStringList({"close " + m_device, "open " + m_device, "play " + m_device}));
        QCOMPARE(mci.results().mid(0, 3), QList<media::MCIERROR>({0, 0, 0}));
    }

    void playAnother_closesThePrevious()
    {
        MP3Class engine;
        engine.MP3File = m_track;
        engine.MP3Play();
        MciRecorder mci;
        engine.MP3File = path("other.wav");
        engine.MP3Play();
        // Only the first two commands are checked; the 2000 ms duration that follows shows that
        // the second file is the one now open.
        QCOMPARE(mci.commands().mid(0, 2), QStringList({"close " + m_device, "open " + quoted(path("other.wav"))}));
        QCOMPARE(engine.MP3DurationInMs(), 2000);
    }

    // The device name is built from the trimmed path, yet MP3File keeps the blanks exactly as
    // written.
    void blanksAroundThePath_areNotPartOfTheDevice()
    {
        MciRecorder mci;
        MP3Class engine;
        engine.MP3File = "  " + m_track + "  ";
        engine.MP3Play();
        QCOMPARE(mci.commands().at(1), "open " + m_device);
        QCOMPARE(mci.results().at(1), 0u);
        QCOMPARE(engine.MP3File, "  " + m_track + "  ");
    }

    void quoteInThePath_plays()
    {
        const QString file = path("the \"best\" song.wav");
        QVERIFY(mediatest::writeFile(file, mediatest::wavTone(2.0, 220)));
        MciRecorder mci;
        MP3Class engine;
        engine.MP3File = file;
        engine.MP3Play();
        QCOMPARE(mci.results().at(1), 0u);
        QCOMPARE(engine.MP3DurationInMs(), 2000);
        QCOMPARE(engine.State, qint32(MP3Class::Started));
    }

    // Without any open, pause still sends "Stop" for the name, raises Pause and sets State to
    // Paused.
    void pauseWithNothingPlaying_stillSendsStop()
    {
        MciRecorder mci;
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Pause();
        QCOMPARE(mci.commands(), QStringList {"Stop " + m_device});
        QCOMPARE(log.events, QStringList {"Pause"});
        QCOMPARE(engine.State, MP3Class::Paused);
    }

    // A file that does not open as music answers no length: the box names it in its quotes, the
    // device is closed, StopPlay is raised, and nothing more follows (no progress timer, no Play).
    void incompatibleFile_isStoppedAndNamedInABox_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing file") << path("gone.mp3");
        QTest::newRow("text file") << path("notes.txt");
        QTest::newRow("empty entry") << QString();
        QTest::newRow("noise named .mp3") << path("noise.mp3");
        QTest::newRow("text named .mp3") << path("words.mp3");
        QTest::newRow("half a MIDI file") << path("half.mid");
        QTest::newRow("MIDI file with a broken chunk") << path("broken.mid");
    }

    // The open fails with a real error other than MCIERR_INTERNAL; the play and the five report
    // commands are still sent, and the report's missing length leads to the closing "close". State
    // reads Started afterwards, while StopPlay is the only event; waiting 1300 ms shows that no
    // timer was left to raise a second box.
    void incompatibleFile_isStoppedAndNamedInABox()
    {
        QFETCH(QString, file);
        const QString device = quoted(file);
        MciRecorder mci;
        BoxRecorder boxes;
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = file;
        engine.MP3Play();
        QCOMPARE(mci.commands(), QStringList({"close ", "open " + device, "play " + device}) + infoCommands(device)
                                     + QStringList {"close " + device});
        QVERIFY(mci.results().at(1) != 0 && mci.results().at(1) != media::MCIERR_INTERNAL);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].prompt, incompatibleText(device));
        QCOMPARE(boxes[0].style, int(gui::MB_ICONINFORMATION));
        QCOMPARE(boxes[0].title, QStringLiteral("Invalid file format"));
        QCOMPARE(log.events, QStringList {"StopPlay"});
        QCOMPARE(engine.State, MP3Class::Started);
        QTest::qWait(1300);
        QCOMPARE(boxes.size(), 1);
    }

    // A damaged file after a playing one: the box comes once, from the play, and the earlier
    // progress timer went with the stop before it.
    void damagedFileAfterAPlayingOne_oneBox()
    {
        BoxRecorder boxes;
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        log.events.clear();
        engine.MP3File = path("noise.mp3");
        engine.MP3Play();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].prompt, incompatibleText(quoted(path("noise.mp3"))));
        QCOMPARE(log.events, QStringList {"StopPlay"});
        QTest::qWait(1200);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(log.events, QStringList {"StopPlay"});
    }

    // The report that finds the file gone stops it from inside the progress timer's own tick.
    void fileGoneDuringPlay_stopsFromTheTick()
    {
        BoxRecorder boxes;
        MP3Class engine;
        EventLog log(engine);
        engine.MP3File = m_track;
        engine.MP3Play();
        media::mciSendString("close " + m_device, nullptr, 0);
        log.events.clear();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 1500);
        QCOMPARE(boxes[0].prompt, incompatibleText(m_device));
        QCOMPARE(log.events, QStringList {"StopPlay"});
        QCOMPARE(engine.State, MP3Class::Stopped);
        QTest::qWait(1200);
        QCOMPARE(boxes.size(), 1);
    }

    // An exception thrown by the TrackInfo listener is caught inside Info and shown as a stop box;
    // the prompt is "Err - " followed by the error's number and its text, with no space between
    // them.
    void listenerError_isReportedAsErrorInInfo()
    {
        BoxRecorder boxes;
        MP3Class engine;
        connect(&engine, &MP3Class::TrackInfo, this, [](QString &, qint32 &, qint32 &) {
            throw basic::RuntimeError(basic::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call"));
        });
        engine.MP3File = m_track;
        engine.MP3Play();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].prompt, QStringLiteral("Err - 5Invalid procedure call"));
        QCOMPARE(boxes[0].style, int(gui::MB_ICONSTOP));
        QCOMPARE(boxes[0].title, QStringLiteral("Error in Info()"));
        engine.MP3Stop();
    }

    // Destroying the engine sends no close: the device still answers status with 0 afterwards, and
    // cleanup closes it.
    void releasingTheEngine_leavesTheDeviceOpen()
    {
        {
            MP3Class engine;
            engine.MP3File = m_track;
            engine.MP3Play();
        }
        QCOMPARE(media::mciSendString("status " + m_device + " mode", nullptr, 0), 0u);
    }
};

QTEST_GUILESS_MAIN(tst_MP3Class)
#include "tst_mp3class.moc"

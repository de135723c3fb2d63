// Devices playing in real time: with TARVEL_SOUND=nullsink through a PulseAudio null sink of the
// test's own (and what its monitor records is the file's tone), otherwise with no sound server at
// all, where the devices play silently on their clock. Either way the position follows the clock,
// holds while stopped, goes on after play, and the end comes at the length.
#include "common/media/Mci.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace media;

namespace {

// The same quoting as in the command tests: the quoted path is the device name.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Folds result and reply into one string: "error" for any failing command, otherwise the reply,
// which is empty for commands that give none. QCOMPARE with QString() passes on an empty reply
// because QString equality does not tell null from empty.
QString ask(const QString &command)
{
    // Zeroed so the buffer reads as an empty string if nothing is written into it.
    char buffer[64] = {};
    if (mciSendString(command, buffer, sizeof buffer) != 0)
        return QStringLiteral("error");
    return QString::fromLocal8Bit(buffer);
}

int position(const QString &device)
{
    // A failed status reads as 0, since "error" is no number.
    return ask("status " + device + " position").toInt();
}

} // namespace

// Tests run in declaration order, which matters for the last one, because it stops the sink.
class tst_MciPlayback : public QObject
{
    Q_OBJECT

private:
    // True only when TARVEL_SOUND is exactly "nullsink"; the tests that record skip when it is
    // false.
    bool m_sound = false;
    // Created only when sound is on, and stopped by serverGone_playsOnSilently.
    std::unique_ptr<NullSink> m_sink;
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        m_sound = qgetenv("TARVEL_SOUND") == "nullsink";
        if (m_sound) {
            m_sink = std::make_unique<NullSink>();
            QString error;
            QVERIFY2(m_sink->start(&error), qPrintable(error));
        } else {
            // Without the sink, the devices have no sound server and play silently on their clock.
            NullSink::PointAtNoServer();
        }
        QVERIFY(m_dir.isValid());
        // Six seconds outlast the play in the clock test, and the 800 ms, the pause and the wait
        // for the end in the last test.
        QVERIFY(mediatest::ffmpegTone(path("tone.mp3"), 6.0, 440, "libmp3lame"));
        QVERIFY(mediatest::ffmpegTone(path("tone.wma"), 4.0, 660, "wmav2"));
        // The sound test expects 440 Hz from this song.
        QVERIFY(mediatest::writeFile(path("song.mid"), mediatest::midi::song(12, 480, 500000, 69, 0)));
        // One second, so end_comesAtTheLength expects a length of 1000.
        QVERIFY(mediatest::writeFile(path("short.wav"), mediatest::wavTone(1.0, 330)));
    }

    void cleanup() { CloseAllMciDevices(); }

    void position_followsTheClock_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("MP3") << "tone.mp3";
        QTest::newRow("MIDI") << "song.mid";
    }

    void position_followsTheClock()
    {
        QFETCH(QString, file);
        const QString device = quoted(path(file));
        QCOMPARE(ask("open " + device), QString());
        QCOMPARE(ask("play " + device), QString());
        QCOMPARE(ask("status " + device + " mode"), QStringLiteral("playing"));
        soundcheck::run(400); // the output's start

        QElapsedTimer clock;
        clock.start();
        // Position is read before and after a 1500 ms run and compared with the clock over the
        // same span; 150 ms either way passes.
        const int first = position(device);
        soundcheck::run(1500);
        const int played = position(device) - first;
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(qAbs(played - elapsed) <= 150,
                 qPrintable(QStringLiteral("%1 ms played in %2 ms").arg(played).arg(elapsed)));

        // "Stop" holds the position.
        QCOMPARE(ask("Stop " + device), QString());
        const int held = position(device);
        QCOMPARE(ask("status " + device + " mode"), QStringLiteral("stopped"));
        soundcheck::run(800);
        // The position after 800 ms stopped must equal exactly the one read just after Stop.
        QCOMPARE(position(device), held);

        // "play" goes on from there.
        QCOMPARE(ask("play " + device), QString());
        soundcheck::run(1000);
        const int resumed = position(device) - held;
        // 1000 ms of play may show anywhere from 700 to 1200 ms of progress.
        QVERIFY2(resumed >= 700 && resumed <= 1200, qPrintable(QString::number(resumed)));

        QCOMPARE(ask("close " + device), QString());
        // After close the name is unknown, so ask returns "error".
        QCOMPARE(ask("status " + device + " position"), QStringLiteral("error"));
    }

    void end_comesAtTheLength()
    {
        const QString device = quoted(path("short.wav"));
        QCOMPARE(ask("open " + device), QString());
        QCOMPARE(ask("status " + device + " length"), QStringLiteral("1000"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ask("play " + device), QString());
        QVERIFY(
            soundcheck::runUntil([&] { return ask("status " + device + " mode") == QLatin1String("stopped"); }, 3000));
        // The mode must not turn "stopped" before 700 ms of a 1000 ms file.
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
        // What the output still holds plays out; then the position is the length.
        QVERIFY(soundcheck::runUntil([&] { return qAbs(position(device) - 1000) <= 50; }, 2000));
        // 300 ms more shows that the position stays at the length rather than moving past it.
        soundcheck::run(300);
        QVERIFY(qAbs(position(device) - 1000) <= 50);
    }

    void sound_isTheFilesTone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<double>("loudness"); // at least, as root mean square of 16-bit samples
        QTest::newRow("MP3") << "tone.mp3" << 440 << 1000.0;
        QTest::newRow("WMA") << "tone.wma" << 660 << 1000.0;
        // The MIDI piano is held to a lower loudness bound than the encoded tones.
        QTest::newRow("MIDI, A4 on the piano") << "song.mid" << 440 << 100.0;
    }

    void sound_isTheFilesTone()
    {
        if (!m_sound)
            QSKIP("no sound server: nothing to record");
        QFETCH(QString, file);
        QFETCH(int, frequency);
        QFETCH(double, loudness);
        const int rate = 44100;
        // Records the sink's monitor at 44100 Hz from before the play starts.
        soundcheck::Recording recording(m_sink->address(), QString::fromLatin1(NullSink::Monitor), rate);
        QVERIFY(recording.started());
        const QString device = quoted(path(file));
        QCOMPARE(ask("open " + device), QString());
        QCOMPARE(ask("play " + device), QString());
        soundcheck::run(700);
        // The first 700 ms are discarded, covering the output's start.
        recording.take(); // the start, with whatever silence came before
        soundcheck::run(1200);
        const QByteArray playing = recording.take();
        // Reading rate * 2 as bytes a second of 16-bit samples, 88200 * 8 / 10 = 70560 bytes asks
        // for at least 0.8 s out of the 1.2 s run.
        QVERIFY2(playing.size() >= rate * 2 * 8 / 10, qPrintable(QString::number(playing.size())));
        const double heardLoudness = soundcheck::rms(playing);
        QVERIFY2(heardLoudness >= loudness, qPrintable(QString::number(heardLoudness)));
        const int heard = soundcheck::dominantFrequency(playing, rate);
        // The loudest frequency must be within 10 Hz of the file's tone.
        QVERIFY2(qAbs(heard - frequency) <= 10, qPrintable(QStringLiteral("heard %1 Hz").arg(heard)));

        // Stopped, the device is silent.
        QCOMPARE(ask("Stop " + device), QString());
        // The first 300 ms after Stop are dropped for sound still on its way; the next 700 ms must
        // stay below an RMS of 20.
        soundcheck::run(300);
        recording.take();
        soundcheck::run(700);
        const double quiet = soundcheck::rms(recording.take());
        QVERIFY2(quiet < 20, qPrintable(QString::number(quiet)));
    }

    // A device played while the window thread is busy, and closed when its length has passed since
    // "play" (as the launcher's track timer does), is heard whole; the next one, opened and played at
    // once, follows without a gap.
    void closedAtItsLength_heardWhole_theNextAtOnce()
    {
        if (!m_sound)
            QSKIP("no sound server: nothing to record");
        const int rate = 44100;
        QVERIFY(mediatest::writeFile(path("first.wav"), mediatest::wavTone(1.5, 440)));
        QVERIFY(mediatest::writeFile(path("second.wav"), mediatest::wavTone(1.5, 880)));
        soundcheck::Recording recording(m_sink->address(), QString::fromLatin1(NullSink::Monitor), rate);
        QVERIFY(recording.started());
        // The 300 ms before either play are kept as the lead-in of the recording.
        soundcheck::run(300);
        QByteArray sound = recording.take();

        for (const QString name : {"first.wav", "second.wav"}) {
            const QString device = quoted(path(name));
            QCOMPARE(ask("open " + device), QString());
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(ask("play " + device), QString());
            // Sleeps only for the first file, blocking this thread as a busy window thread would.
            if (name == QLatin1String("first.wav"))
                QThread::msleep(400); // the window thread busy elsewhere
            // Waits for what remains of 1500 ms since play, about 1100 ms after the 400 ms sleep,
            // and never a negative time.
            soundcheck::run(int(std::max<qint64>(0, 1500 - clock.elapsed())));
            QCOMPARE(ask("close " + device), QString());
        }
        // Records until there are at least two runs and the last one has tone 0 for 500 ms or
        // more, for at most 5 s.
        QVERIFY(soundcheck::runUntil(
            [&] {
                sound += recording.take();
                const QList<soundcheck::ToneRun> runs = soundcheck::toneRuns(sound, rate, {440, 880});
                return runs.size() > 1 && runs.last().tone == 0 && runs.last().milliseconds >= 500;
            },
            5000));

        const QList<soundcheck::ToneRun> runs = soundcheck::toneRuns(sound, rate, {440, 880});
        QStringList told;
        for (const soundcheck::ToneRun &run : runs)
            told << QStringLiteral("%1 Hz %2 ms").arg(run.tone).arg(run.milliseconds);
        qInfo().noquote() << "heard:" << told.join(QStringLiteral(", "));
        // Each file must be heard for 1500 ± 60 ms, and the second must follow the first within
        // 150 ms.
        const QList<soundcheck::HeardTrack> tracks = soundcheck::heardTracks(runs, {440, 880});
        QCOMPARE(tracks.size(), 2);
        QVERIFY2(qAbs(tracks[0].milliseconds - 1500) <= 60, qPrintable(told.join(", ")));
        QVERIFY2(qAbs(tracks[1].milliseconds - 1500) <= 60, qPrintable(told.join(", ")));
        QVERIFY2(tracks[1].gapBefore <= 150, qPrintable(told.join(", ")));
    }

    // Last: the sound server goes away while a device plays; it plays on silently on its clock.
    void serverGone_playsOnSilently()
    {
        if (!m_sound)
            QSKIP("no sound server to lose");
        const QString device = quoted(path("tone.mp3"));
        QCOMPARE(ask("open " + device), QString());
        QCOMPARE(ask("play " + device), QString());
        soundcheck::run(800);
        // Stopped 800 ms into the 6 s file; the position is read from 500 ms later on.
        m_sink->stop();
        soundcheck::run(500);
        QElapsedTimer clock;
        clock.start();
        const int first = position(device);
        soundcheck::run(1000);
        const int played = position(device) - first;
        // Even without a server, the position follows the clock within 150 ms.
        QVERIFY2(qAbs(played - clock.elapsed()) <= 150, qPrintable(QString::number(played)));
        QCOMPARE(ask("status " + device + " mode"), QStringLiteral("playing"));
        // The end still comes within 6 s, and the position then equals the length.
        QVERIFY(
            soundcheck::runUntil([&] { return ask("status " + device + " mode") == QLatin1String("stopped"); }, 6000));
        QCOMPARE(ask("status " + device + " position"), ask("status " + device + " length"));
    }
};

// Runs the tests under a QCoreApplication, giving soundcheck's waits an event loop without a GUI.
QTEST_GUILESS_MAIN(tst_MciPlayback)
#include "tst_mci_playback.moc"

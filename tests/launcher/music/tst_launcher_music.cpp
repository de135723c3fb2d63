// The real launcher with "Music" on, as heard on the monitor of a null sink that the test starts for
// itself: a play list of two tones plays the first to its end and then the second; a damaged file
// first in the list is named in one box and the music stops there; a 2 GB file of zeros first in the
// list neither holds the launcher's window back nor fills its memory.
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"
#include "tests/launcher/music/TwoTonePlayList.h"

#include "tests/support/DesktopInput.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The longest silence allowed between one track's last sound and the next one's first.
constexpr int GapLimitMs = 150;

// The most the process has held in memory so far (its peak resident set), in bytes.
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

class tst_LauncherMusic : public QObject
{
    Q_OBJECT

    NullSink m_sink;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_sink.start(&error), qPrintable(error));
    }

    void musicOn_playsTheListInOrder()
    {
        const QString list = setUpTwoTonePlayList(2.5);
        QVERIFY(!list.isEmpty());

        const int rate = 44100;
        soundcheck::Recording recording(m_sink.address(), QString::fromLatin1(NullSink::Monitor), rate);
        QVERIFY(recording.started());

        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", QDir::current().filePath("boxes.jsonl"));
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());

        // The dominant tone of each loud quarter second, in order, with repeats folded. A quarter
        // second torn by an underrun of a busy machine has no clear tone: it is counted apart.
        QList<int> heard;
        QList<int> unclear;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 40000 && !(heard.size() >= 2 && heard.last() == 880)) {
            soundcheck::run(250);
            const QByteArray chunk = recording.take();
            if (chunk.size() < rate / 8 || soundcheck::rms(chunk) < 1000)
                continue;
            const int frequency = soundcheck::dominantFrequency(chunk, rate, 300, 1000, 4);
            const int tone = qAbs(frequency - 440) <= 20 ? 440 : qAbs(frequency - 880) <= 20 ? 880 : 0;
            if (tone == 0)
                unclear << frequency;
            else if (heard.isEmpty() || heard.last() != tone)
                heard << tone;
        }
        launcher.kill();
        launcher.waitForFinished();
        const auto named = [](const QList<int> &tones) {
            QStringList names;
            for (const int tone : tones)
                names << QString::number(tone);
            return names.join(QLatin1Char(' '));
        };
        QVERIFY2(heard == (QList<int> {440, 880}),
                 qPrintable(QStringLiteral("heard: %1; unclear: %2").arg(named(heard), named(unclear))));
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }

    // Three tracks of 3 s in order (440, 880, 440 Hz), before an empty entry, which stops the music:
    // each is heard whole, and the next follows at once; also while the launcher is starting, busy
    // with its windows.
    void tracksHeardWhole_theNextAtOnce_data()
    {
        QTest::addColumn<bool>("leadIn"); // a silent track first, which covers the launcher's start
        QTest::newRow("from the start") << false;
        QTest::newRow("after a silent track") << true;
    }
    void tracksHeardWhole_theNextAtOnce()
    {
        QFETCH(bool, leadIn);
        RemoveAllSettings();
        const QString list = setUpTwoTonePlayList(3.0);
        QVERIFY(!list.isEmpty());
        const QString low = QDir::current().filePath("low.wav"), high = QDir::current().filePath("high.wav");
        const QString third = QDir::current().filePath("third.wav"), quiet = QDir::current().filePath("quiet.wav");
        QVERIFY(mediatest::writeFile(third, mediatest::wavTone(3.0, 440)));
        QVERIFY(mediatest::writeFile(quiet, mediatest::wavTone(2.0, 0)));
        QVERIFY(mediatest::writeFile(
            list,
            ((leadIn ? quiet + "\r\n" : QString()) + low + "\r\n" + high + "\r\n" + third + "\r\n\r\n").toUtf8()));

        const int rate = 44100;
        soundcheck::Recording recording(m_sink.address(), QString::fromLatin1(NullSink::Monitor), rate);
        QVERIFY(recording.started());
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", QDir::current().filePath("boxes.jsonl"));
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());

        // What was heard, from the first sound until a second of silence after the third track.
        const QList<int> order {440, 880, 440};
        QByteArray sound;
        QList<soundcheck::ToneRun> runs;
        const auto heardAll = [&] {
            sound += recording.take();
            runs = soundcheck::toneRuns(sound, rate, {440, 880});
            while (!runs.isEmpty() && runs.first().tone == 0)
                runs.removeFirst();
            int changes = 0;
            for (qsizetype i = 1; i < runs.size(); ++i)
                changes += runs[i].tone != 0 && runs[i].tone != runs[i - 1].tone ? 1 : 0;
            return changes >= 1 && runs.last().tone == 0 && runs.last().milliseconds >= 1000;
        };
        const bool heard = soundcheck::runUntil(heardAll, 60000);
        launcher.kill();
        launcher.waitForFinished();
        QStringList told;
        for (const soundcheck::ToneRun &run : runs)
            told << QStringLiteral("%1 Hz %2 ms").arg(run.tone).arg(run.milliseconds);
        qInfo().noquote() << "heard:" << told.join(QStringLiteral(", "));
        QVERIFY(heard);
        runs.removeLast(); // the silence after the third track

        const QList<soundcheck::HeardTrack> tracks = soundcheck::heardTracks(runs, order);
        QCOMPARE(tracks.size(), order.size());
        QStringList measured;
        for (const soundcheck::HeardTrack &heardTrack : tracks)
            measured
                << QStringLiteral("%1 ms after a gap of %2 ms").arg(heardTrack.milliseconds).arg(heardTrack.gapBefore);
        qInfo().noquote() << "tracks heard:" << measured.join(QStringLiteral("; "));
        for (const soundcheck::HeardTrack &heardTrack : tracks) {
            QVERIFY2(qAbs(heardTrack.milliseconds - 3000) <= 100, qPrintable(told.join(", ")));
            QVERIFY2(heardTrack.gapBefore <= GapLimitMs, qPrintable(told.join(", ")));
        }
    }

    void damagedFirstEntry_oneBoxAndSilence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + i / 13) & 0xFF);
        const QByteArray song = mediatest::midi::song(8, 480, 500000);
        QTest::newRow("noise named .mp3") << "noise.mp3" << noise;
        QTest::newRow("text named .mp3") << "notes.mp3" << QByteArray("Songs for the long walk home\n");
        QTest::newRow("half a MIDI file") << "half.mid" << song.left(song.size() / 2);
    }
    void damagedFirstEntry_oneBoxAndSilence()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        RemoveAllSettings();
        const QString list = setUpTwoTonePlayList(2.0);
        QVERIFY(!list.isEmpty());
        const QString damaged = QDir::current().filePath(name);
        QVERIFY(mediatest::writeFile(damaged, bytes));
        // The damaged file first, then the two tones.
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray tones = file.readAll();
        file.close();
        QVERIFY(mediatest::writeFile(list, damaged.toUtf8() + "\r\n" + tones));
        const QString boxes = QDir::current().filePath("damaged-boxes.jsonl");
        QFile::remove(boxes);

        const int rate = 44100;
        soundcheck::Recording recording(m_sink.address(), QString::fromLatin1(NullSink::Monitor), rate);
        QVERIFY(recording.started());
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());
        QVERIFY(soundcheck::runUntil([&] { return !readBoxes(boxes).isEmpty(); }, 60000));
        QVERIFY(soundcheck::runUntil([] { return !platform::FindWindow("Launcher Status Bar").isNull(); }, 60000));
        const QList<QJsonObject> shown = readBoxes(boxes);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].value("title").toString(), QStringLiteral("Invalid file format"));
        QCOMPARE(shown[0].value("prompt").toString(),
                 "The current music file \"" + damaged
                     + "\" seems to be incompatible with this player. The player will now stop to allow you to remove "
                       "the file from your play list.");
        // Stopped, as the box says: neither tone is heard for longer than one of them lasts, and no
        // second box comes for the file.
        recording.take();
        double loudest = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            soundcheck::run(250);
            loudest = std::max(loudest, soundcheck::rms(recording.take()));
        }
        launcher.kill();
        launcher.waitForFinished();
        QVERIFY2(loudest < 300, qPrintable(QString::number(loudest)));
        QCOMPARE(readBoxes(boxes).size(), 1);
    }

    void fileOfZerosFirst_windowAtOnceAndMemoryKept()
    {
        RemoveAllSettings();
        const QString list = setUpTwoTonePlayList(2.0);
        QVERIFY(!list.isEmpty());
        // 2 GB that take no room on the disk: a hole of zeros.
        const QString zeros = QDir::current().filePath("zeros.mp3");
        QFile::remove(zeros);
        QVERIFY(mediatest::runTool("truncate", {"-s", "2G", zeros}));
        QVERIFY(mediatest::writeFile(list, zeros.toUtf8() + "\r\n"));
        const QString boxes = QDir::current().filePath("zeros-boxes.jsonl");
        QFile::remove(boxes);

        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());
        const QString pid = QString::number(launcher.processId());
        const bool shown = soundcheck::runUntil(
            [&] {
                return !desktop::searchWindows({"--all", "--onlyvisible", "--pid", pid, "--name", "^Emberhold$"})
                            .isEmpty();
            },
            60000);
        const qint64 milliseconds = clock.elapsed();
        const bool listens = !platform::FindWindow("Launcher Status Bar").isNull();
        const qint64 peak = peakMemory(launcher.processId());
        launcher.kill();
        launcher.waitForFinished();
        QFile::remove(zeros);
        QVERIFY(shown);
        QVERIFY2(milliseconds < 5000, qPrintable(QStringLiteral("the window came after %1 ms").arg(milliseconds)));
        QVERIFY(listens);
        QVERIFY2(peak > 0 && peak < 600 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(peak >> 20)));
        // The file is not music: it is named in the box of a file the player cannot play.
        const QList<QJsonObject> shownBoxes = readBoxes(boxes);
        QCOMPARE(shownBoxes.size(), 1);
        QCOMPARE(shownBoxes[0].value("title").toString(), QStringLiteral("Invalid file format"));
    }
};

QTEST_MAIN(tst_LauncherMusic)
#include "tst_launcher_music.moc"

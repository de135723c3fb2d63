// The real launcher with "Music" on and a play list of two tones: it plays the first to its end and
// then the second, as heard on the monitor of a null sink that the test starts for itself.
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"

#include "common/platform/store/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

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
        const QString low = QDir::current().filePath("low.wav");
        const QString high = QDir::current().filePath("high.wav");
        QVERIFY(mediatest::writeFile(low, mediatest::wavTone(2.5, 440)));
        QVERIFY(mediatest::writeFile(high, mediatest::wavTone(2.5, 880)));
        const QString list = QDir::current().filePath("two.txt");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((low + "\r\n" + high + "\r\n").toUtf8());
        file.close();
        const QString app = QStringLiteral("Tarvel Explorer Standard");
        platform::WriteSetting(app, "Settings", "Music", "1");
        platform::WriteSetting(app, "Settings", "Random", "False");
        platform::WriteSetting(app, "Settings", "LastPlayList", list);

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

        // The dominant tone of each loud quarter second, in order, with repeats folded.
        QList<int> heard;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 40000 && !(heard.size() >= 2 && heard.last() == 880)) {
            soundcheck::run(250);
            const QByteArray chunk = recording.take();
            if (chunk.size() < rate / 8 || soundcheck::rms(chunk) < 1000)
                continue;
            const int frequency = soundcheck::dominantFrequency(chunk, rate, 300, 1000, 4);
            const int tone = qAbs(frequency - 440) <= 20 ? 440 : qAbs(frequency - 880) <= 20 ? 880 : frequency;
            if (heard.isEmpty() || heard.last() != tone)
                heard << tone;
        }
        launcher.kill();
        launcher.waitForFinished();
        QCOMPARE(heard, (QList<int>{440, 880}));
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }
};

QTEST_MAIN(tst_LauncherMusic)
#include "tst_launcher_music.moc"

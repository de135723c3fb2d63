// The real launcher with "Music" on and a play list of two tones: it plays the first to its end and
// then the second, as heard on the monitor of a null sink that the test starts for itself.
#include "tests/launcher/music/TwoTonePlayList.h"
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
        QVERIFY2(heard == (QList<int>{440, 880}),
                 qPrintable(QStringLiteral("heard: %1; unclear: %2").arg(named(heard), named(unclear))));
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }
};

QTEST_MAIN(tst_LauncherMusic)
#include "tst_launcher_music.moc"

// The real launcher's player window driven with real input: opened from the tray menu's "Play List",
// its Stop, a double-click on an entry and Play with a selected entry, as heard on a null sink's
// monitor while the launcher plays a two-tone play list; Delete, and the list written at Exit.
#include "tests/launcher/music/TwoTonePlayList.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"
#include "tests/support/DesktopInput.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int Rate = 44100;

// The tone of the next `milliseconds`: 440, 880, 0 for silence, or the frequency found.
int toneOf(soundcheck::Recording &recording, int milliseconds)
{
    recording.take();
    soundcheck::run(milliseconds);
    const QByteArray sound = recording.take();
    if (sound.size() < Rate / 8 || soundcheck::rms(sound) < 300)
        return 0;
    const int frequency = soundcheck::dominantFrequency(sound, Rate, 300, 1000, 4);
    return qAbs(frequency - 440) <= 20 ? 440 : qAbs(frequency - 880) <= 20 ? 880 : frequency;
}

void click(const QString &window, int x, int y, int repeat = 1)
{
    desktop::run("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                             "--repeat", QString::number(repeat), "--delay", "80", "1"});
}

} // namespace

class tst_PlayerInput : public QObject
{
    Q_OBJECT

    NullSink m_sink;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QString error;
        QVERIFY2(m_sink.start(&error), qPrintable(error));
    }

    void buttonsAndDoubleClick_steerTheMusic()
    {
        const QString list = setUpTwoTonePlayList(30);
        QVERIFY(!list.isEmpty());

        soundcheck::Recording recording(m_sink.address(), QString::fromLatin1(NullSink::Monitor), Rate);
        QVERIFY(recording.started());
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", QDir::current().filePath("boxes.jsonl"));
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 440; }, 20000));

        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        QVERIFY(desktop::openTrayMenu("qellauncher", icon));
        // Links, Utilities, into it, Take Screenshot, Play List.
        desktop::run("xdotool", {"key", "--delay", "150", "Down", "Down", "Right", "Down", "Return"});
        QString player;
        QVERIFY(desktop::waitSteadily(
            [&] {
                player = desktop::run("xdotool", {"search", "--onlyvisible", "--name", "^Qel Player$"}).section('\n', 0, 0);
                return !player.isEmpty();
            },
            10000));
        QTest::qWait(300);

        // Stop (button 7 on the bottom panel): silence.
        const int bottom = 231;
        click(player, 320 + 36, bottom + 48 + 12);
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 0; }, 3000));
        QCOMPARE(toneOf(recording, 600), 0);

        // A double-click on the second entry plays it.
        click(player, 60, 48 + 4 + 16 + 6, 2);
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 880; }, 5000));

        // Play is off while a track plays. Stopped, then with the first entry selected, Play: the
        // first tone.
        click(player, 320 + 36, bottom + 48 + 12);
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 0; }, 3000));
        click(player, 60, 48 + 4 + 6);
        click(player, 16 + 36, bottom + 48 + 12);
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 440; }, 5000));

        // Delete takes the first entry out of the window's list; at "Exit" the window hands its list
        // back and the hub writes it to the play-list file.
        click(player, 60, 48 + 4 + 6);
        desktop::run("xdotool", {"key", "Delete"});
        // Out of the tray icon's way.
        desktop::run("xdotool", {"windowmove", player, "400", "300"});
        QTest::qWait(500);
        QVERIFY(desktop::openTrayMenu("qellauncher", icon));
        desktop::run("xdotool", {"key", "Up", "Return"});
        if (!launcher.waitForFinished(15000)) {
            launcher.kill();
            launcher.waitForFinished();
            QFAIL("the launcher did not end at Exit");
        }
        QCOMPARE(launcher.exitCode(), 0);
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), (QDir::current().filePath("high.wav") + "\r\n").toUtf8());
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }
};

QTEST_MAIN(tst_PlayerInput)
#include "tst_player_input.moc"

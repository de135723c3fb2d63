// The real launcher's player window driven with real input: opened from the tray menu's "Play List",
// its Stop, a double-click on an entry and Play with a selected entry, as heard on a null sink's
// monitor while the launcher plays a two-tone play list; Delete, files dragged in from another
// program, and the list written at Exit.
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"
#include "tests/launcher/music/TwoTonePlayList.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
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

void startLauncher(QProcess &launcher)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEL_TEST_BOXES", QDir::current().filePath("boxes.jsonl"));
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
}

// "Play List" from the tray menu; the player window, moved to 400, 300 (out of the tray icon's
// way), or empty when it did not appear.
QString openPlayer(const QString &icon)
{
    if (!desktop::openTrayMenu("qellauncher", icon))
        return {};
    // Links, Utilities, into it, Take Screenshot, Play List.
    desktop::run("xdotool", {"key", "--delay", "150", "Down", "Down", "Right", "Down", "Return"});
    QString player;
    if (!desktop::waitSteadily(
            [&] {
                player = desktop::searchWindows({"--onlyvisible", "--name", "^Qel Player$"}).value(0);
                return !player.isEmpty();
            },
            10000))
        return {};
    desktop::run("xdotool", {"windowmove", "--sync", player, "400", "300"});
    return player;
}

// "Exit" from the tray menu; true when the launcher then ended by itself with 0.
bool exitLauncher(QProcess &launcher, const QString &icon)
{
    if (!desktop::openTrayMenu("qellauncher", icon))
        return false;
    desktop::run("xdotool", {"key", "Up", "Return"});
    if (!launcher.waitForFinished(15000)) {
        launcher.kill();
        launcher.waitForFinished();
        return false;
    }
    return launcher.exitStatus() == QProcess::NormalExit && launcher.exitCode() == 0;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The top left corner of a window on the screen.
QPoint positionOf(const QString &window)
{
    static const QRegularExpression position(QStringLiteral("Position: (\\d+),(\\d+)"));
    const QRegularExpressionMatch match = position.match(desktop::run("xdotool", {"getwindowgeometry", window}));
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
}

} // namespace

class tst_PlayerInput : public QObject
{
    Q_OBJECT

    NullSink m_sink;

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TOOLS("xdotool");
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
        startLauncher(launcher);
        QVERIFY(launcher.waitForStarted());
        QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 440; }, 20000));

        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        const QString player = openPlayer(icon);
        QVERIFY(!player.isEmpty());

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
        QVERIFY(exitLauncher(launcher, icon));
        QCOMPARE(contents(list), (QDir::current().filePath("high.wav") + "\r\n").toUtf8());
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }

    void filesDraggedFromAnotherProgram_joinTheList()
    {
        const QString list = setUpTwoTonePlayList(1);
        QVERIFY(!list.isEmpty());
        // Quiet: only the list is watched.
        platform::WriteSetting("Tarvel Explorer Standard", "Settings", "Music", "0");
        QProcess launcher;
        startLauncher(launcher);
        QVERIFY(launcher.waitForStarted());
        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        const QString player = openPlayer(icon);
        QVERIFY(!player.isEmpty());
        const QPoint playerAt = positionOf(player);
        QVERIFY(playerAt.x() >= 0);

        // Names that a file URL has to escape.
        const QStringList dropped {QDir::current().filePath(QStringLiteral("été 50%.wav")),
                                   QDir::current().filePath("b#2 c.mid")};
        QProcess source;
        source.start(DRAG_SOURCE, QStringList {"100", "700"} + dropped);
        QVERIFY(source.waitForStarted());
        QVERIFY(source.waitForReadyRead(10000));
        QCOMPARE(source.readLine().trimmed(), QByteArray("shown"));
        QVERIFY(desktop::waitSteadily(
            [] {
                return !desktop::searchWindows({"--onlyvisible", "--name", "^Drag Source$"}).isEmpty();
            },
            10000));

        // Pressed in the source, carried over in small steps (each one a pointer motion the drag
        // follows) to the middle of the player's list, released there.
        const QPoint from(200, 750);
        const QPoint to = playerAt + QPoint(8 + 196, 48 + 92);
        const auto moveTo = [](QPoint at) {
            desktop::run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        };
        // What the source says of the drag, line by line.
        QByteArray said;
        const auto sourceSaid = [&](const QByteArray &line) {
            said += source.readAll();
            return said.split('\n').contains(line);
        };
        moveTo(from);
        desktop::run("xdotool", {"mousedown", "1"});
        QVERIFY(QTest::qWaitFor([&] { return sourceSaid("dragging"); }, 30000));
        constexpr int Steps = 20;
        for (int step = 1; step <= Steps; ++step) {
            moveTo(from + (to - from) * step / Steps);
            QTest::qWait(40);
        }
        // Released once the list has said it takes the files.
        QVERIFY(QTest::qWaitFor([&] { return sourceSaid("action 1"); }, 30000));
        desktop::run("xdotool", {"mouseup", "1"});
        QVERIFY(QTest::qWaitFor([&] { return sourceSaid("dropped 1"); }, 30000));
        // The drag ends as the drop is sent; the list then asks the source for the files, so the
        // source stays until the launcher has ended.
        QVERIFY(exitLauncher(launcher, icon));
        source.kill();
        source.waitForFinished();
        QByteArray expected;
        for (const QString &entry :
             QStringList {QDir::current().filePath("low.wav"), QDir::current().filePath("high.wav")} + dropped)
            expected += entry.toUtf8() + "\r\n";
        QCOMPARE(contents(list), expected);
        QVERIFY(!QFile::exists(QDir::current().filePath("boxes.jsonl")));
    }
};

QTEST_MAIN(tst_PlayerInput)
#include "tst_player_input.moc"

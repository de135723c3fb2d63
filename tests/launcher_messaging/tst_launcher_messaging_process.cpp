// The real launcher and statusmsg as the game browser, driven through the tray menu as a player would.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <platform/WindowMessages.h>
#include <protocol/Protocol.h>

namespace {

// Waits up to 10 s, then returns standard output trimmed of surrounding whitespace. The exit code
// is not looked at, so a tool that prints nothing gives an empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The tray icon: the launcher's one small mapped window (its login window is the large one).
QString trayIcon()
{
    // xdotool prints one window id per line. An empty result splits into a single empty string,
    // and its geometry query does not match.
    const QStringList windows = run("xdotool", { "search", "--onlyvisible", "--classname", "qellauncher" }).split('\n');
    for (const QString &window : windows) {
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
                                                 .match(run("xdotool", { "getwindowgeometry", window }));
        // The first window no larger than 64 px on each side is taken; for example "Geometry:
        // 24x24" qualifies.
        if (size.hasMatch() && size.captured(1).toInt() <= 64 && size.captured(2).toInt() <= 64)
            return window;
    }
    return {};
}

// A missing file gives an empty list, so the polls below read 0 until statusmsg writes.
QStringList lines(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

} // namespace

class tst_LauncherMessagingProcess : public QObject
{
    Q_OBJECT

private slots:
    void trayMenu_skinnyModeTwiceThenExit_reachTheBrowserInOrder()
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        const QString received = QDir::current().filePath("browser.out");
        const QString answers = QDir::current().filePath("browser.err");
        const QString boxes = QDir::current().filePath("boxes.jsonl");

        // statusmsg listens under the browser's status title, writing what it receives to
        // browser.out and its own reports to browser.err. The end checks that it answered 400 and
        // 401 to the launcher.
        QProcess browser;
        browser.setStandardOutputFile(received);
        browser.setStandardErrorFile(answers);
        browser.start(
            TARVEL_BIN_DIR "/statusmsg", { "--listen", protocol::BrowserStatusTitle, "--answer", "400=400,401" });
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The launcher's boxes go to boxes.jsonl; the end requires it to be empty or absent.
        env.insert("TARVEL_TEST_BOXES", boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::LauncherStatusTitle).isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::BrowserStatusTitle).isNull(), 5000);
        QString icon;
        // The assignment inside the condition keeps the last found id for the clicks below.
        QTRY_VERIFY_WITH_TIMEOUT(!(icon = trayIcon()).isEmpty(), 15000);

        // Each pass right-clicks the icon at (4,4) to open the menu and waits until browser.out
        // holds `toggle` lines. This way the second pass starts only after the first message
        // arrived.
        for (int toggle = 1; toggle <= 2; ++toggle) {
            run("xdotool", { "mousemove", "--window", icon, "4", "4", "click", "3" });
            // These pauses give the menu and its submenu time to map before the keys are sent.
            QTest::qWait(700);
            // Links, Utilities, into its submenu (Take Screenshot), Play List, Skinny Mode.
            run("xdotool", { "key", "Down", "Down", "Right" });
            QTest::qWait(300);
            run("xdotool", { "key", "Down", "Down", "Return" });
            QTRY_COMPARE_WITH_TIMEOUT(lines(received).size(), toggle, 10000);
        }
        run("xdotool", { "mousemove", "--window", icon, "4", "4", "click", "3" });
        QTest::qWait(700);
        run("xdotool", { "key", "Up", "Return" }); // "Exit", the last item
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitCode(), 0);

        // Both Skinny Mode toggles arrive as code 400 with text Woot, and Exit as code 9, in
        // exactly this order.
        QCOMPARE(lines(received),
            (QStringList { "copydata code=400 kind=100 bytes=8 text=Woot",
                "copydata code=400 kind=100 bytes=8 text=Woot", "copydata code=9 kind=100 bytes=8 text=Exit" }));
        // Each toggle was answered from inside its handling and reached the launcher's hub.
        QVERIFY(lines(answers).contains("statusmsg: answered 400 to \"Launcher Status Bar\": delivered"));
        QVERIFY(lines(answers).contains("statusmsg: answered 401 to \"Launcher Status Bar\": delivered"));
        QVERIFY(lines(boxes).isEmpty());
        browser.terminate();
        browser.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(tst_LauncherMessagingProcess)
#include "tst_launcher_messaging_process.moc"

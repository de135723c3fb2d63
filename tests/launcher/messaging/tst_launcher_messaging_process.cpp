// The real launcher and statusmsg as the game browser, driven through the tray menu as a player would.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

namespace {

// Reads a whole output file as lines and drops empty ones; a file that does not exist yet gives an
// empty list, so QTRY can poll it.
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
        // The tray menu is driven with synthetic keys, so the test is skipped where xdotool is
        // missing.
        SKIP_WITHOUT_TOOLS("xdotool");
        const QString received = QDir::current().filePath("browser.out");
        const QString answers = QDir::current().filePath("browser.err");
        const QString boxes = QDir::current().filePath("boxes.jsonl");

        QProcess browser;
        // The records the browser receives go to browser.out and its reports on its own answers to
        // browser.err, and both are read back with lines().
        browser.setStandardOutputFile(received);
        browser.setStandardErrorFile(answers);
        browser.start(TARVEL_BIN_DIR "/statusmsg",
                      {"--listen", protocol::BrowserStatusTitle, "--answer", "400=400,401"});
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TARVEL_TEST_BOXES names the file the launcher's message boxes are recorded in, and
        // readBoxes checks at the end that it holds none.
        env.insert("TARVEL_TEST_BOXES", boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        // The launcher's hub window must appear within 20 seconds and then the browser's window,
        // before the tray is used.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::LauncherStatusTitle).isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::BrowserStatusTitle).isNull(), 5000);
        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());

        for (int toggle = 1; toggle <= 2; ++toggle) {
            QVERIFY(desktop::openTrayMenu("qellauncher", icon));
            // Links, Utilities, into its submenu (Take Screenshot), Play List, Skinny Mode.
            QVERIFY(desktop::openSubmenu("qellauncher", {"Down", "Down", "Right"}));
            desktop::run("xdotool", {"key", "Down", "Down", "Return"});
            // Waits until the browser has logged one more record in each round, so the next menu
            // opens only after the toggle has reached it.
            QTRY_COMPARE_WITH_TIMEOUT(lines(received).size(), toggle, 10000);
        }
        QVERIFY(desktop::openTrayMenu("qellauncher", icon));
        desktop::run("xdotool", {"key", "Up", "Return"}); // "Exit", the last item
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitCode(), 0);

        // Exit sends code 9 with its text to the browser before the launcher quits, and the three
        // lines come in the order of the actions.
        QCOMPARE(lines(received), (QStringList {"copydata code=400 kind=100 bytes=8 text=Woot",
                                                "copydata code=400 kind=100 bytes=8 text=Woot",
                                                "copydata code=9 kind=100 bytes=8 text=Exit"}));
        // Each toggle was answered from inside its handling and reached the launcher's hub.
        QVERIFY(lines(answers).contains("statusmsg: answered 400 to \"Launcher Status Bar\": delivered"));
        QVERIFY(lines(answers).contains("statusmsg: answered 401 to \"Launcher Status Bar\": delivered"));
        QVERIFY(readBoxes(boxes).isEmpty());
        // terminate sends SIGTERM on Unix; the wait gives the browser up to 3 seconds to end.
        browser.terminate();
        browser.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(tst_LauncherMessagingProcess)
#include "tst_launcher_messaging_process.moc"

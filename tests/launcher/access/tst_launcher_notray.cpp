// The real launcher on a desktop without a notification area: a display of the test's own with a
// window manager and no tray host. After the box about the refused icon, the hub's menu is reached
// from the launcher window with the real pointer (its context menu and its "Menu" button), and
// closing the window ends the launcher through the hub's unload. With a tray host on the same
// display nothing of that appears. The browser started by itself there ends when its frame closes.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include "common/platform/store/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

const QString Application = QStringLiteral("Tarvel Explorer Standard");
const QString RefusedPrompt = QStringLiteral("Unable to add icon to system tray!");
constexpr int WaitMs = 20000;

// Places in the launcher window (client pixels): a spot of the login panel that no control takes,
// and the "Menu" button.
const QPoint FreeArea(200, 135);
const QPoint MenuButton(564, 172);

// Rows of the hub's menu and of its "Utilities" menu, each four rows high.
constexpr int MenuRows = 4;
constexpr int UtilitiesRow = 1;
constexpr int ExitRow = 3;
constexpr int OptionsRow = 3;

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

void clickAt(const QString &window, QPoint at, int button = 1)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
}

// The middle of a menu's row, in the menu window.
QPoint rowOf(const QString &menu, int row)
{
    const QRect place = WindowManager::clientGeometry(menu);
    return QPoint(place.width() / 2, place.height() * (2 * row + 1) / (2 * MenuRows));
}

} // namespace

class tst_LauncherNoTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void contextMenu_reachesOptions();
    void menuButton_exitEndsLauncher();
    void closingWindow_endsLauncher();
    void withTray_windowOffersNoMenuAndClosingKeepsLauncher();
    void browserAlone_closingFrameEndsIt();

private:
    // The launcher, once its window is shown; m_window is that window.
    bool startLauncher();
    // The launcher's mapped windows now.
    QSet<QString> launcherWindows() const
    {
        const QStringList windows = desktop::visibleWindows(QStringLiteral("qellauncher"));
        return QSet<QString>(windows.begin(), windows.end());
    }
    // The window of the launcher that is mapped besides those given, once it stays; empty when none
    // came within the time.
    QString newWindow(const QSet<QString> &before, int timeoutMs = WaitMs) const;
    QStringList windowsTitled(const QString &title) const
    {
        return WindowManager::windowsTitled(m_launcher.processId(), title);
    }
    bool refusedBoxRecorded() const;
    // The launcher ended by itself, normally and with 0, after the hub's unload (which writes the
    // play list).
    void verifyEndedThroughUnload();

    QProcess m_display;
    QProcess m_tray;
    WindowManager m_windowManager;
    QString m_boxes;
    QString m_playList;
    QProcess m_launcher;
    QString m_window;
};

void tst_LauncherNoTray::initTestCase()
{
    SKIP_WITHOUT_TOOLS("Xvfb", "xdotool", "xwininfo");
    // A display of this test's own, without a tray host; the server picks a free number and tells it.
    m_display.setProcessChannelMode(QProcess::SeparateChannels);
    m_display.setStandardErrorFile(QProcess::nullDevice());
    m_display.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(m_display.waitForStarted());
    QVERIFY(
        QTest::qWaitFor([this] { return m_display.canReadLine() || m_display.state() != QProcess::Running; }, 10000));
    const QByteArray number = m_display.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb told no display");
    // This test's tools and programs all go to that display.
    qputenv("DISPLAY", ":" + number);
    // Closing a window is the window manager's.
    QVERIFY2(m_windowManager.start(), "openbox and wmctrl are needed");

    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
    // The programs' pages fail at once instead of reaching out.
    QVERIFY(!useUnreachableGameSite(QDir::currentPath()).isEmpty());
    m_playList = QDir::current().filePath(QStringLiteral("list.txt"));
}

void tst_LauncherNoTray::init()
{
    RemoveAllSettings();
    QFile::remove(m_boxes);
    QFile::remove(m_playList);
    // The hub's unload writes its play list here; the file tells that the unload ran.
    platform::WriteSetting(Application, QStringLiteral("Settings"), QStringLiteral("LastPlayList"), m_playList);
}

void tst_LauncherNoTray::cleanup()
{
    for (QProcess *process : {&m_launcher, &m_tray}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
}

void tst_LauncherNoTray::cleanupTestCase()
{
    m_windowManager.stop();
    if (m_display.state() != QProcess::NotRunning) {
        m_display.terminate();
        if (!m_display.waitForFinished(5000))
            m_display.kill();
        m_display.waitForFinished(3000);
    }
}

bool tst_LauncherNoTray::startLauncher()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
    if (!m_launcher.waitForStarted())
        return false;
    if (!desktop::waitSteadily([this] { return windowsTitled(QStringLiteral("Emberhold")).size() == 1; }, WaitMs))
        return false;
    m_window = windowsTitled(QStringLiteral("Emberhold")).first();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
    return true;
}

QString tst_LauncherNoTray::newWindow(const QSet<QString> &before, int timeoutMs) const
{
    QString found;
    desktop::waitSteadily(
        [&] {
            const QSet<QString> added = launcherWindows() - before;
            found = added.isEmpty() ? QString() : *added.begin();
            return added.size() == 1;
        },
        timeoutMs);
    return (launcherWindows() - before).contains(found) ? found : QString();
}

bool tst_LauncherNoTray::refusedBoxRecorded() const
{
    for (const QJsonObject &box : readBoxes(m_boxes)) {
        if (box[QLatin1String("prompt")].toString() == RefusedPrompt)
            return true;
    }
    return false;
}

void tst_LauncherNoTray::verifyEndedThroughUnload()
{
    QVERIFY(m_launcher.waitForFinished(WaitMs));
    QCOMPARE(m_launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher.exitCode(), 0);
    QVERIFY(QFile::exists(m_playList));
}

void tst_LauncherNoTray::contextMenu_reachesOptions()
{
    QVERIFY(startLauncher());
    QVERIFY(refusedBoxRecorded());

    const QSet<QString> withWindow = launcherWindows();
    clickAt(m_window, FreeArea, 3);
    const QString menu = newWindow(withWindow);
    QVERIFY2(!menu.isEmpty(), "a right-click on the window brings no menu");

    // "Utilities" opens its menu; "Options" there opens the options window.
    const QSet<QString> withMenu = launcherWindows();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), menu,
             QString::number(rowOf(menu, UtilitiesRow).x()), QString::number(rowOf(menu, UtilitiesRow).y())});
    const QString utilities = newWindow(withMenu);
    QVERIFY(!utilities.isEmpty());
    clickAt(utilities, rowOf(utilities, OptionsRow));
    QVERIFY(desktop::waitSteadily([this] { return windowsTitled(QStringLiteral("Options")).size() == 1; }, WaitMs));
    QCOMPARE(m_launcher.state(), QProcess::Running);
}

void tst_LauncherNoTray::menuButton_exitEndsLauncher()
{
    QVERIFY(startLauncher());
    QVERIFY(refusedBoxRecorded());

    const QSet<QString> withWindow = launcherWindows();
    clickAt(m_window, MenuButton);
    const QString menu = newWindow(withWindow);
    QVERIFY2(!menu.isEmpty(), "the menu button brings no menu");
    // The menu opens below the button.
    const QRect window = WindowManager::clientGeometry(m_window);
    QVERIFY(WindowManager::clientGeometry(menu).top() >= window.top() + MenuButton.y());

    clickAt(menu, rowOf(menu, ExitRow));
    verifyEndedThroughUnload();
}

void tst_LauncherNoTray::closingWindow_endsLauncher()
{
    QVERIFY(startLauncher());
    QVERIFY(refusedBoxRecorded());

    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_window});
    verifyEndedThroughUnload();
}

void tst_LauncherNoTray::withTray_windowOffersNoMenuAndClosingKeepsLauncher()
{
    SKIP_WITHOUT_TOOLS("trayer");
    m_tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_tray.setStandardOutputFile(QProcess::nullDevice());
    m_tray.start(QStringLiteral("trayer"),
                 {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                  QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                  QStringLiteral("200"), QStringLiteral("--height"), QStringLiteral("32")});
    QVERIFY(m_tray.waitForStarted());
    // The tray host owns the notification area once it is mapped.
    QVERIFY(desktop::waitSteadily(
        [] {
            return !desktop::searchWindows(
                        {QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("trayer")})
                        .isEmpty();
        },
        WaitMs));

    QVERIFY(startLauncher());
    QVERIFY(!desktop::trayIcon(QStringLiteral("qellauncher")).isEmpty());
    QVERIFY(!refusedBoxRecorded());

    const QSet<QString> withWindow = launcherWindows();
    clickAt(m_window, FreeArea, 3);
    QVERIFY(newWindow(withWindow, 2000).isEmpty());

    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_window});
    QVERIFY(desktop::waitSteadily([this] { return windowsTitled(QStringLiteral("Emberhold")).isEmpty(); }, WaitMs));
    QVERIFY(!m_launcher.waitForFinished(2000));
    QVERIFY(!desktop::trayIcon(QStringLiteral("qellauncher")).isEmpty());
}

void tst_LauncherNoTray::browserAlone_closingFrameEndsIt()
{
    StandaloneBrowser browser;
    QVERIFY(browser.install(QDir::currentPath()));
    const QString frame = browser.start(WaitMs);
    QVERIFY(!frame.isEmpty());
    QVERIFY(QTest::qWaitFor([this] { return refusedBoxRecorded(); }, WaitMs));

    // With no tray icon to bring the frame back, closing it ends the browser.
    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), frame});
    QVERIFY(browser.process().waitForFinished(WaitMs));
    QCOMPARE(browser.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(browser.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_LauncherNoTray)
#include "tst_launcher_notray.moc"

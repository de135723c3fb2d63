// The game browser started ahead, seen from outside: the real launcher and the real game browser as
// separate processes, typed into and clicked with real X input, against the local game site. While
// the login window is open the launcher starts "tvb -wait" unseen; the first login opens the game in
// it; it ends with the launcher until a login has used it; the "Prestart" setting turns it off.
//
// Both programs run from a copy in the test's folder: the launcher starts the browser from its own
// folder, and only the test's own copies are counted or ended.
#include "tests/support/DesktopInput.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/ProgramCopies.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StatusMsgListener.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

namespace {

using desktop::run;
using desktop::visibleWindowsOf;
using desktop::windowName;
using desktop::windowTitled;

const QString LauncherApplication = QStringLiteral("Tarvel Explorer Standard");
const QString LauncherWindowTitle = QStringLiteral("Emberhold");
const QString DefaultCaption = QStringLiteral("Tarvel Explorer Standard");
const QString GameShownBeacon = QStringLiteral("/beacon/game-shown");
const QString NewsShownBeacon = QStringLiteral("/beacon/news-shown");
constexpr int WaitMs = 30000;

// The login window's fields, in its client area: the middle of "User Name:" and "Password:".
const QPoint NameField(184, 49);
const QPoint PasswordField(184, 73);

// How long an idle browser started ahead may take to end after its launcher is killed: the goal is
// 2 s; this bound leaves room for a machine busy with other tests.
constexpr qint64 EndAfterLauncherBoundMs = 8000;

// The engine's page process among the browser's processes: the engine's helpers, the browser's
// children, fork its page processes, so a process below one of them is one.
bool hasPageProcess(qint64 browser)
{
    for (const qint64 pid : processTree(browser)) {
        if (pid != browser && processTree(pid).size() > 1)
            return true;
    }
    return false;
}

struct Sent
{
    int exitCode = -1;
    QString output;
};

// statusmsg as a sender: exit code 0 when the window took the message.
Sent sendCopyData(const QString &title, int code, const QString &text)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(StatusMsgProgram,
                  {title, QStringLiteral("--text"), text, QStringLiteral("--code"), QString::number(code)});
    Sent sent;
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return sent;
    }
    sent.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    sent.output = QString::fromUtf8(process.readAll());
    return sent;
}

} // namespace

class tst_PrestartProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launcherOpen_browserStartedAhead_showsNothing();
    void firstLogin_opensGameInBrowserStartedAhead();
    void trayOpen_idleBrowser_showsLoginWindowNotBrowser();
    void trayExit_endsLauncherAndIdleBrowser();
    void launcherKilled_idleBrowserEndsAtOnce();
    void launcherKilled_afterLogin_browserStays();
    void settingOff_noBrowserBeforeLogin();

private:
    // Starts the launcher and waits for its login window with the news shown; returns the window.
    QString openLauncher(QProcess &launcher);
    // The one browser started ahead, once it answers as "Tarvel Status Bar" and its engine has its
    // page process; -1 with the test failed otherwise.
    qint64 waitForBrowserStartedAhead();
    void typeLogin(const QString &window, const QString &name, const QString &password);
    void pressEnter();
    void waitForGamePage(qsizetype shownBefore, const QString &greeting);
    // Opens the launcher, waits for its browser started ahead and logs in with real typing and Enter
    // until the game page is shown; the browser's pid, or -1 with the test failed.
    qint64 logInOnceBrowserStartedAhead(QProcess &launcher);
    qsizetype beaconCount(const QString &path) const { return m_desktop.site.requestsFor(path).size(); }

    ProcessDesktop<GameSiteProcess> m_desktop;
    QString m_folder;
    QString m_launcherProgram;
    QString m_browserProgram;
    QString m_boxes;
};

void tst_PrestartProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    VERIFY_STARTED(m_desktop.startSite(QStringLiteral("127.0.0.1"),
                                       {{"Community", "/community"}, {"Vote", "/vote"}, {"Search", "/search?q="}}));

    m_folder = QDir::current().filePath(QStringLiteral("program"));
    m_launcherProgram = m_folder + QStringLiteral("/qellauncher");
    m_browserProgram = m_folder + QStringLiteral("/tvb");
    QVERIFY(copyProgramsInto(m_folder));
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
}

void tst_PrestartProcess::init()
{
    QFile::remove(m_boxes);
    RemoveAllSettings();
    QVERIFY(processesOf(m_browserProgram).isEmpty());
}

void tst_PrestartProcess::cleanup()
{
    // No box was shown by either program, whatever the case did.
    const QList<QJsonObject> boxes = readBoxes(m_boxes);
    QVERIFY(endProcessesOf({m_browserProgram, m_launcherProgram}));
    QVERIFY2(boxes.isEmpty(),
             boxes.isEmpty() ? "" : qPrintable(boxes.first().value(QLatin1String("title")).toString()));
}

QString tst_PrestartProcess::openLauncher(QProcess &launcher)
{
    const qsizetype newsBefore = beaconCount(NewsShownBeacon);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.start(m_launcherProgram, {});
    if (!launcher.waitForStarted()) {
        QTest::qFail("the launcher did not start", __FILE__, __LINE__);
        return {};
    }
    QString window;
    if (!desktop::waitSteadily(
            [&] { return !(window = windowTitled(launcher.processId(), LauncherWindowTitle)).isEmpty(); }, WaitMs)) {
        QTest::qFail("no login window", __FILE__, __LINE__);
        return {};
    }
    if (!QTest::qWaitFor([&] { return beaconCount(NewsShownBeacon) > newsBefore; }, WaitMs)) {
        QTest::qFail("the news were not shown", __FILE__, __LINE__);
        return {};
    }
    return window;
}

qint64 tst_PrestartProcess::waitForBrowserStartedAhead()
{
    QList<qint64> browsers;
    const bool ready = QTest::qWaitFor(
        [&] {
            browsers = processesOf(m_browserProgram);
            return browsers.size() == 1 && !platform::FindWindow(protocol::BrowserStatusTitle).isNull()
                   && hasPageProcess(browsers.first());
        },
        WaitMs);
    if (!ready) {
        QTest::qFail(
            qPrintable(QStringLiteral("no single browser with its page process: %1 running").arg(browsers.size())),
            __FILE__, __LINE__);
        return -1;
    }
    // The launcher's own start of the browser: the same program and command line as a login's.
    if (commandLineOf(browsers.first()) != QStringList {m_browserProgram, QStringLiteral("-wait")}) {
        QTest::qFail(qPrintable(commandLineOf(browsers.first()).join(QLatin1Char(' '))), __FILE__, __LINE__);
        return -1;
    }
    return browsers.first();
}

void tst_PrestartProcess::typeLogin(const QString &window, const QString &name, const QString &password)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    const auto clickAt = [&window](QPoint point) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto type = [](const QString &text) {
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    };
    clickAt(NameField);
    type(name);
    clickAt(PasswordField);
    type(password);
}

void tst_PrestartProcess::pressEnter()
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

void tst_PrestartProcess::waitForGamePage(qsizetype shownBefore, const QString &greeting)
{
    QTRY_VERIFY_WITH_TIMEOUT(beaconCount(GameShownBeacon) > shownBefore, WaitMs);
    const QJsonObject beacon = m_desktop.site.requestsFor(GameShownBeacon).last();
    const QUrlQuery shown(QUrl(beacon.value(QLatin1String("target")).toString()).query());
    QCOMPARE(shown.queryItemValue(QStringLiteral("greeting"), QUrl::FullyDecoded), greeting);
}

qint64 tst_PrestartProcess::logInOnceBrowserStartedAhead(QProcess &launcher)
{
    const QString window = openLauncher(launcher);
    if (QTest::currentTestFailed())
        return -1;
    const qint64 browser = waitForBrowserStartedAhead();
    if (browser < 0)
        return -1;
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    typeLogin(window, QStringLiteral("Hero"), QStringLiteral("pw"));
    pressEnter();
    waitForGamePage(shownBefore, QStringLiteral("Welcome back, Hero!"));
    return QTest::currentTestFailed() ? -1 : browser;
}

void tst_PrestartProcess::launcherOpen_browserStartedAhead_showsNothing()
{
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    const qsizetype homeBefore = m_desktop.site.requestsFor(QStringLiteral("/")).size();
    QProcess launcher;
    const QString window = openLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    const qint64 browser = waitForBrowserStartedAhead();
    if (browser < 0)
        return;
    // Its engine ready, the browser has no window on the screen and no tray icon; the launcher's
    // login window is the one the player sees.
    QVERIFY(desktop::waitSteadily(
        [&] { return visibleWindowsOf(browser).isEmpty() && desktop::visibleWindows(QStringLiteral("tvb")).isEmpty(); },
        WaitMs));
    QCOMPARE(windowTitled(launcher.processId(), LauncherWindowTitle), window);
    // Nothing of the game site was asked for by it: no home page, no game page.
    QCOMPARE(beaconCount(GameShownBeacon), shownBefore);
    QCOMPARE(m_desktop.site.requestsFor(QStringLiteral("/")).size(), homeBefore);
}

void tst_PrestartProcess::firstLogin_opensGameInBrowserStartedAhead()
{
    QProcess launcher;
    const qint64 browser = logInOnceBrowserStartedAhead(launcher);
    if (browser < 0)
        return;
    // The game in the browser started ahead: the same process, still the only one, its frame shown
    // with the launcher's caption.
    QCOMPARE(processesOf(m_browserProgram), QList<qint64> {browser});
    QVERIFY(desktop::waitSteadily([&] { return !windowTitled(browser, DefaultCaption).isEmpty(); }, WaitMs));
    // The login window went; the launcher stays in the tray.
    QVERIFY(desktop::waitSteadily([&] { return windowTitled(launcher.processId(), LauncherWindowTitle).isEmpty(); },
                                  WaitMs));
    QCOMPARE(launcher.state(), QProcess::Running);
}

void tst_PrestartProcess::trayOpen_idleBrowser_showsLoginWindowNotBrowser()
{
    const qsizetype homeBefore = m_desktop.site.requestsFor(QStringLiteral("/")).size();
    QProcess launcher;
    const QString window = openLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    const qint64 browser = waitForBrowserStartedAhead();
    if (browser < 0)
        return;
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    // "Open": a click on the tray icon.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"),
                                    QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("1")});
    // Both programs have handled what came before these messages: the launcher its click, and the
    // browser whatever the launcher sent it for it.
    QCOMPARE(sendCopyData(protocol::LauncherStatusTitle, 77, QStringLiteral("after the click")).exitCode, 0);
    QCOMPARE(sendCopyData(protocol::BrowserStatusTitle, 77, QStringLiteral("after the click")).exitCode, 0);
    // The login window is the one shown; the browser started ahead still shows nothing and opened
    // no page.
    QVERIFY(desktop::waitSteadily(
        [&] {
            return windowTitled(launcher.processId(), LauncherWindowTitle) == window
                   && visibleWindowsOf(browser).isEmpty();
        },
        WaitMs));
    QCOMPARE(m_desktop.site.requestsFor(QStringLiteral("/")).size(), homeBefore);
}

void tst_PrestartProcess::trayExit_endsLauncherAndIdleBrowser()
{
    QProcess launcher;
    openLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    const qint64 browser = waitForBrowserStartedAhead();
    if (browser < 0)
        return;
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}); // "Exit"
    QVERIFY(launcher.waitForFinished(WaitMs));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(m_browserProgram).isEmpty(), WaitMs);
    QVERIFY(platform::FindWindow(protocol::BrowserStatusTitle).isNull());
}

void tst_PrestartProcess::launcherKilled_idleBrowserEndsAtOnce()
{
    QProcess launcher;
    openLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    const qint64 browser = waitForBrowserStartedAhead();
    if (browser < 0)
        return;
    QElapsedTimer clock;
    clock.start();
    launcher.kill();
    QVERIFY(launcher.waitForFinished(WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return processesOf(m_browserProgram).isEmpty(); }, WaitMs));
    const qint64 endedAfter = clock.elapsed();
    qInfo("the idle browser started ahead ended %lld ms after its launcher was killed", endedAfter);
    QVERIFY2(endedAfter <= EndAfterLauncherBoundMs, qPrintable(QString::number(endedAfter)));
    QVERIFY(platform::FindWindow(protocol::BrowserStatusTitle).isNull());
}

void tst_PrestartProcess::launcherKilled_afterLogin_browserStays()
{
    QProcess launcher;
    const qint64 browser = logInOnceBrowserStartedAhead(launcher);
    if (browser < 0)
        return;
    launcher.kill();
    QVERIFY(launcher.waitForFinished(WaitMs));
    // The launcher's end reached the browser before these messages did: it still takes them, twice,
    // and still shows the game.
    for (int round = 0; round < 2; ++round)
        QCOMPARE(sendCopyData(protocol::BrowserStatusTitle, 77, QStringLiteral("still here")).exitCode, 0);
    QCOMPARE(processesOf(m_browserProgram), QList<qint64> {browser});
    QVERIFY(desktop::waitSteadily([&] { return !windowTitled(browser, DefaultCaption).isEmpty(); }, WaitMs));
}

void tst_PrestartProcess::settingOff_noBrowserBeforeLogin()
{
    platform::WriteSetting(LauncherApplication, QStringLiteral("Settings"), QStringLiteral("Prestart"),
                           QStringLiteral("0"));
    QProcess launcher;
    const QString window = openLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    typeLogin(window, QStringLiteral("Hero"), QStringLiteral("pw"));
    // The launcher has handled its news and the typing, and answers its window messages: a browser it
    // were to start ahead would have been started by now.
    QCOMPARE(sendCopyData(protocol::LauncherStatusTitle, 77, QStringLiteral("typed")).exitCode, 0);
    QVERIFY(processesOf(m_browserProgram).isEmpty());
    QVERIFY(platform::FindWindow(protocol::BrowserStatusTitle).isNull());
    // The login starts it, as without a browser started ahead.
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    pressEnter();
    waitForGamePage(shownBefore, QStringLiteral("Welcome back, Hero!"));
    QCOMPARE(processesOf(m_browserProgram).size(), 1);
}

QTEST_GUILESS_MAIN(tst_PrestartProcess)
#include "tst_prestart_process.moc"

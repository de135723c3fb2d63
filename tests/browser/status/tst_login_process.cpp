// A login as a player makes it, end to end: the real launcher and the real game browser as separate
// processes, typed into and clicked with real X input, against the local game site; and the game
// browser's end of the messages, with statusmsg as the launcher.
//
// Both programs run from a copy in the test's folder: the launcher starts the browser from its own
// folder, and the browser writes its messages.log beside itself.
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
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <signal.h>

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

// The login window's fields, in its client area: the middle of "User Name:" and "Password:".
const QPoint NameField(184, 49);
const QPoint PasswordField(184, 73);

QString fixture(const QString &name)
{
    return QStringLiteral(TARVEL_FIXTURES_DIR "/icons/") + name;
}

QSize windowSize(const QString &window)
{
    static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const QRegularExpressionMatch match = size.match(desktop::geometry(window));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// The browser's frame: its one big window (tray icons and menus are small).
QStringList framesOf(qint64 pid)
{
    QStringList frames;
    for (const QString &window : visibleWindowsOf(pid)) {
        if (windowSize(window).width() >= 400)
            frames << window;
    }
    return frames;
}

QStringList titlesOfFrames(qint64 pid)
{
    QStringList titles;
    for (const QString &frame : framesOf(pid))
        titles << windowName(frame);
    return titles;
}

// What the window shows, as the screen has it.
QImage grab(const QString &window)
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")});
    import.waitForFinished(10000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The first row of the game page in a picture of the frame: the page's header begins in #5a1a0c.
// Whatever stands above it (toolbar, tabs) moves it down.
int pageTop(const QImage &frame)
{
    const int x = frame.width() / 2;
    for (int y = 0; y < frame.height(); ++y) {
        const QColor colour = frame.pixelColor(x, y);
        if (qAbs(colour.red() - 0x5a) <= 12 && qAbs(colour.green() - 0x1a) <= 12 && qAbs(colour.blue() - 0x0c) <= 12)
            return y;
    }
    return -1;
}

// Whether a picture of the frame shows its toolbar: without it, the empty frame's top is one plain
// colour; the toolbar's buttons, labels and boxes are not.
bool toolbarIn(const QImage &frame)
{
    QSet<QRgb> colours;
    for (int y = 0; y < qMin(24, frame.height()); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            colours.insert(frame.pixel(x, y));
    }
    return colours.size() > 8;
}

// How many pixels differ between two pictures of the same size, and where.
struct Difference
{
    int pixels = 0;
    QRect area;
};

Difference difference(const QImage &a, const QImage &b)
{
    Difference result;
    if (a.size() != b.size()) {
        result.pixels = -1;
        return result;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++result.pixels;
                result.area |= QRect(x, y, 1, 1);
            }
        }
    }
    return result;
}

// One picture of a window's icon as _NET_WM_ICON holds it.
struct IconPicture
{
    QSize size;
    bool oneColour = true;
    quint32 colour = 0; // ARGB of the first pixel
};

QList<IconPicture> iconOf(const QString &window)
{
    const QString text = run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("-f"),
                              QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"), QStringLiteral("=$0+\\n"),
                              QStringLiteral("_NET_WM_ICON")});
    QList<quint32> values;
    for (const QString &value : text.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const quint32 parsed = value.trimmed().toUInt(&number);
        if (!number)
            return {};
        values << parsed;
    }
    QList<IconPicture> pictures;
    qsizetype at = 0;
    while (at + 2 <= values.size()) {
        IconPicture picture;
        picture.size = QSize(int(values[at]), int(values[at + 1]));
        const qsizetype count = qsizetype(picture.size.width()) * picture.size.height();
        if (count <= 0 || at + 2 + count > values.size())
            return {};
        picture.colour = values[at + 2];
        for (qsizetype i = 0; i < count; ++i)
            picture.oneColour = picture.oneColour && values[at + 2 + i] == picture.colour;
        pictures << picture;
        at += 2 + count;
    }
    return pictures;
}

// "16x16 0xffff0000, 32x32 0xffff0000", or "16x16 several colours": comparable, and readable in a failure.
QString describe(QList<IconPicture> icon)
{
    // In any order: smallest first.
    std::sort(icon.begin(), icon.end(), [](const IconPicture &a, const IconPicture &b) {
        return a.size.width() * a.size.height() < b.size.width() * b.size.height();
    });
    QStringList parts;
    for (const IconPicture &picture : icon) {
        parts << QStringLiteral("%1x%2 %3")
                     .arg(picture.size.width())
                     .arg(picture.size.height())
                     .arg(picture.oneColour ? QStringLiteral("0x") + QString::number(picture.colour, 16)
                                            : QStringLiteral("several colours"));
    }
    return parts.isEmpty() ? QStringLiteral("no icon") : parts.join(QStringLiteral(", "));
}

QString oneColourIcon(const QList<QSize> &sizes, quint32 colour)
{
    QList<IconPicture> icon;
    for (const QSize &size : sizes)
        icon << IconPicture {size, true, colour};
    return describe(icon);
}

// The logged request is a form post of exactly that body. The site may keep the password out of its
// log ("password=********"): then the body's length tells that the rest of it arrived as it should.
void checkLoginPost(const QJsonObject &request, const QString &body)
{
    QCOMPARE(request.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    const QJsonObject headers = request.value(QLatin1String("headers")).toObject();
    QCOMPARE(headers.value(QLatin1String("Content-Type")).toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(headers.value(QLatin1String("Content-Length")).toString(), QString::number(body.size()));
    const QString logged = request.value(QLatin1String("body")).toString();
    QString masked = body;
    masked.replace(QRegularExpression(QStringLiteral("(^|&)password=[^&]*")), QStringLiteral("\\1password=********"));
    QVERIFY2(logged == body || logged == masked, qPrintable(logged));
}

// The code of the registered message in a line of statusmsg --listen, or -1.
int answerCode(const QString &line)
{
    static const QRegularExpression code(
        QStringLiteral("^registered message=0x[0-9A-F]+ name=MSG_TESTMESSAGE code=(-?\\d+) "));
    const QRegularExpressionMatch match = code.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct Sent
{
    int exitCode = -1;
    QString output;
};

// statusmsg as a sender: exit code 0 when the window took the message.
Sent statusmsg(const QStringList &arguments, int timeoutMs = 15000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(StatusMsgProgram, arguments);
    Sent sent;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return sent;
    }
    sent.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    sent.output = QString::fromUtf8(process.readAll());
    return sent;
}

Sent sendCopyData(int code, const QString &text)
{
    return statusmsg({protocol::BrowserStatusTitle, QStringLiteral("--text"), text, QStringLiteral("--code"),
                      QString::number(code)});
}

Sent sendRegistered(int code)
{
    return statusmsg({protocol::BrowserStatusTitle, QStringLiteral("--code"), QString::number(code)});
}

} // namespace

class tst_LoginProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Through the launcher, typed and clicked as a player does.
    void login_typedInLauncher_showsGamePageInStartedBrowser_data();
    void login_typedInLauncher_showsGamePageInStartedBrowser();
    void secondLogin_reusesRunningBrowser();
    void skinnyModeTwice_hidesThenShowsToolbar_checkMarkFollows();
    void trayExit_closesBothPrograms();

    // The browser's end, with statusmsg as the launcher.
    void pageOrCaptionWithoutSeparator_reportsErrorInGotData_data();
    void pageOrCaptionWithoutSeparator_reportsErrorInGotData();
    void unlistedCopyDataCode_showsNothing_answersOn();
    void heartbeat55_answeredWith11();
    void close200_closesStatusWindow();
    void toggleToolbarTwice_answersWhatTheFrameShows();
    void toggleToolbarWithoutLauncher_flipsAndReportsResponseFailure();
    void restoreWithoutFrame_opensHomePageOnce();
    void openPage_notAWebAddress_opensNothing_data();
    void openPage_notAWebAddress_opensNothing();
    void openPage_oneMiBText_browserAnswersOn();

private:
    void startLauncher(QProcess &launcher);
    // Starts the launcher, types the name and password into its login window and presses Enter.
    void loginThroughLauncher(QProcess &launcher, const QString &name, const QString &password);
    // Waits for the game page, painted, with this greeting; returns the title it had.
    void waitForGamePage(qsizetype shownBefore, const QString &greeting, QString *title = nullptr);
    // The browser that the launcher started (or -1), once there is exactly one.
    qint64 waitForOneBrowser();
    // A login as Hero through a new launcher, up to the greeting painted in the one browser it
    // started; returns that browser, or -1 with the test failed.
    qint64 loginAsHero(QProcess &launcher, const QString &password);
    void startWaitingBrowser();
    // The browser answers a heartbeat with 11 (a launcher stand-in listens only for this).
    bool answersHeartbeat();
    qsizetype beaconCount(const QString &path) const { return m_desktop.site.requestsFor(path).size(); }
    QString messagesLog() const;

    ProcessDesktop<GameSiteProcess> m_desktop;
    QString m_folder;
    QString m_launcherProgram;
    QString m_browserProgram;
    QString m_boxes;
    std::unique_ptr<QProcess> m_browser; // a browser this test started itself with -wait
};

void tst_LoginProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xprop", "import");
    VERIFY_STARTED(m_desktop.startSite(QStringLiteral("127.0.0.1"),
                                       {{"Community", "/community"}, {"Vote", "/vote"}, {"Search", "/search?q="}}));

    m_folder = QDir::current().filePath(QStringLiteral("program"));
    m_launcherProgram = m_folder + QStringLiteral("/qellauncher");
    m_browserProgram = m_folder + QStringLiteral("/tvb");
    QVERIFY(copyProgramsInto(m_folder));
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
}

void tst_LoginProcess::init()
{
    QFile::remove(m_boxes);
    QFile::remove(m_folder + QStringLiteral("/messages.log"));
    RemoveAllSettings();
}

void tst_LoginProcess::cleanup()
{
    if (m_browser) {
        m_browser->kill();
        m_browser->waitForFinished(10000);
        m_browser.reset();
    }
    // The browsers that the launcher started, then the launchers (the test's own copies: nobody else
    // runs them).
    QVERIFY(endProcessesOf({m_browserProgram, m_launcherProgram}));
}

QString tst_LoginProcess::messagesLog() const
{
    QFile file(m_folder + QStringLiteral("/messages.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_LoginProcess::startLauncher(QProcess &launcher)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.start(m_launcherProgram, {});
    QVERIFY(launcher.waitForStarted());
}

void tst_LoginProcess::loginThroughLauncher(QProcess &launcher, const QString &name, const QString &password)
{
    const qsizetype newsBefore = beaconCount(NewsShownBeacon);
    startLauncher(launcher);
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = launcher.processId();
    QString window;
    QVERIFY(desktop::waitSteadily([&] { return !(window = windowTitled(pid, LauncherWindowTitle)).isEmpty(); }, 30000));
    // Its news panel loads while the player reads it; typing starts once the news is shown.
    QTRY_VERIFY_WITH_TIMEOUT(beaconCount(NewsShownBeacon) > newsBefore, 30000);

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
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

qint64 tst_LoginProcess::waitForOneBrowser()
{
    QList<qint64> browsers;
    if (!QTest::qWaitFor([&] { return (browsers = processesOf(m_browserProgram)).size() == 1; }, 30000))
        return -1;
    return browsers.first();
}

qint64 tst_LoginProcess::loginAsHero(QProcess &launcher, const QString &password)
{
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    loginThroughLauncher(launcher, QStringLiteral("Hero"), password);
    if (QTest::currentTestFailed())
        return -1;
    const qint64 browser = waitForOneBrowser();
    if (browser <= 0) {
        QTest::qFail("no single browser was started", __FILE__, __LINE__);
        return -1;
    }
    waitForGamePage(shownBefore, QStringLiteral("Welcome back, Hero!"));
    return QTest::currentTestFailed() ? -1 : browser;
}

void tst_LoginProcess::waitForGamePage(qsizetype shownBefore, const QString &greeting, QString *title)
{
    QTRY_VERIFY_WITH_TIMEOUT(beaconCount(GameShownBeacon) > shownBefore, 30000);
    const QJsonObject beacon = m_desktop.site.requestsFor(GameShownBeacon).last();
    const QUrlQuery shown(QUrl(beacon.value(QLatin1String("target")).toString()).query());
    QCOMPARE(shown.queryItemValue(QStringLiteral("greeting"), QUrl::FullyDecoded), greeting);
    if (title)
        *title = shown.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded);
}

void tst_LoginProcess::startWaitingBrowser()
{
    m_browser = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    m_browser->setProcessEnvironment(env);
    m_browser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_browser->setStandardOutputFile(QProcess::nullDevice());
    m_browser->start(m_browserProgram, {QStringLiteral("-wait")});
    QVERIFY(m_browser->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::BrowserStatusTitle).isNull(), 20000);
}

bool tst_LoginProcess::answersHeartbeat()
{
    StatusMsgListener launcher(protocol::LauncherStatusTitle);
    if (!launcher.waitUntilFound())
        return false;
    if (sendRegistered(protocol::MessageCode::Heartbeat).exitCode != 0)
        return false;
    return answerCode(launcher.nextLine(10000)) == protocol::MessageCode::Acknowledge;
}

// ---- Through the launcher ----

void tst_LoginProcess::login_typedInLauncher_showsGamePageInStartedBrowser_data()
{
    QTest::addColumn<QString>("captionSetting"); // empty: not set
    QTest::addColumn<QString>("iconSetting");
    QTest::addColumn<QString>("frameTitle");
    QTest::addColumn<QString>("frameIcon"); // empty: the frame's own icon
    QTest::newRow("default caption, no icon") << QString() << QString() << DefaultCaption << QString();
    QTest::newRow("caption with semicolons arrives without them")
        << QStringLiteral("Ember;hold; Nights") << QString() << QStringLiteral("Emberhold Nights") << QString();
    QTest::newRow("icon file") << QStringLiteral("Realm") << fixture(QStringLiteral("red.ico"))
                               << QStringLiteral("Realm") << oneColourIcon({QSize(16, 16), QSize(32, 32)}, 0xffff0000);
    QTest::newRow("icon path cut at its semicolon")
        << QString() << fixture(QStringLiteral("blue.ico")) + QStringLiteral(";spare") << DefaultCaption
        << oneColourIcon({QSize(16, 16)}, 0xff0000ff);
}

void tst_LoginProcess::login_typedInLauncher_showsGamePageInStartedBrowser()
{
    QFETCH(QString, captionSetting);
    QFETCH(QString, iconSetting);
    QFETCH(QString, frameTitle);
    QFETCH(QString, frameIcon);
    const QString settings = QStringLiteral("Settings");
    if (!captionSetting.isEmpty())
        platform::WriteSetting(LauncherApplication, settings, QStringLiteral("Caption"), captionSetting);
    if (!iconSetting.isEmpty())
        platform::WriteSetting(LauncherApplication, settings, QStringLiteral("Icon"), iconSetting);
    const qsizetype postsBefore = m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size();
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    QVERIFY(processesOf(m_browserProgram).isEmpty());

    QProcess launcher;
    loginThroughLauncher(launcher, QStringLiteral(" Hero Smith"), QStringLiteral("p&ss=w;rd x"));
    if (QTest::currentTestFailed())
        return;

    // The browser from the launcher's folder, in wait mode.
    const qint64 browser = waitForOneBrowser();
    QVERIFY(browser > 0);
    QStringList commandLine;
    QTRY_VERIFY_WITH_TIMEOUT(!(commandLine = commandLineOf(browser)).isEmpty(), 5000);
    QCOMPARE(commandLine, (QStringList {m_browserProgram, QStringLiteral("-wait")}));

    // The form post as typed: trimmed name, the password's own "&", "=" and ";" kept in it.
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size() > postsBefore, 30000);
    const QList<QJsonObject> posts = m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp"));
    QCOMPARE(posts.size(), postsBefore + 1);
    const QJsonObject post = posts.last();
    QCOMPARE(post.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    checkLoginPost(post, QStringLiteral("name=Hero+Smith&password=p%26ss%3Dw%3Brd+x&Browser=QMB"));
    if (QTest::currentTestFailed())
        return;

    // The answer painted in the browser, greeting and all.
    QString pageTitle;
    waitForGamePage(shownBefore, QStringLiteral("Welcome back, Hero Smith!"), &pageTitle);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pageTitle, QStringLiteral("Emberhold - Hero Smith"));

    // Its frame, titled with the launcher's caption. (Looked for once the page shows: the frame's
    // window is made anew when its first page arrives.)
    QString frame;
    QVERIFY2(desktop::waitSteadily([&] { return !(frame = windowTitled(browser, frameTitle)).isEmpty(); }, 30000),
             qPrintable(QStringLiteral("frames titled: ") + titlesOfFrames(browser).join(QStringLiteral(" | "))));
    QCOMPARE(framesOf(browser), QStringList {frame});

    // The login window unloaded; the launcher stays in the tray.
    QVERIFY(desktop::waitSteadily([&] { return windowTitled(launcher.processId(), LauncherWindowTitle).isEmpty(); },
                                  10000));
    QCOMPARE(launcher.state(), QProcess::Running);
    QVERIFY(!platform::FindWindow(protocol::LauncherStatusTitle).isNull());
    QCOMPARE(processesOf(m_browserProgram), QList<qint64> {browser});

    const QList<IconPicture> icon = iconOf(frame);
    if (frameIcon.isEmpty()) {
        // The frame's own icon: a picture, not one of the one-colour files.
        QVERIFY2(!icon.isEmpty(), "the frame has no icon");
        bool picture = false;
        for (const IconPicture &each : icon)
            picture = picture || !each.oneColour;
        QVERIFY2(picture, qPrintable(describe(icon)));
    } else {
        QCOMPARE(describe(icon), frameIcon);
    }
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::secondLogin_reusesRunningBrowser()
{
    // With the browser running, the hub's "Open" restores the browser rather than the login window;
    // the player logs in again from a new launcher after the first one ended without "Exit" (the
    // browser then keeps running).
    QProcess first;
    const qint64 browser = loginAsHero(first, QStringLiteral("one"));
    if (browser < 0)
        return;
    first.terminate();
    QVERIFY(first.waitForFinished(10000));

    const qsizetype postsBefore = m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size();
    const qsizetype shownBefore = beaconCount(GameShownBeacon);
    QProcess second;
    loginThroughLauncher(second, QStringLiteral("Second"), QStringLiteral("two"));
    if (QTest::currentTestFailed())
        return;
    waitForGamePage(shownBefore, QStringLiteral("Welcome back, Second!"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size(), postsBefore + 1);
    checkLoginPost(m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).last(),
                   QStringLiteral("name=Second&password=two&Browser=QMB"));
    if (QTest::currentTestFailed())
        return;
    // The same browser, still alone, with its one frame.
    QCOMPARE(processesOf(m_browserProgram), QList<qint64> {browser});
    QCOMPARE(framesOf(browser).size(), 1);
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::skinnyModeTwice_hidesThenShowsToolbar_checkMarkFollows()
{
    QProcess launcher;
    const qint64 browser = loginAsHero(launcher, QStringLiteral("pw"));
    if (browser < 0)
        return;
    QString frame;
    QVERIFY(desktop::waitSteadily([&] { return !(frame = windowTitled(browser, DefaultCaption)).isEmpty(); }, 10000));
    // The page reports itself painted as the engine draws it; on a busy machine the frame's window
    // shows that picture a little later.
    int toolbarShown = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((toolbarShown = pageTop(grab(frame))) > 0, "the game page's header is not in the frame",
                              10000);

    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    const qint64 pid = launcher.processId();
    // The "Utilities" submenu with "Skinny Mode" highlighted, the same way each time, so that two
    // pictures of it differ only by the check mark.
    const auto openSkinnyMode = [&]() -> QString {
        if (!desktop::openTrayMenu(QStringLiteral("qellauncher"), icon))
            return {};
        const QStringList before = visibleWindowsOf(pid);
        // Links, Utilities, into its submenu (Take Screenshot), Play List, Skinny Mode.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")});
        QString submenu;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (const QString &window : visibleWindowsOf(pid)) {
                    if (!before.contains(window))
                        submenu = window;
                }
                return !submenu.isEmpty();
            },
            5000);
        if (!opened)
            return {};
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down")});
        // Drawn with the highlight on the third of its four rows (its right end differs from the
        // first row's), and no longer changing.
        QImage last;
        const bool drawn = desktop::waitSteadily(
            [&] {
                const QImage now = grab(submenu);
                const bool steady = !now.isNull() && now == last;
                last = now;
                const int x = now.width() - 6;
                return steady && now.pixel(x, now.height() / 8) != now.pixel(x, now.height() * 5 / 8);
            },
            10000);
        return drawn ? submenu : QString();
    };

    QList<QImage> menus;
    QList<int> tops {toolbarShown};
    for (int toggle = 1; toggle <= 2; ++toggle) {
        const QString submenu = openSkinnyMode();
        QVERIFY2(!submenu.isEmpty(), "the Utilities submenu did not open");
        menus << grab(submenu);
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        int top = -1;
        QTRY_VERIFY_WITH_TIMEOUT((top = pageTop(grab(frame))) != tops.last() && top > 0, 10000);
        tops << top;
    }
    const QString submenu = openSkinnyMode();
    QVERIFY2(!submenu.isEmpty(), "the Utilities submenu did not open");
    menus << grab(submenu);
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("Escape")});

    // The toolbar went, and came back: the page moved up by its height and down again.
    QVERIFY2(tops[1] < tops[0] && tops[2] == tops[0],
             qPrintable(QStringLiteral("page top: %1, %2, %3").arg(tops[0]).arg(tops[1]).arg(tops[2])));
    // The check mark: set while the toolbar was hidden, gone again after; the only change is on the
    // "Skinny Mode" row (the third of four), at its left, where the mark is drawn.
    QVERIFY(!menus[0].isNull() && !menus[1].isNull() && !menus[2].isNull());
    QCOMPARE(difference(menus[0], menus[2]).pixels, 0);
    const Difference checked = difference(menus[0], menus[1]);
    QVERIFY2(checked.pixels > 0, "the check mark did not change");
    const int height = menus[0].height();
    QVERIFY2(checked.area.center().y() > height / 2 && checked.area.center().y() < height * 3 / 4
                 && checked.area.right() < menus[0].width() / 3,
             qPrintable(QStringLiteral("changed area %1,%2 %3x%4 of %5x%6")
                            .arg(checked.area.x())
                            .arg(checked.area.y())
                            .arg(checked.area.width())
                            .arg(checked.area.height())
                            .arg(menus[0].width())
                            .arg(height)));
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::trayExit_closesBothPrograms()
{
    QProcess launcher;
    const qint64 browser = loginAsHero(launcher, QStringLiteral("pw"));
    if (browser < 0)
        return;

    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}); // "Exit"
    QVERIFY(launcher.waitForFinished(20000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(m_browserProgram).isEmpty(), 20000);
    QVERIFY(platform::FindWindow(protocol::BrowserStatusTitle).isNull());
    QVERIFY(platform::FindWindow(protocol::LauncherStatusTitle).isNull());
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

// ---- The browser's end, statusmsg as the launcher ----

void tst_LoginProcess::pageOrCaptionWithoutSeparator_reportsErrorInGotData_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("caption without ;") << 10 << QStringLiteral("Only a caption");
    QTest::newRow("empty caption and icon") << 10 << QString();
    QTest::newRow("address without ;") << 12 << QStringLiteral("%SITE%/tqchar.asp");
    QTest::newRow("empty page") << 12 << QString();
}

void tst_LoginProcess::pageOrCaptionWithoutSeparator_reportsErrorInGotData()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    text.replace(QStringLiteral("%SITE%"), m_desktop.site.address());
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    const qsizetype requestsBefore = m_desktop.site.requests().size();

    QCOMPARE(sendCopyData(code, text).exitCode, 0);

    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_boxes).size(), 1, 5000);
    const QJsonObject box = readBoxes(m_boxes).first();
    QCOMPARE(box.value(QLatin1String("title")).toString(), QStringLiteral("Error in GotData"));
    QCOMPARE(box.value(QLatin1String("style")).toInt(), 16);
    QVERIFY(box.value(QLatin1String("prompt")).toString().startsWith(QLatin1String("Err - ")));
    QVERIFY(messagesLog().contains(QLatin1String("Error in GotData")));
    // No page: nothing asked of the site, and for a page command no window either.
    QTest::qWait(1500);
    QCOMPARE(m_desktop.site.requests().size(), requestsBefore);
    if (code == protocol::CopyDataCode::OpenPage)
        QVERIFY(visibleWindowsOf(m_browser->processId()).isEmpty());
    QVERIFY(answersHeartbeat());
}

void tst_LoginProcess::unlistedCopyDataCode_showsNothing_answersOn()
{
    // Its two lines go to the hidden message list, which nothing outside can see.
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    const qsizetype requestsBefore = m_desktop.site.requests().size();
    QCOMPARE(sendCopyData(77, QStringLiteral("Hello; there")).exitCode, 0);
    QTest::qWait(1000);
    QVERIFY(visibleWindowsOf(m_browser->processId()).isEmpty());
    QCOMPARE(m_desktop.site.requests().size(), requestsBefore);
    QVERIFY(answersHeartbeat());
    QVERIFY(readBoxes(m_boxes).isEmpty());
    QVERIFY(messagesLog().isEmpty());
}

void tst_LoginProcess::heartbeat55_answeredWith11()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    StatusMsgListener launcher(protocol::LauncherStatusTitle);
    QVERIFY(launcher.waitUntilFound());
    QCOMPARE(sendRegistered(protocol::MessageCode::Heartbeat).exitCode, 0);
    QCOMPARE(answerCode(launcher.nextLine(10000)), int(protocol::MessageCode::Acknowledge));
    // Exactly once.
    QTest::qWait(500);
    QCOMPARE(launcher.lines().size(), 1);
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::close200_closesStatusWindow()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    StatusMsgListener launcher(protocol::LauncherStatusTitle);
    QVERIFY(launcher.waitUntilFound());
    QCOMPARE(sendRegistered(protocol::MessageCode::Close).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(platform::FindWindow(protocol::BrowserStatusTitle).isNull(), 5000);
    // Its last window gone, the browser ends; it answered nothing.
    QVERIFY(m_browser->waitForFinished(10000));
    QCOMPARE(m_browser->exitStatus(), QProcess::NormalExit);
    QVERIFY(launcher.lines().isEmpty());
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::toggleToolbarTwice_answersWhatTheFrameShows()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    StatusMsgListener launcher(protocol::LauncherStatusTitle);
    QVERIFY(launcher.waitUntilFound());
    QCOMPARE(sendCopyData(protocol::CopyDataCode::CaptionAndIcon, QStringLiteral("Toolbar;")).exitCode, 0);
    QString frame;
    QVERIFY(desktop::waitSteadily(
        [&] { return !(frame = windowTitled(m_browser->processId(), QStringLiteral("Toolbar"))).isEmpty(); }, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(toolbarIn(grab(frame)), 5000);

    QList<int> answers;
    for (int toggle = 1; toggle <= 2; ++toggle) {
        QCOMPARE(sendCopyData(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText).exitCode, 0);
        answers << answerCode(launcher.nextLine(10000));
        // The answer tells what the frame now shows.
        const bool shown = answers.last() == protocol::MessageCode::ToolbarShown;
        QTRY_COMPARE_WITH_TIMEOUT(toolbarIn(grab(frame)), shown, 5000);
    }
    // Hidden, then shown again: the first state.
    QCOMPARE(answers, (QList<int> {protocol::MessageCode::ToolbarHidden, protocol::MessageCode::ToolbarShown}));
    QCOMPARE(launcher.lines().size(), 2);
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::toggleToolbarWithoutLauncher_flipsAndReportsResponseFailure()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    // The frame comes up for the command, with its toolbar, which the command then hides.
    QCOMPARE(sendCopyData(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_boxes).size(), 1, 5000);
    const QJsonObject box = readBoxes(m_boxes).first();
    QCOMPARE(box.value(QLatin1String("title")).toString(), protocol::ResponseFailureTitle);
    QCOMPARE(box.value(QLatin1String("style")).toInt(), 64);
    QCOMPARE(box.value(QLatin1String("prompt")).toString(), protocol::TargetMissingText);
    QVERIFY(messagesLog().contains(protocol::ResponseFailureTitle));
    QStringList frames;
    QVERIFY(desktop::waitSteadily([&] { return (frames = framesOf(m_browser->processId())).size() == 1; }, 10000));
    QTRY_VERIFY2_WITH_TIMEOUT(!toolbarIn(grab(frames.first())), "the toolbar is still shown", 5000);

    // With the launcher back, the next toggle shows it again and says so.
    StatusMsgListener launcher(protocol::LauncherStatusTitle);
    QVERIFY(launcher.waitUntilFound());
    QCOMPARE(sendCopyData(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText).exitCode, 0);
    QCOMPARE(answerCode(launcher.nextLine(10000)), int(protocol::MessageCode::ToolbarShown));
    QTRY_VERIFY_WITH_TIMEOUT(toolbarIn(grab(frames.first())), 5000);
    QCOMPARE(readBoxes(m_boxes).size(), 1);
}

void tst_LoginProcess::restoreWithoutFrame_opensHomePageOnce()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    const qsizetype homeBefore = m_desktop.site.requestsFor(QStringLiteral("/")).size();
    QCOMPARE(sendCopyData(protocol::CopyDataCode::Restore, protocol::RestoreText).exitCode, 0);
    QVERIFY(desktop::waitSteadily([&] { return framesOf(m_browser->processId()).size() == 1; }, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requestsFor(QStringLiteral("/")).size() > homeBefore, 20000);
    QTest::qWait(1500);
    const QList<QJsonObject> home = m_desktop.site.requestsFor(QStringLiteral("/"));
    QCOMPARE(home.size(), homeBefore + 1);
    QCOMPARE(home.last().value(QLatin1String("method")).toString(), QStringLiteral("GET"));
    QVERIFY(readBoxes(m_boxes).isEmpty());
}

void tst_LoginProcess::openPage_notAWebAddress_opensNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd;name=x&Browser=QMB");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1);name=x&Browser=QMB");
}

void tst_LoginProcess::openPage_notAWebAddress_opensNothing()
{
    QFETCH(QString, text);
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sendCopyData(protocol::CopyDataCode::OpenPage, text).exitCode, 0);
    QTest::qWait(1500);
    QVERIFY(visibleWindowsOf(m_browser->processId()).isEmpty());
    QVERIFY(answersHeartbeat());
}

void tst_LoginProcess::openPage_oneMiBText_browserAnswersOn()
{
    startWaitingBrowser();
    if (QTest::currentTestFailed())
        return;
    // 1 MiB of UTF-16: the largest text a frame may carry.
    QByteArray text = (m_desktop.site.url(QStringLiteral("/tqchar.asp")) + QStringLiteral(";name=")).toUtf8();
    text += QByteArray(512 * 1024 - text.size(), 'a');
    const QString file = QDir::current().filePath(QStringLiteral("big.txt"));
    QFile big(file);
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(text);
    big.close();
    const Sent sent = statusmsg({protocol::BrowserStatusTitle, QStringLiteral("--text-file"), file,
                                 QStringLiteral("--code"), QString::number(protocol::CopyDataCode::OpenPage),
                                 QStringLiteral("--timeout"), QStringLiteral("30000")},
                                40000);
    QVERIFY2(sent.exitCode == 0, qPrintable(sent.output));
    QVERIFY(answersHeartbeat());
}

QTEST_GUILESS_MAIN(tst_LoginProcess)
#include "tst_login_process.moc"

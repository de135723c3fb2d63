// The real launcher and game browser on a Wayland compositor (headless weston), against the local
// game site. There is no input to inject on Wayland, so the login is handed to the browser as the
// launcher's login window hands it: the caption, then the game page as a form post, as window
// messages (statusmsg). What the compositor keeps to itself (a notification area, window
// placement) is told, never a crash.
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/ProgramCopies.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StatusMsgListener.h"
#include "tests/support/WestonSession.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString RefusedTrayPrompt = QStringLiteral("Unable to add icon to system tray!");
const QString PlacementNote = QStringLiteral("The Wayland compositor places windows itself");
constexpr int WaitMs = 30000;

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// statusmsg as the sender of a copy-data message; true when the window took it.
bool sendCopyData(const QString &title, int code, const QString &text)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.setStandardOutputFile(QProcess::nullDevice());
    sender.start(StatusMsgProgram,
                 {title, QStringLiteral("--text"), text, QStringLiteral("--code"), QString::number(code)});
    return sender.waitForFinished(15000) && sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0;
}

} // namespace

class tst_WaylandProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void launcher_showsLoginWindowAndNews_saysWhatTheCompositorRefuses();
    void login_handedToBrowser_postsAndShowsGamePage();

private:
    // Starts one of the programs of the folder on the compositor; its error output goes to a file.
    void start(QProcess &process, const QString &program, const QStringList &arguments = {});
    void startLauncher();
    qsizetype beacons(const QString &path) const { return m_desktop.site.requestsFor(path).size(); }
    QList<QJsonObject> boxes() const { return readBoxes(m_boxes); }
    QStringList boxPrompts() const;
    // No box titled as an error of the programs ("Error in ...") came up.
    void verifyNoErrorBoxes() const;

    WestonSession m_compositor;
    ProcessDesktop<GameSiteProcess> m_desktop;
    QString m_folder;
    QString m_boxes;
    QString m_forms;
    QProcess m_launcher;
    QProcess m_browser;
};

void tst_WaylandProcess::initTestCase()
{
    const QString missing = WestonSession::missing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs ") + missing));
    QVERIFY2(m_compositor.start(QDir::current().filePath(QStringLiteral("wayland"))), "weston did not start");
    VERIFY_STARTED(m_desktop.startSite(QStringLiteral("127.0.0.1"),
                                       {{"Community", "/community"}, {"Vote", "/vote"}, {"Search", "/search?q="}}));

    // Copies in a folder of their own: the browser writes its message log beside itself.
    m_folder = QDir::current().filePath(QStringLiteral("program"));
    QVERIFY(copyProgramsInto(m_folder));
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
    m_forms = QDir::current().filePath(QStringLiteral("forms.txt"));
}

void tst_WaylandProcess::init()
{
    RemoveAllSettings();
    QFile::remove(m_boxes);
    QFile::remove(m_forms);
}

void tst_WaylandProcess::cleanup()
{
    for (QProcess *process : {&m_browser, &m_launcher}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
}

void tst_WaylandProcess::cleanupTestCase()
{
    const bool compositorRan = m_compositor.running();
    m_compositor.stop();
    // The programs came and went; the compositor lived through them.
    QVERIFY2(compositorRan, qPrintable(readText(m_compositor.logPath())));
}

void tst_WaylandProcess::start(QProcess &process, const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    env.insert(QStringLiteral("TARVEL_TEST_FORMS"), m_forms);
    process.setProcessEnvironment(m_compositor.programEnvironment(env));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QDir::current().filePath(program + QStringLiteral(".err")));
    process.start(m_folder + QLatin1Char('/') + program, arguments);
    QVERIFY(process.waitForStarted());
}

void tst_WaylandProcess::startLauncher()
{
    start(m_launcher, QStringLiteral("qellauncher"));
    if (QTest::currentTestFailed())
        return;
    // Its status window, the other programs' way in, is up once the hub has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::LauncherStatusTitle).isNull(), WaitMs);
}

QStringList tst_WaylandProcess::boxPrompts() const
{
    QStringList prompts;
    for (const QJsonObject &box : boxes())
        prompts << box.value(QLatin1String("prompt")).toString();
    return prompts;
}

void tst_WaylandProcess::verifyNoErrorBoxes() const
{
    for (const QJsonObject &box : boxes()) {
        const QString title = box.value(QLatin1String("title")).toString();
        QVERIFY2(!title.startsWith(QLatin1String("Error")),
                 qPrintable(title + QStringLiteral(": ") + box.value(QLatin1String("prompt")).toString()));
    }
}

void tst_WaylandProcess::launcher_showsLoginWindowAndNews_saysWhatTheCompositorRefuses()
{
    const qsizetype newsBefore = beacons(QStringLiteral("/beacon/news-shown"));
    startLauncher();
    if (QTest::currentTestFailed())
        return;

    // The login window is loaded and its news panel painted the site's news.
    QTRY_VERIFY_WITH_TIMEOUT(readText(m_forms).split(QLatin1Char('\n')).contains(QStringLiteral("frmLauncher")),
                             WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(beacons(QStringLiteral("/beacon/news-shown")) > newsBefore, WaitMs);
    // No notification area on this desktop: the player is told, once.
    QCOMPARE(boxPrompts().count(RefusedTrayPrompt), 1);
    // The window could not be centred: said on the error output.
    QTRY_VERIFY_WITH_TIMEOUT(
        readText(QDir::current().filePath(QStringLiteral("qellauncher.err"))).contains(PlacementNote), 5000);
    QTest::qWait(1000);
    QCOMPARE(m_launcher.state(), QProcess::Running);
    verifyNoErrorBoxes();
}

void tst_WaylandProcess::login_handedToBrowser_postsAndShowsGamePage()
{
    // The test starts the browser as the launcher's login does: none is started ahead of it.
    platform::WriteSetting(QStringLiteral("Tarvel Explorer Standard"), QStringLiteral("Settings"),
                           QStringLiteral("Prestart"), QStringLiteral("0"));
    startLauncher();
    if (QTest::currentTestFailed())
        return;
    // As the launcher's login does when no browser runs: the browser, started to wait for a page.
    start(m_browser, QStringLiteral("tvb"), {QStringLiteral("-wait")});
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow(protocol::BrowserStatusTitle).isNull(), WaitMs);
    const qsizetype postsBefore = m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size();
    const qsizetype shownBefore = beacons(QStringLiteral("/beacon/game-shown"));

    QVERIFY(sendCopyData(protocol::BrowserStatusTitle, protocol::CopyDataCode::CaptionAndIcon,
                         QStringLiteral("Tarvel Explorer Standard;")));
    QVERIFY(sendCopyData(protocol::BrowserStatusTitle, protocol::CopyDataCode::OpenPage,
                         m_desktop.site.url(QStringLiteral("/tqchar.asp;name=Hero&password=pw&Browser=QMB"))));

    // The page reached the site as the form post ...
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).size() > postsBefore, WaitMs);
    const QJsonObject post = m_desktop.site.requestsFor(QStringLiteral("/tqchar.asp")).last();
    QCOMPARE(post.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    const QString body = post.value(QLatin1String("body")).toString();
    QVERIFY2(body == QLatin1String("name=Hero&password=pw&Browser=QMB")
                 || body == QLatin1String("name=Hero&password=********&Browser=QMB"),
             qPrintable(body));
    // ... and its answer was painted in the browser's frame on the compositor.
    QTRY_VERIFY_WITH_TIMEOUT(beacons(QStringLiteral("/beacon/game-shown")) > shownBefore, WaitMs);
    const QUrlQuery shown(QUrl(m_desktop.site.requestsFor(QStringLiteral("/beacon/game-shown"))
                                   .last()
                                   .value(QLatin1String("target"))
                                   .toString())
                              .query());
    QCOMPARE(shown.queryItemValue(QStringLiteral("greeting"), QUrl::FullyDecoded),
             QStringLiteral("Welcome back, Hero!"));

    // Both programs live on; "Exit" from the launcher's side ends the browser normally.
    QTest::qWait(1000);
    QCOMPARE(m_launcher.state(), QProcess::Running);
    QCOMPARE(m_browser.state(), QProcess::Running);
    verifyNoErrorBoxes();
    QVERIFY(sendCopyData(protocol::BrowserStatusTitle, protocol::CopyDataCode::Exit, protocol::ExitText));
    QVERIFY(m_browser.waitForFinished(WaitMs));
    QCOMPARE(m_browser.exitStatus(), QProcess::NormalExit);
}

QTEST_GUILESS_MAIN(tst_WaylandProcess)
#include "tst_wayland_process.moc"

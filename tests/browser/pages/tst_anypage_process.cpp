// What any page can do to the real tvb, served by the game site and driven as a player drives it
// (the address box typed into, links clicked, under a window manager): a page that moves itself on
// leaves the address box on what is shown; a page made from a form is not sent again when its
// renderer dies, and "Try again" asks first; a popup that empties its title over and over gets one
// box at a time while pages go on loading; a file a page leads to is saved with a message.
#include "common/history/VisitedHistory.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/FailurePageView.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/RecordedHistory.h"
#include "tests/support/ScreenColour.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sqlite3.h>

using failurepage::renderers;
using failurepage::tryAgainButton;
using history::VisitedHistory;

namespace {

constexpr int LoadMs = 60000;
// How long a state that must not change is watched.
constexpr int SteadyMs = 2000;
const QPoint AddressBox(260, 11);
constexpr QRgb LinkColour = qRgb(0x20, 0x80, 0xd0);

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

QStringList boxTitles(const QList<QJsonObject> &boxes)
{
    QStringList titles;
    for (const QJsonObject &box : boxes)
        titles << box[QLatin1String("title")].toString();
    return titles;
}

} // namespace

// Each test function runs as a test of its own (listed in this folder's CMakeLists.txt).
class tst_AnyPageProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pageMovesOn_addressBoxShowsWhatIsShown_data();
    void pageMovesOn_addressBoxShowsWhatIsShown();
    void postedPageCrashes_notSentAgain_tryAgainAsks_data();
    void postedPageCrashes_notSentAgain_tryAgainAsks();
    void titleEmptiedOverAndOver_oneBoxAtATime_pagesGoOnLoading();
    void fileLinked_savedWithMessage_addressStays_data();
    void fileLinked_savedWithMessage_addressStays();

private:
    // Starts tvb on the game site's home page and returns its frame once that page has loaded.
    QString startBrowser();
    void typeIntoAddressBox(const QString &text);
    // What the address box holds, copied out of it as a player would.
    QString addressBoxText();
    qsizetype requestsFor(const QString &path, const QByteArray &method = "GET") const;
    QStringList loadedForms() const;

    ProcessDesktop<GameSiteProcess> m_desktop;
    StandaloneBrowser m_browser;
    QString m_frame;
    QString m_forms;
};

void tst_AnyPageProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xwininfo");
    // Not the game site's domain: the address box shows the pages' own addresses.
    VERIFY_STARTED(m_desktop.start(QStringLiteral("game.example")));
    QVERIFY(m_browser.install(QDir::currentPath()));
    m_forms = QDir::current().filePath(QStringLiteral("forms.txt"));
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_FORMS"), m_forms);
}

void tst_AnyPageProcess::init()
{
    // A browser kept from the story before keeps its settings. A new one starts with no history
    // either: its home page's visit is what tells that it has loaded.
    if (m_frame.isEmpty()) {
        RemoveAllSettings();
        const QString history = VisitedHistory::DefaultPath();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(history + suffix);
        QVERIFY(!QFileInfo::exists(history));
    }
    QFile::remove(m_browser.boxes());
    QFile::remove(m_forms);
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_BOX_ANSWERS"), QString());
}

void tst_AnyPageProcess::cleanup()
{
    // The pages that move on are typed one after another into one browser, as a player would; every
    // other story, and any after a failure, starts from a new one.
    if (!QTest::currentTestFailed()
        && qstrcmp(QTest::currentTestFunction(), "pageMovesOn_addressBoxShowsWhatIsShown") == 0)
        return;
    m_browser.kill();
    m_frame.clear();
}

void tst_AnyPageProcess::cleanupTestCase()
{
    m_browser.kill();
    m_desktop.windowManager.stop();
}

QString tst_AnyPageProcess::startBrowser()
{
    m_frame = m_browser.start(LoadMs);
    if (m_frame.isEmpty())
        return {};
    // The home page has loaded: the address box holds its address and takes what is typed.
    if (!QTest::qWaitFor(
            [&] {
                return recordedNames().contains(VisitedHistory::VisitName(m_desktop.site.url(QStringLiteral("/"))));
            },
            LoadMs))
        return {};
    return m_frame;
}

void tst_AnyPageProcess::typeIntoAddressBox(const QString &text)
{
    desktop::typeIntoBox(m_frame, AddressBox, text);
}

QStringList tst_AnyPageProcess::loadedForms() const
{
    QFile file(m_forms);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString tst_AnyPageProcess::addressBoxText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(AddressBox.x()),
             QString::number(AddressBox.y()), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("Escape")});
    // Nothing copied (the box not reached yet) reads as an empty box: the caller asks again.
    QString text;
    if (!QTest::qWaitFor([&] { return !(text = clipboard->text()).isEmpty(); }, 5000))
        return {};
    return text;
}

qsizetype tst_AnyPageProcess::requestsFor(const QString &path, const QByteArray &method) const
{
    qsizetype count = 0;
    for (const QJsonObject &request : m_desktop.site.requestsFor(path))
        count += request[QLatin1String("method")].toString().toLatin1() == method ? 1 : 0;
    return count;
}

void tst_AnyPageProcess::pageMovesOn_addressBoxShowsWhatIsShown_data()
{
    // {other} is the same site under another host name ("localhost:<port>"): another site to the box.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");

    const QString target = QStringLiteral("{other}/tests/tavern.asp?n=");
    QTest::newRow("location.replace while loading")
        << QStringLiteral("/tests/move.asp?how=replace&to=") + target + QStringLiteral("1")
        << target + QStringLiteral("1");
    QTest::newRow("location.replace after the load")
        << QStringLiteral("/tests/move.asp?how=later&to=") + target + QStringLiteral("2")
        << target + QStringLiteral("2");
    QTest::newRow("a refresh tag") << QStringLiteral("/tests/move.asp?how=refresh&to=") + target + QStringLiteral("3")
                                   << target + QStringLiteral("3");
    QTest::newRow("the server's redirect")
        << QStringLiteral("/tests/redirect.asp?to=") + target + QStringLiteral("4") << target + QStringLiteral("4");
}

void tst_AnyPageProcess::pageMovesOn_addressBoxShowsWhatIsShown()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    const QString other = QStringLiteral("http://localhost:%1").arg(m_desktop.site.port());
    shown.replace(QStringLiteral("{other}"), other);
    const QByteArray to = QUrl::toPercentEncoding(shown);
    page = m_desktop.site.address() + page.left(page.indexOf(QLatin1String("to=")) + 3) + QString::fromLatin1(to);
    if (m_frame.isEmpty())
        QVERIFY(!startBrowser().isEmpty());

    typeIntoAddressBox(page);
    QTRY_VERIFY2_WITH_TIMEOUT(recordedNames().contains(VisitedHistory::VisitName(shown)),
                              qPrintable(QStringLiteral("recorded: ") + recordedNames().join(QStringLiteral(" | "))),
                              LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(addressBoxText(), shown, LoadMs);
}

void tst_AnyPageProcess::postedPageCrashes_notSentAgain_tryAgainAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("postsAfterTryAgain");

    QTest::newRow("yes: sent once more") << 6 << 2;
    QTest::newRow("no: not sent") << 7 << 1;
}

void tst_AnyPageProcess::postedPageCrashes_notSentAgain_tryAgainAsks()
{
    QFETCH(int, answer);
    QFETCH(int, postsAfterTryAgain);
    const QString posted = QStringLiteral("/tests/posted.asp");
    const QString shown = QStringLiteral("/beacon/posted-shown");
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_BOX_ANSWERS"),
                             QStringLiteral("Send Form Again=%1").arg(answer));
    QVERIFY(!startBrowser().isEmpty());
    const qsizetype shownBefore = requestsFor(shown);
    const qsizetype postsBefore = requestsFor(posted, "POST");
    const auto shownSince = [&] { return requestsFor(shown) - shownBefore; };
    const auto postsSince = [&] { return requestsFor(posted, "POST") - postsBefore; };

    // The page sends its form by itself; the answer is shown in a tab of its own.
    typeIntoAddressBox(m_desktop.site.url(QStringLiteral("/tests/sendform.asp")));
    QTRY_COMPARE_WITH_TIMEOUT(shownSince(), 1, LoadMs);
    QCOMPARE(postsSince(), 1);
    QVERIFY(m_desktop.site.requestsFor(posted).constLast()[QLatin1String("body")].toString().contains(
        QLatin1String("item=Ember+Blade")));

    // The home page's tab goes (its renderer would be killed too, and its reload could come to the front).
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Tab")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")});
    QTRY_COMPARE_WITH_TIMEOUT(loadedForms().count(QStringLiteral("frmTarvelBrowser")), 1, LoadMs);
    QList<qint64> pids;
    QVERIFY(QTest::qWaitFor([&] { return !(pids = renderers(m_browser.pid())).isEmpty(); }, LoadMs));
    for (const qint64 pid : pids)
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QRect button;
    QVERIFY2(QTest::qWaitFor([&] { return !(button = tryAgainButton(m_frame)).isNull(); }, LoadMs), "no failure page");
    QTest::qWait(SteadyMs);
    QCOMPARE(postsSince(), 1);
    QVERIFY(readBoxes(m_browser.boxes()).isEmpty());

    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(button.center().x()),
             QString::number(button.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_browser.boxes()).size(), 1, LoadMs);
    const QJsonObject box = readBoxes(m_browser.boxes()).constFirst();
    QCOMPARE(box[QLatin1String("title")].toString(), QStringLiteral("Send Form Again"));
    QCOMPARE(box[QLatin1String("style")].toInt() & 0xff, 4 | 32);
    if (postsAfterTryAgain > 1) {
        QTRY_COMPARE_WITH_TIMEOUT(shownSince(), 2, LoadMs);
        const QList<QJsonObject> posts = m_desktop.site.requestsFor(posted);
        QCOMPARE(posts.constLast()[QLatin1String("body")].toString(),
                 posts.at(posts.size() - 2)[QLatin1String("body")].toString());
    } else {
        QTest::qWait(SteadyMs);
        QVERIFY(!tryAgainButton(m_frame).isNull());
    }
    QCOMPARE(postsSince(), postsAfterTryAgain);
    // Never asked for without its form.
    QCOMPARE(requestsFor(posted), 0);
}

void tst_AnyPageProcess::titleEmptiedOverAndOver_oneBoxAtATime_pagesGoOnLoading()
{
    // The boxes of the emptied title are shown for real.
    m_browser.setEnvironment(QStringLiteral("TARVEL_TEST_BOX_ANSWERS"), QStringLiteral("Message=show"));
    const QString ticks = QStringLiteral("/beacon/busy-tick");
    QVERIFY(!startBrowser().isEmpty());
    typeIntoAddressBox(m_desktop.site.url(
        QStringLiteral("/tests/open.asp?features=width=300,height=200&target=/tests/busytitle.asp")));
    const auto boxes = [this] { return WindowManager::windowsTitled(m_browser.pid(), QStringLiteral("Message")); };
    // The popup has come and emptied its title: the box is on its way, then on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_browser.boxes()).size(), 1, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, LoadMs);

    for (int round = 1; round <= 2; ++round) {
        // While the box is open, the title goes on being emptied and the popup's page goes on asking
        // the site: one box all along.
        const qsizetype before = requestsFor(ticks);
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < SteadyMs) {
            QVERIFY(boxes().size() <= 1);
            QTest::qWait(100);
        }
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor(ticks) >= before + 5, LoadMs);
        QCOMPARE(readBoxes(m_browser.boxes()).size(), round);

        // Closed by the player: the next emptied title brings one box again. (A look at the windows
        // can miss one while the popup's title changes under it: the box is looked for again.)
        QStringList open;
        QVERIFY(QTest::qWaitFor([&] { return (open = boxes()).size() == 1; }, LoadMs));
        const QString box = open.constFirst();
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_browser.boxes()).size(), round + 1, LoadMs);
    }
    for (const QJsonObject &box : readBoxes(m_browser.boxes())) {
        QCOMPARE(box[QLatin1String("prompt")].toString(), QStringLiteral("bob"));
        QCOMPARE(box[QLatin1String("title")].toString(), QStringLiteral("Message"));
    }
}

void tst_AnyPageProcess::fileLinked_savedWithMessage_addressStays_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<int>("size");

    QTest::newRow("an answer to be saved")
        << QStringLiteral("name=map.dat&size=300000") << QStringLiteral("map.dat") << 300000;
    QTest::newRow("a type no browser shows")
        << QStringLiteral("name=x&size=2048&as=octet") << QStringLiteral("download.asp") << 2048;
}

void tst_AnyPageProcess::fileLinked_savedWithMessage_addressStays()
{
    QFETCH(QString, query);
    QFETCH(QString, savedAs);
    QFETCH(int, size);
    const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QFile::remove(downloads.filePath(savedAs));
    QVERIFY(!startBrowser().isEmpty());
    const QString page = m_desktop.site.url(QStringLiteral("/tests/getfile.asp?") + query);
    typeIntoAddressBox(page);
    const QRect client = WindowManager::clientGeometry(m_frame);
    const QPoint middle(client.width() / 2, client.height() / 2);
    QVERIFY(screen::waitForColour(m_frame, middle, LinkColour, LoadMs));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(middle.x()),
             QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("1")});

    QTRY_COMPARE_WITH_TIMEOUT(readBoxes(m_browser.boxes()).size(), 1, LoadMs);
    const QJsonObject box = readBoxes(m_browser.boxes()).constFirst();
    QCOMPARE(box[QLatin1String("title")].toString(), QStringLiteral("Download Complete"));
    QCOMPARE(box[QLatin1String("style")].toInt(), 64);
    QVERIFY2(box[QLatin1String("prompt")].toString().endsWith(downloads.filePath(savedAs)),
             qPrintable(box[QLatin1String("prompt")].toString()));
    QCOMPARE(QFileInfo(downloads.filePath(savedAs)).size(), qint64(size));
    // The page is still there, and so is its address.
    QCOMPARE(screen::colourAt(m_frame, middle) | 0xff000000u, LinkColour | 0xff000000u);
    QCOMPARE(addressBoxText(), page);
    QTest::qWait(SteadyMs);
    QCOMPARE(boxTitles(readBoxes(m_browser.boxes())), QStringList {QStringLiteral("Download Complete")});
}

QTEST_MAIN(tst_AnyPageProcess)
#include "tst_anypage_process.moc"

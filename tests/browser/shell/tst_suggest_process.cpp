// The address box's suggestions in the real tvb, as a player uses them across sessions: pages
// visited in one run of the browser are suggested in the next while the player types, a suggestion
// is taken with Down and Enter, and what must not be suggested (the game site's pages, pictures and
// archives) never comes up first although visited last. The list drops under the box while the
// player types, and the typing goes on in the box.
#include "tests/support/DesktopInput.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include "common/history/VisitedHistory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

constexpr int LoadMs = 60000;
// How long a state that must not change is watched.
constexpr int SteadyMs = 1500;
const QPoint AddressBox(260, 11);

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

} // namespace

class tst_SuggestProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void visitedInOneRun_suggestedInTheNext_data();
    void visitedInOneRun_suggestedInTheNext();
    void whileTyping_listDropsUnderTheBox_data();
    void whileTyping_listDropsUnderTheBox();

private:
    // The browser's window under the address box that lists the suggestions; empty when none.
    QString suggestionList() const;
    bool startBrowser();
    // Clicks into the address box and replaces its text by typing.
    void typeIntoAddressBox(const QString &text);
    QString otherSite(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2")
            .arg(m_desktop.site.address().section(QLatin1Char(':'), -1), path);
    }

    ProcessDesktop<> m_desktop;
    StandaloneBrowser m_browser;
    QString m_frame;
    bool m_visited = false;
};

void tst_SuggestProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    // One server, two sites: the game's on 127.0.0.1, another on localhost.
    VERIFY_STARTED(m_desktop.start(QStringLiteral("127.0.0.1")));
    // The home page tells the site once it is shown: by then the address box holds its address.
    m_desktop.site.setPage("/", "<!DOCTYPE html><html><head><title>Home</title></head><body>Home<script>"
                                "addEventListener('pageshow', function () { fetch('/shown', {cache: 'no-store'}); });"
                                "</script></body></html>");
    RemoveAllSettings();
    QVERIFY(m_browser.install(QDir::currentPath()));

    // The first run: the player visits two pages of the other site and one of the game's.
    QVERIFY(startBrowser());
    for (const QString &address :
         {otherSite("/fish/fresh"), otherSite("/other/page7"), m_desktop.site.url("/fish/game")}) {
        typeIntoAddressBox(address);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QByteArray path = QUrl(address).path().toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested(path), LoadMs);
    }
    // The browser has written the visits.
    history::VisitedHistory visited;
    QTRY_COMPARE_WITH_TIMEOUT(
        visited.MatchingNames(history::VisitedHistory::NormalHistoryEntry, QStringLiteral("*/fish/*")).size(), 2,
        LoadMs);
    m_browser.kill();
    // Visited since (a picture, an archive): the newest entries.
    for (const char *path : {"/fish/pic.gif", "/fish/shot.jpg", "/fish/all.zip"})
        QVERIFY(visited.RecordVisit(otherSite(QLatin1String(path))));
    QVERIFY(readBoxes(m_browser.boxes()).isEmpty());
}

void tst_SuggestProcess::cleanup()
{
    m_browser.kill();
}

bool tst_SuggestProcess::startBrowser()
{
    const qsizetype shown = m_desktop.site.targets().count("/shown");
    m_frame = m_browser.start(LoadMs);
    return !m_frame.isEmpty()
           && QTest::qWaitFor([&] { return m_desktop.site.targets().count("/shown") > shown; }, LoadMs);
}

void tst_SuggestProcess::typeIntoAddressBox(const QString &text)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_frame, QString::number(AddressBox.x()),
             QString::number(AddressBox.y()), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void tst_SuggestProcess::visitedInOneRun_suggestedInTheNext_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("opened"); // the page Down and Enter open; empty: none of the site's

    // The game's page and the picture and archive were visited later: they would come first.
    QTest::newRow("a word") << QStringLiteral("fish") << QByteArray("/fish/fresh");
    QTest::newRow("wildcard characters keep their meaning")
        << QStringLiteral("page[0-9]") << QByteArray("/other/page7");
    QTest::newRow("nothing found: the list stays empty") << QStringLiteral("no-such-page") << QByteArray();
}

void tst_SuggestProcess::visitedInOneRun_suggestedInTheNext()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, opened);
    QVERIFY(startBrowser());
    const qsizetype before = m_desktop.site.targets().size();
    typeIntoAddressBox(typed);
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (opened.isEmpty()) {
        // Down had nothing to step onto: Enter opens the typed text, which is no page of the site.
        QTest::qWait(SteadyMs);
        QCOMPARE(m_desktop.site.targets().mid(before), QList<QByteArray>());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.targets().size() > before, LoadMs);
    QTest::qWait(SteadyMs);
    QCOMPARE(m_desktop.site.targets().mid(before), QList<QByteArray> {opened});
}

QString tst_SuggestProcess::suggestionList() const
{
    const QRect frame = WindowManager::clientGeometry(m_frame);
    for (const QString &window : desktop::visibleWindowsOf(m_browser.pid())) {
        const QRect place = WindowManager::clientGeometry(window);
        if (window == m_frame || place.isNull() || frame.isNull())
            continue;
        // Its top edge under the box, its width over the box's middle.
        const QPoint box = frame.topLeft() + AddressBox;
        if (place.top() > box.y() && place.top() < box.y() + 40 && place.left() <= box.x() && place.right() >= box.x())
            return window;
    }
    return {};
}

void tst_SuggestProcess::whileTyping_listDropsUnderTheBox_data()
{
    QTest::addColumn<QString>("then"); // what the player does once the list is down
    QTest::addColumn<QByteArray>("opened"); // the page of the site that opens

    // First, while "/fish/fresh" is the one visited page with "fi" in it: the list's first entry.
    QTest::newRow("a click takes the entry") << QStringLiteral("click") << QByteArray("/fish/fresh");
    QTest::newRow("typing goes on in the box") << QStringLiteral("type") << QByteArray("/fish/new");
    QTest::newRow("Escape closes the list and keeps the text") << QStringLiteral("escape") << QByteArray("/fi");
}

void tst_SuggestProcess::whileTyping_listDropsUnderTheBox()
{
    QFETCH(QString, then);
    QFETCH(QByteArray, opened);
    QVERIFY(startBrowser());
    QVERIFY(suggestionList().isEmpty());
    const qsizetype before = m_desktop.site.targets().size();
    typeIntoAddressBox(otherSite("/fi"));
    QString list;
    QVERIFY(desktop::waitSteadily([&] { return !(list = suggestionList()).isEmpty(); }, LoadMs));
    if (then == QLatin1String("type")) {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("sh/new")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    } else if (then == QLatin1String("click")) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), list, QStringLiteral("20"),
                 QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("1")});
    } else {
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(suggestionList().isEmpty(), LoadMs);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.targets().size() > before, LoadMs);
    QTest::qWait(SteadyMs);
    QCOMPARE(m_desktop.site.targets().mid(before), QList<QByteArray> {opened});
    // The list went with the choice.
    QTRY_VERIFY_WITH_TIMEOUT(suggestionList().isEmpty(), LoadMs);
}

QTEST_MAIN(tst_SuggestProcess)
#include "tst_suggest_process.moc"

// What the browser's page windows leave in the visited-pages history: a page once it has loaded,
// at the address it loaded from, without a user name or password; nothing for a navigation that
// failed or a page left before it finished loading.
#include "browser/base/VisitedPages.h"

#include "common/history/VisitedHistory.h"
#include "common/webbrowser/WebBrowser.h"

#include "tests/support/ClosedPort.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/EngineWait.h"
#include "tests/support/ScriptedSite.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using history::VisitedHistory;

class tst_VisitedPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void navigation_data();
    void navigation();

private:
    static QStringList visited()
    {
        return browser::VisitedPages().MatchingNames(VisitedHistory::NormalHistoryEntry, QStringLiteral("*"));
    }

    ScriptedSite m_site;
    std::unique_ptr<webbrowser::WebBrowser> m_browser;
    int m_marks = 0;
};

void tst_VisitedPages::initTestCase()
{
    QVERIFY(m_site.start());
    m_site.setStatus("/missing", "404 Not Found");
    m_site.setStatus("/broken", "500 Internal Server Error");
    m_site.setPage("/slow", "<!DOCTYPE html><html><head><title>Slow</title></head><body>"
                            "<img src=\"/slow-picture\"></body></html>");
    m_site.hold("/slow-picture");
    m_browser = std::make_unique<webbrowser::WebBrowser>();
    m_browser->resize(400, 300);
    m_browser->show();
    browser::RecordLoadedPages(m_browser.get());
}

void tst_VisitedPages::navigation_data()
{
    // In the addresses, {site} is "127.0.0.1:<port>" of the test's site, {refusing} a port that
    // refuses the connection.
    QTest::addColumn<QString>("address");
    // A request the page makes once it is under way; empty: the control tells the load's end.
    QTest::addColumn<QByteArray>("waitFor");
    QTest::addColumn<QString>("recorded"); // the entry's address; empty: none

    QTest::newRow("a page that loads") << QStringLiteral("http://{site}/page?a=1") << QByteArray()
                                       << QStringLiteral("http://{site}/page?a=1");
    QTest::newRow("user name and password taken out") << QStringLiteral("http://player:hunter2@{site}/page?a=2")
                                                      << QByteArray() << QStringLiteral("http://{site}/page?a=2");
    QTest::newRow("not found") << QStringLiteral("http://{site}/missing") << QByteArray() << QString();
    QTest::newRow("server error") << QStringLiteral("http://{site}/broken") << QByteArray() << QString();
    QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:{refusing}/nothing") << QByteArray()
                                        << QString();
    QTest::newRow("left while a picture still loads")
        << QStringLiteral("http://{site}/slow") << QByteArray("/slow-picture") << QString();
}

void tst_VisitedPages::navigation()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, waitFor);
    QFETCH(QString, recorded);
    const quint16 refusing = closedLocalPort();
    QVERIFY(refusing);
    const QString site = m_site.address().mid(QStringLiteral("http://").size());
    address.replace(QStringLiteral("{site}"), site).replace(QStringLiteral("{refusing}"), QString::number(refusing));
    recorded.replace(QStringLiteral("{site}"), site);
    const QStringList before = visited();

    QSignalSpy completed(m_browser.get(), &webbrowser::WebBrowser::DocumentComplete);
    m_browser->Navigate(address);
    if (waitFor.isEmpty())
        QVERIFY(waitUntil([&] { return !completed.isEmpty(); }));
    else
        QVERIFY(waitUntil([&] { return m_site.requested(waitFor); }));
    // A page loaded after it in the same control: whatever the first leaves comes before.
    const QString mark = m_site.url(QStringLiteral("/mark?%1").arg(++m_marks));
    m_browser->Navigate(mark);
    QVERIFY(waitUntil([&] { return visited().value(0) == VisitedHistory::VisitName(mark); }));

    QStringList expected {VisitedHistory::VisitName(mark)};
    if (!recorded.isEmpty())
        expected << VisitedHistory::VisitName(recorded);
    QCOMPARE(visited().mid(0, visited().size() - before.size()), expected);
}

TARVEL_ENGINE_TEST_MAIN(tst_VisitedPages, "tvb")
#include "tst_visitedpages.moc"

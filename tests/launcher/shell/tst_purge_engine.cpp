// The cache purge against entries the HTML engine itself wrote for the local game site, while that
// engine keeps running, as the launcher's news page does when the purge runs.
#include "tests/support/EngineTestMain.h"
#include "tests/support/EngineWait.h"
#include "tests/support/GameSiteProcess.h"

#include "launcher/base/basURL.h"

#include "common/webbrowser/WebBrowser.h"
#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using webbrowser::WebBrowser;

namespace {

constexpr int LoadTimeoutMs = 20000;

// The files of the entry for the address, empty when it has none.
QStringList filesOf(const QString &address)
{
    const QString folder = webcache::EntryFolder(webbrowser::WebEngineCacheFolder(QStringLiteral("qellauncher")));
    for (const webcache::CacheEntry &entry : webcache::ListEntries(folder)) {
        if (entry.address == address)
            return entry.files;
    }
    return {};
}

bool anyExists(const QStringList &files)
{
    return std::any_of(files.begin(), files.end(), [](const QString &file) { return QFileInfo::exists(file); });
}

bool allExist(const QStringList &files)
{
    return !files.isEmpty()
           && std::all_of(files.begin(), files.end(), [](const QString &file) { return QFileInfo::exists(file); });
}

} // namespace

class tst_PurgeEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void purgedAddressesAreFetchedAgain();

private:
    // Loads the address in the control and waits for the page to finish.
    bool load(WebBrowser &browser, const QString &address);
    // The newest request for the path.
    QJsonObject lastRequestFor(const QString &path) const;

    GameSiteProcess m_site;
};

void tst_PurgeEngine::initTestCase()
{
    QVERIFY(m_site.start());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("qellauncher"));
}

bool tst_PurgeEngine::load(WebBrowser &browser, const QString &address)
{
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.Navigate(address);
    return waitUntil([&] { return !complete.isEmpty(); }, LoadTimeoutMs);
}

QJsonObject tst_PurgeEngine::lastRequestFor(const QString &path) const
{
    const QList<QJsonObject> requests = m_site.requestsFor(path);
    return requests.isEmpty() ? QJsonObject() : requests.last();
}

void tst_PurgeEngine::purgedAddressesAreFetchedAgain()
{
    const QString page = m_site.url(QStringLiteral("/launcher.asp"));
    const QString picture = m_site.url(QStringLiteral("/images/crest.svg"));
    const QString domain = QUrl(m_site.address()).host();
    const auto conditional = [this](const QString &path) {
        const QJsonObject headers = lastRequestFor(path).value(QLatin1String("headers")).toObject();
        return headers.contains(QLatin1String("If-Modified-Since")) || headers.contains(QLatin1String("If-None-Match"));
    };

    // The news page shows the site's crest, a picture kept for a day.
    auto browser = std::make_unique<WebBrowser>();
    browser->resize(640, 480);
    browser->show();
    QVERIFY(load(*browser, page));
    QVERIFY2(waitUntil([&] { return allExist(filesOf(page)) && allExist(filesOf(picture)); }, LoadTimeoutMs),
             "the engine wrote no cache entries for the page and its picture");
    // While the page is kept, the engine only asks whether it changed.
    QVERIFY(load(*browser, page));
    QCOMPARE(m_site.requestsFor(QStringLiteral("/launcher.asp")).size(), 2);
    QVERIFY(conditional(QStringLiteral("/launcher.asp")));

    const QStringList pageFiles = filesOf(page);
    const QStringList pictureFiles = filesOf(picture);
    launcher::basURL::PurgeCache(domain, false);
    QVERIFY2(!anyExists(pageFiles), qPrintable(pageFiles.join(QLatin1Char(' '))));
    QVERIFY(allExist(pictureFiles));

    // The engine, still running, finds the entry gone and fetches the whole page again.
    QVERIFY(load(*browser, page));
    QCOMPARE(m_site.requestsFor(QStringLiteral("/launcher.asp")).size(), 3);
    QVERIFY(!conditional(QStringLiteral("/launcher.asp")));
    QVERIFY(waitUntil([&] { return allExist(filesOf(page)); }, LoadTimeoutMs));

    // A new page (a new renderer without pictures in its memory) takes the kept picture from the disk.
    const qsizetype pictureRequests = m_site.requestsFor(QStringLiteral("/images/crest.svg")).size();
    browser.reset();
    browser = std::make_unique<WebBrowser>();
    browser->resize(640, 480);
    browser->show();
    QVERIFY(load(*browser, page));
    runFor(500);
    QCOMPARE(m_site.requestsFor(QStringLiteral("/images/crest.svg")).size(), pictureRequests);

    launcher::basURL::PurgeCache(domain, true);
    QVERIFY(!anyExists(pictureFiles));
    QVERIFY(!anyExists(filesOf(page)));

    browser.reset();
    browser = std::make_unique<WebBrowser>();
    browser->resize(640, 480);
    browser->show();
    QVERIFY(load(*browser, page));
    QVERIFY(waitUntil([&] { return m_site.requestsFor(QStringLiteral("/images/crest.svg")).size() > pictureRequests; },
                      LoadTimeoutMs));
    QVERIFY(!conditional(QStringLiteral("/images/crest.svg")));
    QVERIFY(!conditional(QStringLiteral("/launcher.asp")));
}

TARVEL_ENGINE_TEST_MAIN(tst_PurgeEngine, "qellauncher")
#include "tst_purge_engine.moc"

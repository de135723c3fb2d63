// The cache purge over both programs' cache folders, written in the engine's file layout.
#include "tests/support/CacheEntryFiles.h"

#include "launcher/base/basURL.h"

#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

#include <QtTest>

using namespace cachefiles;

namespace {

// Both programs' cache folders are filled and checked the same way, and the one purge call must
// act on each of them.
const QStringList Programs {QStringLiteral("qellauncher"), QStringLiteral("tvb")};

const QString GamePage = QStringLiteral("http://www.emberhold.example/tqchar.asp");
// This address differs from GamePage in the letter case of its host and path, and every row that
// purges pages removes it too, so the address match ignores case.
const QString GameHome = QStringLiteral("http://WWW.EmberHold.example/Default.ASP?news=1");
const QString GamePicture = QStringLiteral("http://www.emberhold.example/images/crest.svg");
const QString GameCookiePage = QStringLiteral("https://www.emberhold.example/SetCookie.asp");
// Both cookie addresses are in every row's kept list, including the everything row, so the purge
// leaves them alone whatever the match text or flag.
const QString GameCookiePicture = QStringLiteral("http://www.emberhold.example/images/COOKIE.png");
const QString OtherPage = QStringLiteral("http://www.other.example/news.asp");
const QString OtherPicture = QStringLiteral("http://www.other.example/logo.png");
// Keyed by the game site's pages that showed it, but the address is another site's.
const QString OtherPageInGameFrame = QStringLiteral("http://www.other.example/frame.asp");

// The folder that WriteEntry fills and ListEntries reads for one program.
QString entryFolderOf(const QString &program)
{
    return webcache::EntryFolder(webbrowser::WebEngineCacheFolder(program));
}

// Sorted so that the comparison with the expected list does not depend on the order ListEntries
// returns entries in.
QStringList addressesIn(const QString &folder)
{
    QStringList addresses;
    for (const webcache::CacheEntry &entry : webcache::ListEntries(folder))
        addresses << entry.address;
    addresses.sort();
    return addresses;
}

// Takes the list by value, so the caller's list is sorted as a copy and not in place.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class tst_Purge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void purgeCache_data();
    void purgeCache();

private:
    // Serves as the cache home for the whole run and is deleted with the test object.
    QTemporaryDir m_cacheHome;
};

void tst_Purge::initTestCase()
{
    QVERIFY(m_cacheHome.isValid());
    // XDG_CACHE_HOME is the base directory for user caches, so setting it once before any row
    // keeps the cache folders inside the temporary folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome.path()));
}

void tst_Purge::init()
{
    // removeRecursively also returns true for a folder that does not exist, so the first row
    // passes on a fresh cache home, and every row starts from empty folders.
    for (const QString &program : Programs)
        QVERIFY(QDir(webbrowser::WebEngineCacheFolder(program)).removeRecursively());
}

void tst_Purge::purgeCache_data()
{
    QTest::addColumn<QString>("matchText");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("kept");

    const QStringList others {OtherPage, OtherPicture, OtherPageInGameFrame};
    const QStringList cookies {GameCookiePage, GameCookiePicture};
    // Without the all flag, only the game site's pages are removed and its picture stays.
    QTest::newRow("pages") << "emberhold.example" << false << others + cookies + QStringList {GamePicture};
    // With the all flag, the game site's picture is removed as well.
    QTest::newRow("everything") << "emberhold.example" << true << others + cookies;
    QTest::newRow("match in other letter case")
        << "EMBERHOLD.Example" << false << others + cookies + QStringList {GamePicture};
    // An empty match text removes nothing, even with the all flag set.
    QTest::newRow("empty match") << "" << true << others + cookies + QStringList {GamePage, GameHome, GamePicture};
    QTest::newRow("no address matches") << "topgamevotes.net" << true
                                        << others + cookies + QStringList {GamePage, GameHome, GamePicture};
}

void tst_Purge::purgeCache()
{
    QFETCH(QString, matchText);
    QFETCH(bool, all);
    QFETCH(QStringList, kept);

    for (const QString &program : Programs) {
        const QString folder = entryFolderOf(program);
        for (const QString &address :
             {GamePage, GamePicture, GameCookiePage, GameCookiePicture, OtherPage, OtherPicture})
            QVERIFY(!WriteEntry(folder, KeyOf(address), QStringLiteral("01s")).isEmpty());
        QVERIFY(!WriteEntry(folder, KeyOf(GameHome)).isEmpty());
        // This key names the game site before the other site's address, yet every row keeps the
        // entry, so the purge goes by the entry's address and not by any other text in its key.
        const QByteArray framedKey = "1/0/_dk_http://emberhold.example http://emberhold.example "
                                     + OtherPageInGameFrame.toLatin1();
        QVERIFY(!WriteEntry(folder, framedKey).isEmpty());
        // This file belongs to no entry, and the file check below requires it to survive every
        // purge.
        QVERIFY(WriteFile(folder + QStringLiteral("/index"), "index"));
    }

    launcher::basURL::PurgeCache(matchText, all);

    for (const QString &program : Programs) {
        const QString folder = entryFolderOf(program);
        QCOMPARE(addressesIn(folder), sorted(kept));
        // No file of a purged entry stays behind, and the engine's other files stay.
        QStringList expectedFiles {QStringLiteral("index")};
        // Collects the file names owned by the surviving entries, plus index, so that comparing
        // them with the folder listing catches both leftover files and files deleted by mistake.
        for (const webcache::CacheEntry &entry : webcache::ListEntries(folder)) {
            for (const QString &file : entry.files)
                expectedFiles << QFileInfo(file).fileName();
        }
        QCOMPARE(sorted(QDir(folder).entryList(QDir::Files)), sorted(expectedFiles));
    }
}

QTEST_GUILESS_MAIN(tst_Purge)
#include "tst_purge.moc"

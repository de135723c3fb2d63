// Listing an entry folder and deleting entries, with files of every kind beside the engine's entries.
#include "tests/support/CacheEntryFiles.h"

#include "common/webcache/CacheEntryHeader.h"
#include "common/webcache/CacheFolder.h"

#include <QtTest>

#include <unistd.h>

using namespace cachefiles;

namespace {

const QByteArray GoodKey = "1/0/http://127.0.0.1:8080/default.asp";

// Sorting the addresses lets comparisons ignore the order in which ListEntries returns entries.
QStringList addressesOf(const QList<webcache::CacheEntry> &entries)
{
    QStringList addresses;
    for (const webcache::CacheEntry &entry : entries)
        addresses << entry.address;
    addresses.sort();
    return addresses;
}

QStringList filesIn(const QString &folder)
{
    // System is included so that links, including broken ones, and special files show up in the
    // snapshot too. "." and ".." are left out, so an emptied folder gives an empty list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
}

} // namespace

// Each test function and each data row gets a fresh temporary directory from init, so files
// written by one never reach the next.
class tst_CacheFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void entryFolder();
    void listsEntriesWithTheirFiles();
    void passesOverWhatIsNoEntry_data();
    void passesOverWhatIsNoEntry();
    void passesOverUnreadableFiles();
    void missingFolderHasNoEntries();
    void deletesAllFilesOfOneEntry();
    void deletesTheEntriesAsked_data();
    void deletesTheEntriesAsked();
    void linkedFoldersAreNotFollowed_data();
    void linkedFoldersAreNotFollowed();

private:
    // Held by pointer so init can put a new directory in its place before each test. Replacing it
    // lets the old QTemporaryDir remove the previous test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The entry folder inside m_dir, laid out as Cache/Cache_Data, the same layout entryFolder
    // expects EntryFolder to return for a cache path.
    QString m_folder;
};

void tst_CacheFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + QStringLiteral("/Cache/Cache_Data");
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_CacheFolder::entryFolder()
{
    // Where the engine of Qt 6.4 puts the files below a profile's cache path.
    QCOMPARE(webcache::EntryFolder(QStringLiteral("/home/u/.cache/tarvel/tvb")),
             QStringLiteral("/home/u/.cache/tarvel/tvb/Cache/Cache_Data"));
}

void tst_CacheFolder::listsEntriesWithTheirFiles()
{
    // The page is written with "01s" and the picture with WriteEntry's default third argument.
    // Each returns the list of files it made, and an empty list means the write failed.
    const QStringList page = WriteEntry(m_folder, GoodKey, QStringLiteral("01s"));
    const QStringList picture = WriteEntry(m_folder, KeyOf(QStringLiteral("http://127.0.0.1:8080/images/crest.svg")));
    QVERIFY(!page.isEmpty() && !picture.isEmpty());

    QList<webcache::CacheEntry> entries = webcache::ListEntries(m_folder);
    QCOMPARE(entries.size(), 2);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.address < b.address; });
    QCOMPARE(entries[0].address, QStringLiteral("http://127.0.0.1:8080/default.asp"));
    // The entry's files must come back in the same order WriteEntry returned them.
    QCOMPARE(entries[0].files, page);
    QCOMPARE(entries[0].hash, EntryHash(GoodKey));
    QCOMPARE(entries[1].address, QStringLiteral("http://127.0.0.1:8080/images/crest.svg"));
    QCOMPARE(entries[1].files, picture);
}

// Each row puts one file, folder or link beside a good entry. The address column is empty when the
// row must add nothing to the listing.
void tst_CacheFolder::passesOverWhatIsNoEntry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address"); // what the file adds to the listing, if anything

    const QByteArray key = KeyOf(QStringLiteral("http://127.0.0.1:8080/tqchar.asp"));
    const QString address = QStringLiteral("http://127.0.0.1:8080/tqchar.asp");
    // This row is the only one that adds an address. Its whole entry under a proper name is
    // listed, so the rows that follow are passed over only because of their content or name.
    QTest::newRow("an entry") << "file" << EntryFile(key) << address;
    QTest::newRow("garbage") << "file" << QByteArray("GIF89a garbage of any kind, longer than a header") << QString();
    QTest::newRow("empty file") << "file" << QByteArray() << QString();
    QTest::newRow("header cut short") << "file" << EntryFile(key).left(20) << QString();
    QTest::newRow("key cut short") << "file" << EntryFile(key).left(30) << QString();
    // EntryHeader's second argument is the key length the header claims. The file is far shorter
    // than the claimed length, so the claim cannot be met.
    QTest::newRow("key length past the end") << "file" << EntryHeader(key, 100000) << QString();
    // The largest 32-bit key length, followed by 8192 bytes so the file is longer than a header.
    // The file must still be passed over.
    QTest::newRow("key length 0xffffffff")
        << "file" << EntryHeader(key, 0xffffffffU) + QByteArray(8192, 'x') << QString();
    // A key longer than the first read is read to its end.
    const QByteArray longKey = KeyOf(QStringLiteral("http://127.0.0.1:8080/a.asp?q=")
                                     + QString(6000, QLatin1Char('q')));
    // The listed address is the key after its first four bytes, the same four that come before
    // "http" in GoodKey.
    QTest::newRow("key of 6000 bytes") << "file" << EntryFile(longKey) << QString::fromLatin1(longKey.mid(4));
    // The header announces a key of about 6000 bytes, but the file ends at 5000 bytes, inside the
    // key.
    QTest::newRow("key of 6000 bytes cut short") << "file" << EntryHeader(longKey).left(5000) << QString();
    QTest::newRow("other name") << "index" << EntryFile(key) << QString();
    // The same sixteen hex digits as in the other rows, but in capitals. A name in capitals is not
    // taken for an entry.
    QTest::newRow("capital hex digits") << "capitals" << EntryFile(key) << QString();
    QTest::newRow("name with more after it") << "suffix" << EntryFile(key) << QString();
    // A _1 file with no _0 file beside it adds no entry.
    QTest::newRow("only a second file") << "second" << EntryHeader(key) << QString();
    QTest::newRow("subfolder") << "subfolder" << QByteArray() << QString();
    // The link has an entry file's name and points at a whole entry outside the folder. Listing
    // does not follow it.
    QTest::newRow("link to an entry") << "link" << EntryFile(key) << QString();
}

void tst_CacheFolder::passesOverWhatIsNoEntry()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);

    // The good entry is written in every row. Every expected list therefore holds its address,
    // which shows that the odd file does not stop the rest of the listing.
    QVERIFY(!WriteEntry(m_folder, GoodKey).isEmpty());
    // Sixteen lowercase hex digits that name each row's file when the row wants an entry-like
    // name.
    const QString hash = QStringLiteral("0123456789abcdef");
    const QString path = m_folder + QLatin1Char('/') + hash;
    if (kind == QLatin1String("file"))
        QVERIFY(WriteFile(path + QStringLiteral("_0"), bytes));
    else if (kind == QLatin1String("index"))
        QVERIFY(WriteFile(m_folder + QStringLiteral("/index"), bytes));
    else if (kind == QLatin1String("capitals"))
        QVERIFY(WriteFile(m_folder + QStringLiteral("/0123456789ABCDEF_0"), bytes));
    else if (kind == QLatin1String("suffix"))
        QVERIFY(WriteFile(path + QStringLiteral("_0.tmp"), bytes));
    else if (kind == QLatin1String("second"))
        QVERIFY(WriteFile(path + QStringLiteral("_1"), bytes));
    else if (kind == QLatin1String("subfolder"))
        QVERIFY(QDir().mkpath(path + QStringLiteral("_0")));
    else if (kind == QLatin1String("link")) {
        // The link's target lies in m_dir, outside the entry folder.
        QVERIFY(WriteFile(m_dir->path() + QStringLiteral("/elsewhere"), bytes));
        QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/elsewhere"), path + QStringLiteral("_0")));
    }

    // The expected listing is the good address plus the row's address, if any. It is sorted so it
    // compares equal to what addressesOf returns.
    QStringList expected {QStringLiteral("http://127.0.0.1:8080/default.asp")};
    if (!address.isEmpty())
        expected << address;
    expected.sort();
    QCOMPARE(addressesOf(webcache::ListEntries(m_folder)), expected);
}

void tst_CacheFolder::passesOverUnreadableFiles()
{
    // Permissions cannot make a file unreadable for the superuser, so the check would prove
    // nothing there.
    if (::geteuid() == 0)
        QSKIP("the superuser reads files whatever their permissions");
    QVERIFY(!WriteEntry(m_folder, GoodKey).isEmpty());
    const QStringList locked = WriteEntry(m_folder, KeyOf(QStringLiteral("http://127.0.0.1:8080/locked.asp")));
    QVERIFY(!locked.isEmpty());
    // The first file of the second entry gets no permissions at all. Only that entry may drop out
    // of the listing.
    QVERIFY(QFile::setPermissions(locked.first(), {}));
    QCOMPARE(addressesOf(webcache::ListEntries(m_folder)),
             QStringList {QStringLiteral("http://127.0.0.1:8080/default.asp")});
    // Gives the owner read and write rights back once the listing has been checked.
    QFile::setPermissions(locked.first(), QFile::ReadOwner | QFile::WriteOwner);
}

void tst_CacheFolder::missingFolderHasNoEntries()
{
    // A folder that does not exist gives an empty list, not an error.
    QVERIFY(webcache::ListEntries(m_folder + QStringLiteral("/missing")).isEmpty());
}

void tst_CacheFolder::deletesAllFilesOfOneEntry()
{
    const QByteArray key = KeyOf(QStringLiteral("http://127.0.0.1:8080/tqchar.asp"));
    QVERIFY(!WriteEntry(m_folder, key, QStringLiteral("01s")).isEmpty());
    QVERIFY(!WriteEntry(m_folder, GoodKey, QStringLiteral("01s")).isEmpty());
    // "index" holds a real entry header but does not have an entry's name. It must survive the
    // deletion.
    QVERIFY(WriteFile(m_folder + QStringLiteral("/index"), EntryHeader("index")));
    const QString hash = EntryHash(key);
    // Names that only look like the entry's.
    QVERIFY(WriteFile(m_folder + QLatin1Char('/') + hash + QStringLiteral("_2"), "x"));
    // Both lookalikes begin with the entry's hash but are none of its files. "_2" is a number that
    // WriteEntry did not write here, and "_0.tmp" has more after the name.
    QVERIFY(WriteFile(m_folder + QLatin1Char('/') + hash + QStringLiteral("_0.tmp"), "x"));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/index-dir")));
    // The snapshot is taken before listing. It includes the other entry, index, both lookalikes
    // and index-dir.
    QStringList before = filesIn(m_folder);

    const QList<webcache::CacheEntry> entries = webcache::ListEntries(m_folder);
    QCOMPARE(entries.size(), 2);
    // The tqchar entry is picked by its hash, whichever index ListEntries gave it.
    const webcache::CacheEntry &entry = entries[0].hash == hash ? entries[0] : entries[1];
    // Exactly three files, so neither lookalike was counted as part of the entry.
    QCOMPARE(entry.files.size(), 3);
    QVERIFY(webcache::DeleteEntry(entry));

    // Only the entry's own files may be gone. Everything else in the snapshot must still be there.
    for (const QString &file : entry.files)
        before.removeOne(QFileInfo(file).fileName());
    QCOMPARE(filesIn(m_folder), before);
}

// word is tested with contains against each address. kept is the sorted list of addresses that
// must remain.
void tst_CacheFolder::deletesTheEntriesAsked_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("kept");

    const QString page = QStringLiteral("http://127.0.0.1:8080/tqchar.asp");
    const QString picture = QStringLiteral("http://127.0.0.1:8080/images/crest.svg");
    const QString other = QStringLiteral("http://www.other.example/news.asp");
    // ".asp" matches the page and the other site's news page, so two entries go and only the
    // picture stays.
    QTest::newRow("pages") << ".asp" << QStringList {picture};
    QTest::newRow("one site") << "127.0.0.1" << QStringList {other};
    // No address matches. Nothing is deleted, and all three entries are kept, in sorted order.
    QTest::newRow("none") << "nowhere" << QStringList {picture, page, other};
}

void tst_CacheFolder::deletesTheEntriesAsked()
{
    QFETCH(QString, word);
    QFETCH(QStringList, kept);

    for (const QString &address :
         {QStringLiteral("http://127.0.0.1:8080/tqchar.asp"), QStringLiteral("http://127.0.0.1:8080/images/crest.svg"),
          QStringLiteral("http://www.other.example/news.asp")})
        QVERIFY(!WriteEntry(m_folder, KeyOf(address), QStringLiteral("01s")).isEmpty());
    QVERIFY(WriteFile(m_folder + QStringLiteral("/index"), "index"));
    // Garbage under an entry-like name, beside "index". DeleteEntries must leave both files alone.
    QVERIFY(WriteFile(m_folder + QStringLiteral("/0123456789abcdef_0"), "garbage"));

    const int deleted = webcache::DeleteEntries(m_folder,
                                                [&](const QString &address) { return address.contains(word); });
    // The return value counts deleted entries. For example, "pages" keeps 1 of 3, so it must
    // report 2.
    QCOMPARE(deleted, 3 - int(kept.size()));
    const QList<webcache::CacheEntry> left = webcache::ListEntries(m_folder);
    QCOMPARE(addressesOf(left), kept);
    // The expected folder is the two non-entry files plus every file of each kept entry.
    QStringList files {QStringLiteral("0123456789abcdef_0"), QStringLiteral("index")};
    for (const webcache::CacheEntry &entry : left) {
        // Each kept entry still has all three files written with "01s", so DeleteEntries removed
        // no single file from a kept entry.
        QCOMPARE(entry.files.size(), 3);
        for (const QString &file : entry.files)
            files << QFileInfo(file).fileName();
    }
    files.sort();
    QCOMPARE(filesIn(m_folder), files);
}

void tst_CacheFolder::linkedFoldersAreNotFollowed_data()
{
    // Which folder on the way to the entries is a link to a folder elsewhere.
    QTest::addColumn<QString>("linked");
    // The link stands in for Cache_Data itself, so the entry files sit directly in "elsewhere".
    QTest::newRow("the entry folder") << "Cache/Cache_Data";
    // The link stands in for Cache, so "elsewhere" has to hold a Cache_Data folder of its own.
    QTest::newRow("the folder above it") << "Cache";
}

void tst_CacheFolder::linkedFoldersAreNotFollowed()
{
    QFETCH(QString, linked);
    // Elsewhere: a folder shaped like the engine's, holding an entry of the game site.
    const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
    // The folder where the entry files really lie, chosen to match whichever folder the link
    // replaces.
    const QString elsewhereEntries = elsewhere
                                     + (linked == QLatin1String("Cache") ? QStringLiteral("/Cache_Data") : QString());
    QVERIFY(QDir().mkpath(elsewhereEntries));
    QVERIFY(!WriteEntry(elsewhereEntries, GoodKey, QStringLiteral("01s")).isEmpty());
    // Snapshot of the real entry files, compared again at the end.
    const QStringList before = filesIn(elsewhereEntries);

    const QString cache = m_dir->path() + QStringLiteral("/profile");
    // This creates the folder that will hold the link: the profile for the "Cache" row, and
    // profile/Cache for the entry-folder row.
    QVERIFY(QDir().mkpath(linked == QLatin1String("Cache") ? cache : cache + QStringLiteral("/Cache")));
    // symlink returns 0 on success. The link points at the absolute path of "elsewhere".
    QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(),
                       QFile::encodeName(cache + QLatin1Char('/') + linked).constData()),
             0);
    // EntryFolder is resolved through the profile path that contains the link. The check on the
    // next line shows the path is right, so an empty listing can only come from the link not being
    // followed.
    const QString folder = webcache::EntryFolder(cache);
    QVERIFY(QFileInfo(folder + QLatin1Char('/') + before.first()).exists()); // the link does lead there

    QVERIFY(webcache::ListEntries(folder).isEmpty());
    // A predicate that accepts every address still deletes nothing and returns 0.
    QCOMPARE(webcache::DeleteEntries(folder, [](const QString &) { return true; }), 0);
    // The real files behind the link are untouched.
    QCOMPARE(filesIn(elsewhereEntries), before);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_CacheFolder)
#include "tst_cachefolder.moc"

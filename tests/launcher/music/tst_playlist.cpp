// Play-list files: the token for the program folder both ways, line ends, blanks, empty lines and
// lists, bytes that are no UTF-8, files that are missing, huge or no regular files; the engine's
// operations between a list control and the file.
#include "launcher/music/MP3Class.h"
#include "launcher/music/PlayListFile.h"

#include "common/basic/ProgramFolder.h"
#include "tests/support/BoxRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace launcher;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a file that was never written
// fails a comparison with empty bytes instead of passing it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file closes when `file` leaves scope, so the bytes are on disk before the caller reads the
// path.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The item texts in row order, so a list control compares directly with a QStringList.
QStringList entriesOf(const QListWidget &list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    return entries;
}

} // namespace

class TestPlayList : public QObject
{
    Q_OBJECT

private slots:
    // Each of CR LF, LF and CR ends a line. A line end on the last line adds no empty entry, but
    // empty lines before it stay as "" entries.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        const QStringList none;
        QTest::newRow("empty file") << QByteArray() << none;
        QTest::newRow("CR LF") << QByteArray("a.mp3\r\nb.mp3\r\n") << QStringList {"a.mp3", "b.mp3"};
        QTest::newRow("LF only") << QByteArray("a.mp3\nb.mp3\n") << QStringList {"a.mp3", "b.mp3"};
        QTest::newRow("CR only") << QByteArray("a.mp3\rb.mp3\r") << QStringList {"a.mp3", "b.mp3"};
        QTest::newRow("last line without end") << QByteArray("a.mp3\r\nb.mp3") << QStringList {"a.mp3", "b.mp3"};
        QTest::newRow("empty lines") << QByteArray("\r\na.mp3\r\n\r\n") << QStringList {"", "a.mp3", ""};
        // LF then CR is not taken as one line end: the CR ends an empty line of its own, giving
        // "a", "", "b".
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList {"a", "", "b"};
        // Only trailing spaces are dropped: "b.mp3\t " loses the space but keeps the tab that
        // stood before it.
        QTest::newRow("trailing blanks go, leading stay")
            << QByteArray("  a.mp3   \r\nb.mp3\t \r\n") << QStringList {"  a.mp3", "b.mp3\t"};
        // Every occurrence of the token is replaced by the given prefix as it stands, with no
        // slash added or removed, so two tokens give "/opt/q//opt/q/".
        QTest::newRow("token") << QByteArray("<app.path>music/a.mp3\r\n<app.path><app.path>\r\n")
                               << QStringList {"/opt/q/music/a.mp3", "/opt/q//opt/q/"};
        QTest::newRow("token in capitals stays")
            << QByteArray("<APP.PATH>a.mp3\r\n") << QStringList {"<APP.PATH>a.mp3"};
        QTest::newRow("UTF-8") << QByteArray("/m\xc3\xbcsic/\xe6\x9b\xb2.mp3\r\n")
                               << QStringList {QStringLiteral(u"/m\u00fcsic/\u66f2.mp3")};
        // Each byte that is not valid UTF-8 becomes one U+FFFD, so 0xFF 0xFE turns into two
        // replacement characters.
        QTest::newRow("no UTF-8") << QByteArray("a\xff\xfe.mp3\r\n")
                                  << QStringList {QStringLiteral(u"a\ufffd\ufffd.mp3")};
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QCOMPARE(PlayListFile::ParseEntries(bytes, QStringLiteral("/opt/q/")), entries);
    }

    // Each entry is written as UTF-8 followed by CR LF, and an empty entry as a bare CR LF. The
    // token replaces the prefix only at the start of an entry and only when it matches with its
    // trailing slash and in the same case: "/OPT/Q/c.mp3" and "/opt/q" are written unchanged.
    void format()
    {
        const QString app = QStringLiteral("/opt/q/");
        QCOMPARE(PlayListFile::FormatEntries({}, app), QByteArray());
        QCOMPARE(PlayListFile::FormatEntries({"/opt/q/m/a.mp3", "", "/home/x/b.mp3", "/OPT/Q/c.mp3", "/opt/q"}, app),
                 QByteArray("<app.path>m/a.mp3\r\n\r\n/home/x/b.mp3\r\n/OPT/Q/c.mp3\r\n/opt/q\r\n"));
        QCOMPARE(PlayListFile::FormatEntries({QStringLiteral(u"\u66f2")}, app), QByteArray("\xe6\x9b\xb2\r\n"));
    }

    void tokenRoundTripThroughTheEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        const QString app = PlayListFile::AppPathPrefix();
        QVERIFY(app.endsWith('/'));
        QCOMPARE(app, basic::ProgramFolder() + '/');
        // MP3SavePlayList must write the token form that FormatEntries gives, and MP3OpenPlayList
        // must turn it back into the full path.
        MP3Class engine;
        QListWidget list;
        list.addItems({app + "music/a.mp3", "/elsewhere/b.mid", ""});
        engine.MP3SavePlayList(path, &list);
        QCOMPARE(readAll(path), QByteArray("<app.path>music/a.mp3\r\n/elsewhere/b.mid\r\n\r\n"));
        QListWidget back;
        // "old" must not survive: opening replaces the list's items instead of adding to them.
        back.addItem("old");
        engine.MP3OpenPlayList(path, &back);
        QCOMPARE(entriesOf(back), entriesOf(list));
    }

    void missingFileEmptiesTheList()
    {
        QTemporaryDir dir;
        MP3Class engine;
        QListWidget list;
        list.addItems({"a", "b"});
        engine.MP3OpenPlayList(dir.filePath("none.txt"), &list);
        QCOMPARE(list.count(), 0);
        list.addItem("a");
        // An empty path clears the list just as a missing file does.
        engine.MP3OpenPlayList(QString(), &list);
        QCOMPARE(list.count(), 0);
    }

    void emptyListWritesAnEmptyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        writeBytes(path, "a\r\nb\r\n");
        MP3Class engine;
        QListWidget list;
        // An empty list truncates the existing file to zero bytes rather than leaving its old
        // lines in place.
        engine.MP3SavePlayList(path, &list);
        QCOMPARE(readAll(path), QByteArray());
    }

    void unwritableFileIsLeftAlone()
    {
        QTemporaryDir dir;
        MP3Class engine;
        QListWidget list;
        list.addItem("a");
        // Saving creates no folders: when the folder is missing, nothing is written at all.
        engine.MP3SavePlayList(dir.filePath("no/such/folder/list.txt"), &list);
        QVERIFY(!QFile::exists(dir.filePath("no/such/folder/list.txt")));
    }

    void onlyRegularFilesAreRead()
    {
        QTemporaryDir dir;
        // A folder, a fifo and /dev/zero each give an empty list. Read must neither wait on the
        // fifo nor read on and on from /dev/zero.
        QCOMPARE(PlayListFile::Read(dir.path()), QStringList());
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(PlayListFile::Read(fifo), QStringList());
        QCOMPARE(PlayListFile::Read("/dev/zero"), QStringList());
    }

    void hugeFileIsReadUpToTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        // 10 MB in one line, then 20 MB of short lines: only the first SizeLimit bytes count.
        QByteArray bytes(10'000'000, 'x');
        bytes += "\r\n";
        bytes += QByteArray("y\r\n").repeated(20'000'000 / 3);
        writeBytes(path, bytes);
        const QStringList entries = PlayListFile::Read(path);
        // The 10,000,000-byte line must come back whole, so SizeLimit has to be at least
        // 10,000,002 bytes (the line plus its CR LF).
        QCOMPARE(entries.first().size(), 10'000'000);
        // After those 10,000,002 bytes, the rest of SizeLimit holds at most (SizeLimit −
        // 10,000,002) / 3 whole "y\r\n" lines. The +2 allows for the first entry and for one line
        // cut at the limit.
        QVERIFY(entries.size() <= (PlayListFile::SizeLimit - 10'000'002) / 3 + 2);
        QVERIFY(entries.size() > 1000);
    }

    void fileKeptUnlessTheListChanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("kept");
        // 0xE9 is not valid UTF-8, and LF is not the line end the engine writes. Any rewrite would
        // change these bytes, so finding them unchanged shows the file was not written.
        const QByteArray latin1("/music/caf\xe9.mp3\n/music/b.mid\n");
        QTest::newRow("names that are no UTF-8, unchanged") << latin1 << false << true;
        QTest::newRow("names that are no UTF-8, an entry added") << latin1 << true << false;
        QTest::newRow("LF line ends, unchanged") << QByteArray("a\nb\n") << false << true;
        // More than is read: the rest would be lost, so the file stays whatever happened to the list.
        QByteArray big = QByteArray("/music/a.mp3\r\n").repeated(int(PlayListFile::SizeLimit / 14 + 2));
        QTest::newRow("over the size limit, unchanged") << big << false << true;
        QTest::newRow("over the size limit, an entry added") << big << true << true;
    }
    void fileKeptUnlessTheListChanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, change);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        writeBytes(path, bytes);
        MP3Class engine;
        QListWidget list;
        engine.MP3OpenPlayList(path, &list);
        // The file has to be read into the list first, so the save can tell whether the list
        // differs from what was read.
        QVERIFY(list.count() > 0);
        if (change)
            list.addItem("/music/new.mp3");
        engine.MP3SavePlayList(path, &list);
        if (kept) {
            QVERIFY(readAll(path) == bytes);
        } else {
            QVERIFY(readAll(path) != bytes);
            // Once the list has changed, it is written out in the engine's own format, ending with
            // the added entry and CR LF.
            QVERIFY(readAll(path).endsWith("/music/new.mp3\r\n"));
        }
    }

    void unreadableListIsNotWrittenOver()
    {
        // A fifo is never read (it could block): nothing of it is known, so nothing replaces it.
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        MP3Class engine;
        QListWidget list;
        engine.MP3OpenPlayList(fifo, &list);
        list.addItem("/music/new.mp3");
        engine.MP3SavePlayList(fifo, &list);
        // The path must still not be a regular file: the save did not replace the fifo with a new
        // file.
        QVERIFY(!QFileInfo(fifo).isFile());
    }

    void missingListBoxIsReported()
    {
        // Without a list nothing is read or written; the box names the operation.
        QTemporaryDir dir;
        MP3Class engine;
        BoxRecorder boxes;
        engine.MP3OpenPlayList(dir.filePath("x.txt"), nullptr);
        engine.MP3SavePlayList(dir.filePath("x.txt"), nullptr);
        // Each of the two calls shows exactly one box, in call order, and neither creates the
        // file.
        QCOMPARE(boxes.titles(), (QStringList {"Error in MP3OpenPlayList()", "Error in MP3SavePlayList()"}));
        QVERIFY(!QFile::exists(dir.filePath("x.txt")));
    }
};

// QTEST_MAIN with the widgets module builds a QApplication, which every QListWidget here needs.
QTEST_MAIN(TestPlayList)
#include "tst_playlist.moc"

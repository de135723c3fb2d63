// The visited-pages history file: what a visit leaves, what reading finds, the bound on its size, and
// that a history that is locked, damaged or cannot be written leaves its user working.
#include "common/history/VisitedHistory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using history::VisitedHistory;

namespace {

constexpr quint32 Normal = VisitedHistory::NormalHistoryEntry;

QStringList visitNames(const QStringList &addresses)
{
    QStringList names;
    for (const QString &address : addresses)
        names << VisitedHistory::VisitName(address);
    return names;
}

// Another program's connection that holds a lock on the file for as long as it lives: the whole file
// (which it can only take while no other connection has the file open), or the right to write.
class LockHolder
{
public:
    enum Kind { WholeFile, Writing };

    LockHolder(const QString &path, Kind kind)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            return;
        const char *statements =
            kind == WholeFile
                ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET type = type WHERE 0;"
                : "BEGIN IMMEDIATE; UPDATE entries SET type = type;";
        m_locked = sqlite3_exec(m_db, statements, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() { sqlite3_close(m_db); }
    bool locked() const { return m_locked; }

private:
    sqlite3 *m_db = nullptr;
    bool m_locked = false;
};

void writeFile(const QString &path, const QByteArray &bytes, qint64 at = 0)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray garbage(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The permission bits of a file or folder; -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The file and its write-ahead log, as they lie on the disk.
QByteArray bytesOnDisk(const QString &path)
{
    QByteArray bytes;
    for (const QString &file : {path, path + QStringLiteral("-wal")}) {
        QFile part(file);
        if (part.open(QIODevice::ReadOnly))
            bytes += part.readAll();
    }
    return bytes;
}

qint64 sizeOnDisk(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Another program's look at the file: the number of entries, -1 when it cannot be read.
qint64 entryCount(const QString &path)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// Keeps the process's umask at a value for its lifetime.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) { }
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

} // namespace

class tst_VisitedHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordVisit_readBackNewestFirst();
    void recordVisit_againUpdatesNotDoubles();
    void visitName_namesTheLoginUser();
    void defaultPath_madeOnFirstWrite();
    void typeFilter_data();
    void typeFilter();
    void excludedText_data();
    void excludedText();
    void twoObjects_sameFile();
    void bound_dropsLongestAgo();
    void bound_keptByANewObjectOnALargerFile();
    void unusable_callerKeepsWorking_data();
    void unusable_callerKeepsWorking();
    void lockGoesAway_worksAgain();
    void longAddress_data();
    void longAddress();
    void longAddresses_fileStaysSmall();
    void userInfo_data();
    void userInfo();
    void modes_data();
    void modes();
    void largeFile_trimmedInStepsWhileVisitsGoOn();

private:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QTemporaryDir m_dir;
};

void tst_VisitedHistory::init()
{
    // Qt SQL speaks up about connections still in use; the history must never give it cause.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void tst_VisitedHistory::recordVisit_readBackNewestFirst()
{
    VisitedHistory history(path());
    for (const char *address : {"http://a.example/word", "http://b.example/other", "http://c.example/words"})
        QVERIFY(history.RecordVisit(QString::fromLatin1(address)));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*word*")),
             visitNames({QStringLiteral("http://c.example/words"), QStringLiteral("http://a.example/word")}));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*nowhere*")), QStringList());
}

void tst_VisitedHistory::recordVisit_againUpdatesNotDoubles()
{
    VisitedHistory history(path());
    QVERIFY(history.RecordVisit(QStringLiteral("http://a.example/")));
    QVERIFY(history.RecordVisit(QStringLiteral("http://b.example/")));
    QVERIFY(history.RecordVisit(QStringLiteral("http://a.example/")));
    // Once, and now the latest.
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
             visitNames({QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}));
}

void tst_VisitedHistory::visitName_namesTheLoginUser()
{
    const QString name = VisitedHistory::VisitName(QStringLiteral("http://a.example/"));
    QVERIFY(name.startsWith(QStringLiteral("Visited: ")));
    QVERIFY(name.endsWith(QStringLiteral("@http://a.example/")));
    const QString user = name.mid(9, name.size() - 9 - 18);
    QVERIFY2(!user.isEmpty(), qPrintable(name));
    // The account the process runs as, whatever USER says.
    const passwd *account = getpwuid(getuid());
    QVERIFY(account);
    QCOMPARE(user, QString::fromLocal8Bit(account->pw_name));
}

void tst_VisitedHistory::defaultPath_madeOnFirstWrite()
{
    const QString dataHome = m_dir.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    QCOMPARE(VisitedHistory::DefaultPath(), dataHome + QStringLiteral("/tarvel/history.sqlite"));
    {
        VisitedHistory history;
        QVERIFY(history.RecordVisit(QStringLiteral("http://a.example/")));
    }
    QVERIFY(QFile::exists(dataHome + QStringLiteral("/tarvel/history.sqlite")));
}

void tst_VisitedHistory::typeFilter_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("normal entries") << Normal << QStringList {QStringLiteral("normal")};
    QTest::newRow("a neighbouring type") << quint32(0x00200002) << QStringList {QStringLiteral("neighbour")};
    QTest::newRow("the same low word") << quint32(0x00100001) << QStringList {QStringLiteral("low word")};
    QTest::newRow("high bit") << quint32(0x80200001) << QStringList {QStringLiteral("high bit")};
    QTest::newRow("no such type") << quint32(7) << QStringList();
}

void tst_VisitedHistory::typeFilter()
{
    QFETCH(quint32, type);
    QFETCH(QStringList, expected);
    VisitedHistory history(path());
    QVERIFY(history.Record(QStringLiteral("normal"), Normal));
    QVERIFY(history.Record(QStringLiteral("neighbour"), 0x00200002));
    QVERIFY(history.Record(QStringLiteral("low word"), 0x00100001));
    QVERIFY(history.Record(QStringLiteral("high bit"), 0x80200001));
    QCOMPARE(history.MatchingNames(type, QStringLiteral("*")), expected);
}

void tst_VisitedHistory::excludedText_data()
{
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<QStringList>("expected");
    const QStringList all {QStringLiteral("http://127.0.0.1:8080/news"), QStringLiteral("http://other.example/news"),
                           QStringLiteral("http://Game.example/news")};
    QTest::newRow("nothing excluded") << QString() << visitNames(all);
    QTest::newRow("empty text excludes nothing") << QStringLiteral("") << visitNames(all);
    QTest::newRow("an address") << QStringLiteral("127.0.0.1") << visitNames({all[1], all[2]});
    QTest::newRow("case-sensitive") << QStringLiteral("game.example") << visitNames(all);
    QTest::newRow("found nowhere") << QStringLiteral("elsewhere.example") << visitNames(all);
    QTest::newRow("in every name") << QStringLiteral("news") << QStringList();
}

void tst_VisitedHistory::excludedText()
{
    QFETCH(QString, excluded);
    QFETCH(QStringList, expected);
    VisitedHistory history(path());
    QVERIFY(history.RecordVisit(QStringLiteral("http://Game.example/news")));
    QVERIFY(history.RecordVisit(QStringLiteral("http://other.example/news")));
    QVERIFY(history.RecordVisit(QStringLiteral("http://127.0.0.1:8080/news")));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*news"), excluded), expected);
}

void tst_VisitedHistory::twoObjects_sameFile()
{
    VisitedHistory writer(path());
    VisitedHistory reader(path());
    QVERIFY(writer.RecordVisit(QStringLiteral("http://a.example/")));
    QCOMPARE(reader.MatchingNames(Normal, QStringLiteral("*")), visitNames({QStringLiteral("http://a.example/")}));
    QVERIFY(reader.RecordVisit(QStringLiteral("http://b.example/")));
    QCOMPARE(writer.MatchingNames(Normal, QStringLiteral("*")),
             visitNames({QStringLiteral("http://b.example/"), QStringLiteral("http://a.example/")}));
}

void tst_VisitedHistory::bound_dropsLongestAgo()
{
    VisitedHistory history(path(), 5);
    QStringList newestFirst;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(history.Record(QString::number(i), Normal));
        QTest::qWait(2); // distinct visit times
    }
    // Visited again, 1 is no longer the longest ago: 2 and 3 go.
    QVERIFY(history.Record(QStringLiteral("1"), Normal));
    QTest::qWait(2);
    QVERIFY(history.Record(QStringLiteral("6"), Normal));
    QTest::qWait(2);
    QVERIFY(history.Record(QStringLiteral("7"), Normal));
    // Dropped off the writing thread: soon, not at once.
    QTRY_COMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
                 (QStringList {QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("5"),
                               QStringLiteral("4")}));
}

void tst_VisitedHistory::bound_keptByANewObjectOnALargerFile()
{
    {
        VisitedHistory roomy(path(), 100);
        for (int i = 1; i <= 8; ++i)
            QVERIFY(roomy.Record(QString::number(i), Normal));
    }
    VisitedHistory history(path(), 3);
    QVERIFY(history.Record(QStringLiteral("9"), Normal));
    QTRY_COMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
                 (QStringList {QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7")}));
}

void tst_VisitedHistory::unusable_callerKeepsWorking_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("openedBefore");
    // What reading finds: the entry written before the damage, or nothing.
    QTest::addColumn<bool>("earlierEntryRead");
    QTest::newRow("whole file locked") << QStringLiteral("file lock") << false << false;
    // Writing is locked; the write-ahead log lets reading go on.
    QTest::newRow("writing locked while open") << QStringLiteral("write lock") << true << true;
    QTest::newRow("writing locked") << QStringLiteral("write lock") << false << true;
    QTest::newRow("garbage") << QStringLiteral("garbage") << false << false;
    QTest::newRow("garbage while open") << QStringLiteral("garbage") << true << false;
    QTest::newRow("damaged pages") << QStringLiteral("pages") << false << false;
    QTest::newRow("folder cannot be made") << QStringLiteral("no folder") << false << false;
    QTest::newRow("path is a folder") << QStringLiteral("folder") << false << false;
    QTest::newRow("read-only file and folder") << QStringLiteral("read-only") << false << false;
}

void tst_VisitedHistory::unusable_callerKeepsWorking()
{
    QFETCH(QString, damage);
    QFETCH(bool, openedBefore);
    QFETCH(bool, earlierEntryRead);
    if (damage == QStringLiteral("read-only") && geteuid() == 0)
        QSKIP("permissions do not stop root");
    QString file = path();
    {
        VisitedHistory earlier(file);
        QVERIFY(earlier.RecordVisit(QStringLiteral("http://earlier.example/")));
    }
    std::unique_ptr<VisitedHistory> history;
    if (openedBefore) {
        history = std::make_unique<VisitedHistory>(file);
        QCOMPARE(history->MatchingNames(Normal, QStringLiteral("*")).size(), 1);
    }
    std::unique_ptr<LockHolder> holder;
    if (damage == QStringLiteral("file lock") || damage == QStringLiteral("write lock")) {
        holder = std::make_unique<LockHolder>(file, damage == QStringLiteral("file lock") ? LockHolder::WholeFile
                                                                                          : LockHolder::Writing);
        QVERIFY(holder->locked());
    } else if (damage == QStringLiteral("garbage")) {
        QVERIFY(QFile::resize(file, 0));
        writeFile(file, garbage(8192));
    } else if (damage == QStringLiteral("pages")) {
        // The header stays; the pages after it do not.
        writeFile(file, garbage(8192), 100);
    } else if (damage == QStringLiteral("no folder")) {
        writeFile(m_dir.filePath(QStringLiteral("plain")), "x");
        file = m_dir.filePath(QStringLiteral("plain/tarvel/history.sqlite"));
    } else if (damage == QStringLiteral("folder")) {
        file = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(file));
    } else if (damage == QStringLiteral("read-only")) {
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    if (!history)
        history = std::make_unique<VisitedHistory>(file);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!history->RecordVisit(QStringLiteral("http://now.example/")));
    const QStringList names = history->MatchingNames(Normal, QStringLiteral("*"));
    // No wait for a lock beyond a short time (the default would be forever).
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(names, earlierEntryRead ? visitNames({QStringLiteral("http://earlier.example/")}) : QStringList());
}

void tst_VisitedHistory::lockGoesAway_worksAgain()
{
    {
        VisitedHistory history(path());
        QVERIFY(history.RecordVisit(QStringLiteral("http://a.example/")));
        {
            LockHolder holder(path(), LockHolder::Writing);
            QVERIFY(holder.locked());
            QVERIFY(!history.RecordVisit(QStringLiteral("http://b.example/")));
        }
        QVERIFY(history.RecordVisit(QStringLiteral("http://c.example/")));
        QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
                 visitNames({QStringLiteral("http://c.example/"), QStringLiteral("http://a.example/")}));
    }
    // An object locked out from its start works once the lock is gone.
    std::unique_ptr<VisitedHistory> later;
    {
        LockHolder holder(path(), LockHolder::WholeFile);
        QVERIFY(holder.locked());
        later = std::make_unique<VisitedHistory>(path());
        QVERIFY(!later->RecordVisit(QStringLiteral("http://d.example/")));
        QCOMPARE(later->MatchingNames(Normal, QStringLiteral("*")), QStringList());
    }
    QVERIFY(later->RecordVisit(QStringLiteral("http://d.example/")));
    QCOMPARE(later->MatchingNames(Normal, QStringLiteral("*")),
             visitNames({QStringLiteral("http://d.example/"), QStringLiteral("http://c.example/"),
                         QStringLiteral("http://a.example/")}));
}

void tst_VisitedHistory::longAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("recorded");
    const QString start = QStringLiteral("http://a.example/?q=");
    const auto padded = [&start](qsizetype length) { return start + QString(length - start.size(), QLatin1Char('x')); };
    QTest::newRow("at the bound") << padded(VisitedHistory::MaxAddressLength) << true;
    QTest::newRow("one past the bound") << padded(VisitedHistory::MaxAddressLength + 1) << false;
    QTest::newRow("60 KB") << padded(60 * 1024) << false;
    QTest::newRow("1 MB") << padded(1024 * 1024) << false;
    // What is kept counts, not what was given.
    QTest::newRow("within the bound once the password is gone")
        << QStringLiteral("http://user:") + QString(100, QLatin1Char('p')) + QStringLiteral("@")
               + padded(VisitedHistory::MaxAddressLength).mid(7)
        << true;
}

void tst_VisitedHistory::longAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, recorded);
    VisitedHistory history(path());
    QVERIFY(history.RecordVisit(QStringLiteral("http://before.example/")));
    QCOMPARE(history.RecordVisit(address), recorded);
    QStringList expected = visitNames({QStringLiteral("http://before.example/")});
    if (recorded)
        expected.prepend(VisitedHistory::VisitName(VisitedHistory::WithoutUserInfo(address)));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")), expected);
}

void tst_VisitedHistory::longAddresses_fileStaysSmall()
{
    VisitedHistory history(path());
    for (int i = 0; i < 100; ++i) {
        QVERIFY(history.RecordVisit(QStringLiteral("http://a.example/%1").arg(i)));
        QVERIFY(
            !history.RecordVisit(QStringLiteral("http://a.example/%1?").arg(i) + QString(60 * 1024, QLatin1Char('x'))));
    }
    // Entries of any name: the same bound, with room for the name's prefix.
    QVERIFY(history.Record(QString(VisitedHistory::MaxNameLength, QLatin1Char('n')), Normal));
    QVERIFY(!history.Record(QString(VisitedHistory::MaxNameLength + 1, QLatin1Char('n')), Normal));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")).size(), 101);
    // A hundred short entries and one long one, and a log of at most some 1 MB; the long addresses
    // would have taken some 12 MB.
    QVERIFY2(sizeOnDisk(path()) < 2 * 1024 * 1024, qPrintable(QString::number(sizeOnDisk(path()))));
}

void tst_VisitedHistory::userInfo_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("stored");
    QTest::newRow("user and password") << QStringLiteral("http://user:secret@a.example/page")
                                       << QStringLiteral("http://a.example/page");
    QTest::newRow("user alone") << QStringLiteral("http://user@a.example/") << QStringLiteral("http://a.example/");
    QTest::newRow("password alone, a port")
        << QStringLiteral("https://:secret@a.example:8080/x") << QStringLiteral("https://a.example:8080/x");
    QTest::newRow("empty user information")
        << QStringLiteral("http://@a.example/") << QStringLiteral("http://a.example/");
    QTest::newRow("an @ in the password")
        << QStringLiteral("http://user:se@cret@a.example/") << QStringLiteral("http://a.example/");
    QTest::newRow("no path") << QStringLiteral("ftp://user:secret@a.example") << QStringLiteral("ftp://a.example");
    QTest::newRow("an @ in the query stays") << QStringLiteral("http://user:secret@a.example/?to=b@c.example")
                                             << QStringLiteral("http://a.example/?to=b@c.example");
    QTest::newRow("an @ in the path stays")
        << QStringLiteral("http://a.example/~b@c") << QStringLiteral("http://a.example/~b@c");
    QTest::newRow("an @ after a fragment stays")
        << QStringLiteral("http://a.example#b@c") << QStringLiteral("http://a.example#b@c");
    QTest::newRow("no authority") << QStringLiteral("mailto:someone@a.example")
                                  << QStringLiteral("mailto:someone@a.example");
    QTest::newRow("not a scheme before ://")
        << QStringLiteral("mailto:x@a.example?u=http://b@c") << QStringLiteral("mailto:x@a.example?u=http://b@c");
}

void tst_VisitedHistory::userInfo()
{
    QFETCH(QString, address);
    QFETCH(QString, stored);
    QCOMPARE(VisitedHistory::WithoutUserInfo(address), stored);
    VisitedHistory history(path());
    QVERIFY(history.RecordVisit(address));
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")), visitNames({stored}));
    QVERIFY(!bytesOnDisk(path()).contains("secret"));
}

void tst_VisitedHistory::modes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("defaultPlace");
    QTest::addColumn<int>("fileMode"); // of the file, its log and its shared memory
    QTest::addColumn<int>("folderMode"); // of the file's folder
    QTest::newRow("made here") << QStringLiteral("nothing") << false << 0600 << 0700;
    QTest::newRow("made here at the default place") << QStringLiteral("nothing") << true << 0600 << 0700;
    QTest::newRow("a file left readable by an earlier version")
        << QStringLiteral("readable files") << false << 0600 << 0700;
    QTest::newRow("a read-only file stays read-only") << QStringLiteral("read-only file") << false << 0400 << 0700;
    QTest::newRow("a folder of another path is left as found")
        << QStringLiteral("open folder") << false << 0600 << 0755;
    QTest::newRow("the default folder is the programs' own") << QStringLiteral("open folder") << true << 0600 << 0700;
}

void tst_VisitedHistory::modes()
{
    QFETCH(QString, before);
    QFETCH(bool, defaultPlace);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    // Nothing is taken away by the umask: the modes are the history's own.
    const Umask open(0);
    const QString dataHome = m_dir.filePath(QStringLiteral("data"));
    const QString file = defaultPlace ? dataHome + QStringLiteral("/tarvel/history.sqlite")
                                      : m_dir.filePath(QStringLiteral("above/folder/history.sqlite"));
    const QString folder = QFileInfo(file).path();
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    if (before != QStringLiteral("nothing"))
        QVERIFY(QDir().mkpath(folder));
    if (before == QStringLiteral("open folder"))
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    if (before == QStringLiteral("readable files") || before == QStringLiteral("read-only file")) {
        {
            VisitedHistory earlier(file);
            QVERIFY(earlier.RecordVisit(QStringLiteral("http://earlier.example/")));
        }
        const bool readOnly = before == QStringLiteral("read-only file");
        // 0644 or 0400; a log left behind by a crash, as readable.
        writeFile(file + QStringLiteral("-wal"), QByteArray());
        for (const QString &part : {file, file + QStringLiteral("-wal")})
            QVERIFY(QFile::setPermissions(part, readOnly ? QFile::Permissions(0x4000) : QFile::Permissions(0x6444)));
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7000)));
    }
    {
        VisitedHistory history(file);
        if (defaultPlace)
            QCOMPARE(history.Path(), VisitedHistory::DefaultPath());
        // Written where it may be (root writes even a read-only file).
        history.RecordVisit(QStringLiteral("http://a.example/"));
        history.MatchingNames(Normal, QStringLiteral("*"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const int mode = modeOf(file + suffix);
            QVERIFY2(mode == fileMode || (suffix == QStringLiteral("-shm") && mode == -1),
                     qPrintable(QStringLiteral("%1: %2").arg(suffix, QString::number(mode, 8))));
        }
    }
    QCOMPARE(QString::number(modeOf(folder), 8), QString::number(folderMode, 8));
    if (before == QStringLiteral("nothing") && !defaultPlace)
        QCOMPARE(QString::number(modeOf(QFileInfo(folder).path()), 8), QStringLiteral("700"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_VisitedHistory::largeFile_trimmedInStepsWhileVisitsGoOn()
{
    constexpr qint64 Bound = 1000;
    constexpr qint64 Old = 150000;
    {
        VisitedHistory made(path());
        QVERIFY(made.RecordVisit(QStringLiteral("http://made.example/")));
    }
    {
        // Grown by another program (or an older version) far past the bound, in one go.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                + QByteArray::number(Old)
                                + ") INSERT INTO entries (name, type, last_visit) "
                                  "SELECT 'Visited: old@http://old.example/page' || i, 2097153, i FROM n";
        const int filled = sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(filled, SQLITE_OK);
    }
    QCOMPARE(entryCount(path()), Old + 1);

    VisitedHistory history(path(), Bound);
    QVERIFY(history.RecordVisit(QStringLiteral("http://first.example/")));
    // The visit did not wait for the trim.
    QVERIFY2(entryCount(path()) > Bound, qPrintable(QString::number(entryCount(path()))));
    // While the trim goes on, visits are recorded and read as ever, and the log stays small.
    QStringList visits {QStringLiteral("http://first.example/")};
    qint64 largestLog = 0;
    bool visitsRecorded = true;
    const bool trimmed = QTest::qWaitFor(
        [&] {
            largestLog = qMax(largestLog, QFileInfo(path() + QStringLiteral("-wal")).size());
            if (visits.size() < 200) {
                visits.prepend(QStringLiteral("http://during.example/%1").arg(visits.size()));
                visitsRecorded = history.RecordVisit(visits.first()) && visitsRecorded;
            }
            return entryCount(path()) == Bound;
        },
        180000);
    QVERIFY(trimmed);
    QVERIFY(visitsRecorded);
    QVERIFY2(visits.size() > 2, "the trim took no time: the case shows nothing");
    const QStringList names = history.MatchingNames(Normal, QStringLiteral("*"));
    QCOMPARE(names.size(), Bound);
    QCOMPARE(names.mid(0, visits.size()), visitNames(visits));
    // Then the old entries visited last, and the entry made first, visited now.
    const qint64 oldKept = Bound - visits.size() - 1;
    QCOMPARE(names.at(visits.size()), QStringLiteral("Visited: old@http://old.example/page%1").arg(Old));
    QCOMPARE(names.at(Bound - 2), QStringLiteral("Visited: old@http://old.example/page%1").arg(Old - oldKept + 1));
    QCOMPARE(names.last(), VisitedHistory::VisitName(QStringLiteral("http://made.example/")));
    // One transaction for all of it logs nearly every page of the file (some 19 MB).
    QVERIFY2(largestLog < 8 * 1024 * 1024, qPrintable(QString::number(largestLog)));
}

QTEST_GUILESS_MAIN(tst_VisitedHistory)
#include "tst_visitedhistory.moc"

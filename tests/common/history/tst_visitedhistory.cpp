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
        const char *statements = kind == WholeFile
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
    QTest::newRow("normal entries") << Normal << QStringList{QStringLiteral("normal")};
    QTest::newRow("a neighbouring type") << quint32(0x00200002) << QStringList{QStringLiteral("neighbour")};
    QTest::newRow("the same low word") << quint32(0x00100001) << QStringList{QStringLiteral("low word")};
    QTest::newRow("high bit") << quint32(0x80200001) << QStringList{QStringLiteral("high bit")};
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
    const QStringList all{QStringLiteral("http://127.0.0.1:8080/news"), QStringLiteral("http://other.example/news"),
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
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
        (QStringList{QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("4")}));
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
    QCOMPARE(history.MatchingNames(Normal, QStringLiteral("*")),
        (QStringList{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7")}));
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
        holder = std::make_unique<LockHolder>(
            file, damage == QStringLiteral("file lock") ? LockHolder::WholeFile : LockHolder::Writing);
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

QTEST_GUILESS_MAIN(tst_VisitedHistory)
#include "tst_visitedhistory.moc"

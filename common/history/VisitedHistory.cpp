#include "common/history/VisitedHistory.h"

#include "common/history/EntryTrimmer.h"
#include "common/history/HistoryFile.h"
#include "common/history/OwnerOnlyFiles.h"
#include "common/history/WildcardSqlFunction.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <mutex>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace history {
namespace {

// Entry ids grow with each write, so the newest entry has the highest id and reading newest first is
// a plain backwards walk of the table.
const char *const SetupStatements[] = {
    "PRAGMA journal_mode=WAL",
    // With the write-ahead log, a crash can lose the last visits but never damages the file; a visit
    // then costs no wait for the disk.
    "PRAGMA synchronous=NORMAL",
    // Room for the whole table of a full history (some 8 MB at 100,000 entries), so that the
    // suggestions' reading, which walks all of it, finds it in memory from the second time on.
    "PRAGMA cache_size=-16384",
    "CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
    "type INTEGER NOT NULL, last_visit INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS entries_by_last_visit ON entries (last_visit)",
};

QString loginUserName()
{
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString newConnectionName()
{
    static QAtomicInteger<quint64> made;
    return QStringLiteral("tarvel-history-%1").arg(made.fetchAndAddRelaxed(1));
}

sqlite3 *sqliteHandleOf(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

struct VisitedHistory::Connection
{
    QString name;
    QSqlDatabase database;
    bool prepared = false;
    std::optional<QSqlQuery> begin, commit, rollback, remove, insert, select;

    void forgetStatements()
    {
        for (auto *query : {&begin, &commit, &rollback, &remove, &insert, &select})
            query->reset();
        prepared = false;
    }

    bool prepare(std::optional<QSqlQuery> &query, const char *statement)
    {
        query.emplace(database);
        query->setForwardOnly(true);
        return query->prepare(QLatin1String(statement));
    }

    bool prepareAll()
    {
        return prepare(begin, "BEGIN IMMEDIATE") && prepare(commit, "COMMIT") && prepare(rollback, "ROLLBACK")
               && prepare(remove, "DELETE FROM entries WHERE name = ?")
               && prepare(insert, "INSERT INTO entries (name, type, last_visit) VALUES (?, ?, ?)")
               && prepare(select, "SELECT name FROM entries WHERE type = ? AND tarvel_like(name, ?) ORDER BY id DESC");
    }
};

QString VisitedHistory::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/tarvel/history.sqlite");
}

QString VisitedHistory::VisitName(const QString &address)
{
    static const QString user = loginUserName();
    return QStringLiteral("Visited: ") + user + QLatin1Char('@') + address;
}

QString VisitedHistory::WithoutUserInfo(const QString &address)
{
    // Read as browsers read an address: the authority follows "scheme://" and ends before the
    // first "/", "?" or "#"; its user information ends at its last "@".
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    if (scheme <= 0 || !address[0].isLetter())
        return address;
    for (qsizetype i = 1; i < scheme; ++i) {
        const QChar c = address[i];
        if (c.unicode() > 0x7f
            || !(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return address;
    }
    const qsizetype authority = scheme + 3;
    qsizetype end = authority;
    while (end < address.size() && address[end] != QLatin1Char('/') && address[end] != QLatin1Char('?')
           && address[end] != QLatin1Char('#'))
        ++end;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < authority)
        return address;
    return address.left(authority) + address.mid(at + 1);
}

VisitedHistory::VisitedHistory(const QString &path, qsizetype maxEntries)
    : m_path(path), m_maxEntries(qMax<qsizetype>(1, maxEntries)), m_connection(std::make_unique<Connection>()),
      m_trimmer(std::make_unique<EntryTrimmer>(path, m_maxEntries))
{
    m_connection->name = newConnectionName();
    m_connection->database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection->name);
    m_connection->database.setDatabaseName(m_path);
    m_connection->database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
}

VisitedHistory::~VisitedHistory()
{
    m_trimmer.reset();
    // Every query and handle of the connection goes before the connection itself.
    m_connection->forgetStatements();
    m_connection->database.close();
    m_connection->database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection->name);
}

bool VisitedHistory::open()
{
    Connection &connection = *m_connection;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!MakeOwnerOnlyPath(folder))
        return false;
    if (folder == QFileInfo(DefaultPath()).absolutePath())
        NarrowToOwner(folder);
    if (!CreateOwnerOnlyFile(m_path))
        return false;
    // Files an earlier version made for everyone to read; SQLite gives its log and shared memory
    // files the mode of the file itself.
    for (const char *suffix : {"", "-wal", "-shm"})
        NarrowToOwner(m_path + QLatin1String(suffix));
    if (!connection.database.open())
        return false;
    if (!RegisterWildcardFunction(sqliteHandleOf(connection.database))) {
        connection.database.close();
        return false;
    }
    return true;
}

bool VisitedHistory::ready()
{
    Connection &connection = *m_connection;
    if (connection.prepared)
        return true;
    if (!connection.database.isOpen() && !open())
        return false;
    QSqlQuery setup(connection.database);
    for (const char *statement : SetupStatements) {
        if (!setup.exec(QLatin1String(statement)))
            return false;
    }
    if (!setup.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(JournalLimitBytes))
        || !setup.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(CheckpointPages)))
        return false;
    setup.finish();
    if (!connection.prepareAll()) {
        connection.forgetStatements();
        return false;
    }
    connection.prepared = true;
    return true;
}

bool VisitedHistory::RecordVisit(const QString &address)
{
    const QString stored = WithoutUserInfo(address);
    if (stored.size() > MaxAddressLength)
        return false;
    return Record(VisitName(stored), NormalHistoryEntry);
}

bool VisitedHistory::Record(const QString &name, quint32 type)
{
    if (name.size() > MaxNameLength || !ready())
        return false;
    Connection &connection = *m_connection;
    // Between two of the trimmer's steps, never inside one.
    std::lock_guard write(m_trimmer->WriteLock());
    if (!connection.begin->exec())
        return false;
    const auto giveUp = [&connection] {
        connection.rollback->exec();
        return false;
    };
    // Removed and written again rather than updated: the entry takes the newest id.
    connection.remove->bindValue(0, name);
    if (!connection.remove->exec())
        return giveUp();
    const qsizetype added = connection.remove->numRowsAffected() > 0 ? 0 : 1;
    connection.insert->bindValue(0, name);
    connection.insert->bindValue(1, qint64(type));
    connection.insert->bindValue(2, QDateTime::currentMSecsSinceEpoch());
    if (!connection.insert->exec())
        return giveUp();
    if (!connection.commit->exec())
        return giveUp();
    m_trimmer->Written(added);
    return true;
}

QStringList VisitedHistory::MatchingNames(quint32 type, const QString &pattern, const QString &excludedText)
{
    if (!ready())
        return {};
    Connection &connection = *m_connection;
    QSqlQuery &query = *connection.select;
    query.bindValue(0, qint64(type));
    // An empty pattern is the empty text, not an unknown one.
    query.bindValue(1, pattern.isNull() ? QStringLiteral("") : pattern);
    QStringList names;
    bool whole = query.exec();
    if (whole) {
        // Only the few names that match come this far: leaving some out here costs less than asking
        // SQLite to look into every name once more.
        while (query.next()) {
            QString name = query.value(0).toString();
            if (excludedText.isEmpty() || !name.contains(excludedText))
                names.append(std::move(name));
        }
        // A read that failed part way gives nothing rather than a part.
        whole = !query.lastError().isValid();
    }
    query.finish();
    return whole ? names : QStringList();
}

} // namespace history

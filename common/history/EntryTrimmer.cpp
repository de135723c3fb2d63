#include "common/history/EntryTrimmer.h"

#include "common/history/HistoryFile.h"

#include <QFile>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace history {
namespace {

// Writes between two counts of the entries. In between, the count is kept from what the writer
// tells; counting again now and then takes in what other programs wrote.
constexpr int RecountInterval = 1000;

// A prepared statement that is reset after each use.
class Statement final
{
    Q_DISABLE_COPY_MOVE(Statement)

public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_statement); }

    bool prepare(sqlite3 *database, const char *text)
    {
        return sqlite3_prepare_v2(database, text, -1, &m_statement, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt *get() const { return m_statement; }
    // One step; SQLITE_ROW or SQLITE_DONE when it went well.
    int step() { return sqlite3_step(m_statement); }
    void reset() { sqlite3_reset(m_statement); }
    void finalize() { sqlite3_finalize(std::exchange(m_statement, nullptr)); }

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

// The thread's own connection to the file, opened when it is first needed and again after a failure.
class EntryTrimmer::Connection final
{
    Q_DISABLE_COPY_MOVE(Connection)

public:
    explicit Connection(const QString &path) : m_path(QFile::encodeName(path)) { }
    ~Connection() { close(); }

    bool open()
    {
        if (m_database)
            return true;
        // The writer made the file; never a new one here.
        if (sqlite3_open_v2(m_path.constData(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            close();
            return false;
        }
        // As the writer's connection: a crash may lose the last steps, never the file, and a step
        // waits for no disk.
        const QByteArray setup = "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=" + QByteArray::number(BusyTimeoutMs)
                                 + "; PRAGMA journal_size_limit=" + QByteArray::number(JournalLimitBytes)
                                 + "; PRAGMA wal_autocheckpoint=" + QByteArray::number(CheckpointPages) + ";";
        if (sqlite3_exec(m_database, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
            || !begin.prepare(m_database, "BEGIN") || !end.prepare(m_database, "COMMIT")
            || !snapshot.prepare(m_database, "SELECT 1 FROM entries LIMIT 1")
            || !count.prepare(m_database, "SELECT count(*) FROM entries")
            || !dropOldest.prepare(m_database, "DELETE FROM entries WHERE id IN "
                                               "(SELECT id FROM entries ORDER BY last_visit, id LIMIT ?)")) {
            close();
            return false;
        }
        return true;
    }

    void close()
    {
        for (Statement *statement : {&begin, &end, &snapshot, &count, &dropOldest})
            statement->finalize();
        sqlite3_close(std::exchange(m_database, nullptr));
    }

    // Ends a read that went wrong part way.
    void abandonRead()
    {
        for (Statement *statement : {&snapshot, &count})
            statement->reset();
        if (m_database && !sqlite3_get_autocommit(m_database))
            sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    int changes() const { return sqlite3_changes(m_database); }

    Statement begin, end, snapshot, count, dropOldest;

private:
    QByteArray m_path;
    sqlite3 *m_database = nullptr;
};

EntryTrimmer::EntryTrimmer(const QString &path, qsizetype maxEntries) : m_path(path), m_maxEntries(maxEntries) { }

EntryTrimmer::~EntryTrimmer()
{
    {
        std::lock_guard state(m_stateLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EntryTrimmer::Written(qsizetype added)
{
    {
        std::lock_guard state(m_stateLock);
        ++m_writes;
        m_added += added;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void EntryTrimmer::run()
{
    Connection connection(m_path);
    std::unique_lock state(m_stateLock);
    for (;;) {
        m_wake.wait(state, [this] { return m_stop || m_writes > 0; });
        if (m_stop)
            return;
        state.unlock();
        trim(connection);
        state.lock();
    }
}

bool EntryTrimmer::takeWrites()
{
    std::lock_guard state(m_stateLock);
    m_writesSinceCount += std::exchange(m_writes, 0);
    if (m_entries >= 0)
        m_entries += std::exchange(m_added, 0);
    return !m_stop;
}

bool EntryTrimmer::count(Connection &connection)
{
    // The count must match what the writer told: the read begins while the writer is between two
    // transactions, and what it told up to then is in the count; what it tells later comes on top.
    {
        std::lock_guard write(m_writeLock);
        const int started = connection.begin.step();
        connection.begin.reset();
        const int read = started == SQLITE_DONE ? connection.snapshot.step() : started;
        if (read != SQLITE_ROW && read != SQLITE_DONE) {
            connection.abandonRead();
            return false;
        }
        connection.snapshot.reset();
        std::lock_guard state(m_stateLock);
        m_writes = 0;
        m_added = 0;
        m_writesSinceCount = 0;
    }
    const bool counted = connection.count.step() == SQLITE_ROW;
    m_entries = counted ? sqlite3_column_int64(connection.count.get(), 0) : -1;
    connection.count.reset();
    const bool ended = connection.end.step() == SQLITE_DONE;
    connection.end.reset();
    if (!ended) {
        connection.abandonRead();
        m_entries = -1;
    }
    return m_entries >= 0;
}

void EntryTrimmer::trim(Connection &connection)
{
    if (!takeWrites())
        return;
    if (!connection.open())
        return;
    if ((m_entries < 0 || m_writesSinceCount >= RecountInterval) && !count(connection)) {
        // Tried again after the next write; a file that is lost for good costs one failed try per
        // write, on this thread.
        connection.close();
        return;
    }
    while (m_entries > m_maxEntries) {
        const auto started = std::chrono::steady_clock::now();
        int result = SQLITE_ERROR;
        int dropped = 0;
        {
            std::lock_guard write(m_writeLock);
            sqlite3_bind_int64(connection.dropOldest.get(), 1,
                               std::min<qsizetype>(m_entries - m_maxEntries, StepEntries));
            result = connection.dropOldest.step();
            dropped = connection.changes();
            connection.dropOldest.reset();
        }
        if (result != SQLITE_DONE || dropped == 0) {
            // Locked by another program, or trimmed by someone else: count again next time.
            m_entries = -1;
            return;
        }
        m_entries -= dropped;
        // The writer's turn; and a step's worth of rest for the disk and the other core.
        if (!pause(std::max<std::chrono::steady_clock::duration>(std::chrono::steady_clock::now() - started,
                                                                 std::chrono::milliseconds(1)))
            || !takeWrites())
            return;
    }
}

bool EntryTrimmer::pause(std::chrono::steady_clock::duration time)
{
    std::unique_lock state(m_stateLock);
    return !m_wake.wait_for(state, time, [this] { return m_stop; });
}

} // namespace history

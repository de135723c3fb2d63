#pragma once

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace history {

// Keeps a history file within its number of entries, off the thread that writes the visits. After
// writes it drops the entries visited longest ago a few hundred at a time, each step a transaction of
// its own followed by a pause as long as the step took: a visit never waits for more than one step,
// and the write-ahead log never holds more than a few steps. A file that grew far past the bound (an
// older version, a smaller bound, another program) so shrinks while its user goes on.
//
// The writer holds WriteLock() for each of its transactions and tells Written() before letting go.
// The thread starts with the first write and ends with the object.
class EntryTrimmer final
{
    Q_DISABLE_COPY_MOVE(EntryTrimmer)

public:
    // Entries dropped in one step.
    static constexpr int StepEntries = 500;

    EntryTrimmer(const QString &path, qsizetype maxEntries);
    // Ends after the step under way: what is left is trimmed by the next user of the file.
    ~EntryTrimmer();

    std::mutex &WriteLock() { return m_writeLock; }
    // A transaction of the writer's committed; added is how many entries it made (0 for a visit
    // that replaced its own entry).
    void Written(qsizetype added);

private:
    class Connection;

    void run();
    void trim(Connection &connection);
    bool count(Connection &connection);
    // Takes over what the writer told since the last look; false once the object is going.
    bool takeWrites();
    // Waits for the time given or until the object goes; false when it goes.
    bool pause(std::chrono::steady_clock::duration time);

    const QString m_path;
    const qsizetype m_maxEntries;
    std::mutex m_writeLock;

    // Shared with the thread, under m_stateLock.
    std::mutex m_stateLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_writes = 0;
    qsizetype m_added = 0;

    // The thread's own.
    qsizetype m_entries = -1; // the number of entries as last known; -1 when it must count
    int m_writesSinceCount = 0;

    std::thread m_thread;
};

} // namespace history

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace history {

// The history of visited pages: an SQLite file of entries, each a name, a 32-bit type and the time of
// its last visit. A history that cannot be opened, read or written (locked by another program,
// damaged, read-only) never stops its user: writing reports false and does nothing, reading finds
// nothing, and neither waits longer than a short busy time for another program's lock. It tries the
// file again on each call, so a lock that goes away lets it work again.
//
// Each object has its own connection; use it from the thread that made it.
class VisitedHistory
{
    Q_DISABLE_COPY_MOVE(VisitedHistory)

public:
    // The type of the entry a visited page leaves.
    static constexpr quint32 NormalHistoryEntry = 0x00200001;
    // How many entries the history keeps; past that the ones visited longest ago are dropped.
    static constexpr qsizetype DefaultMaxEntries = 100000;

    // $XDG_DATA_HOME/tarvel/history.sqlite (the folder is made on first use).
    static QString DefaultPath();
    // The entry name of a visit by the logged-in user: "Visited: <user>@<address>".
    static QString VisitName(const QString &address);

    explicit VisitedHistory(const QString &path = DefaultPath(), qsizetype maxEntries = DefaultMaxEntries);
    ~VisitedHistory();

    QString Path() const { return m_path; }

    // Records a visit of the address now: the entry VisitName(address) of type NormalHistoryEntry.
    bool RecordVisit(const QString &address);
    // Sets the entry of that name to this type, last visited now; an entry of the same name is
    // replaced, not doubled. False when the history could not be written.
    bool Record(const QString &name, quint32 type);

    // The names of the entries of exactly this type that match the wildcard pattern (see
    // WildcardPattern) and do not contain excludedText (an empty one excludes nothing), the most
    // recently recorded first. Empty when the history cannot be read.
    QStringList MatchingNames(quint32 type, const QString &pattern, const QString &excludedText = QString());

private:
    struct Connection;
    bool ready();

    QString m_path;
    qsizetype m_maxEntries;
    std::unique_ptr<Connection> m_connection;
};

} // namespace history

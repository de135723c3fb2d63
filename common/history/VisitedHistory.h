#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace history {

class EntryTrimmer;

// The history of visited pages: an SQLite file of entries, each a name, a 32-bit type and the time of
// its last visit. A history that cannot be opened, read or written (locked by another program,
// damaged, read-only) never stops its user: writing reports false and does nothing, reading finds
// nothing, and neither waits longer than a short busy time for another program's lock. It tries the
// file again on each call, so a lock that goes away lets it work again.
//
// The file and its folder are for the user alone (see OwnerOnlyFiles.h). Entries past the bound are
// dropped off the calling thread, in steps (see EntryTrimmer), so a write never waits for a large
// trim.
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
    // The longest address a visit is recorded for (in UTF-16 code units). Browsers suggest nothing
    // longer either; longer ones are mostly generated and would only grow the file.
    static constexpr qsizetype MaxAddressLength = 2048;
    // The longest entry name: an address at its longest with room for the "Visited: <user>@" prefix.
    static constexpr qsizetype MaxNameLength = MaxAddressLength + 256;

    // $XDG_DATA_HOME/tarvel/history.sqlite (the folder is made on first use). That folder is the
    // programs' own: one that an earlier version left open to others is narrowed to the user, while a
    // folder of any other path is left as it is found.
    static QString DefaultPath();
    // The entry name of a visit by the logged-in user: "Visited: <user>@<address>".
    static QString VisitName(const QString &address);

    explicit VisitedHistory(const QString &path = DefaultPath(), qsizetype maxEntries = DefaultMaxEntries);
    ~VisitedHistory();

    QString Path() const { return m_path; }

    // The address without its user name and password ("http://user:secret@host/" gives
    // "http://host/"); other addresses as they are.
    static QString WithoutUserInfo(const QString &address);

    // Records a visit of the address now: the entry VisitName(WithoutUserInfo(address)) of type
    // NormalHistoryEntry. False when nothing was recorded: the address is longer than
    // MaxAddressLength, or the history could not be written.
    bool RecordVisit(const QString &address);
    // Sets the entry of that name to this type, last visited now; an entry of the same name is
    // replaced, not doubled. False when the name is longer than MaxNameLength or the history could
    // not be written.
    bool Record(const QString &name, quint32 type);

    // The names of the entries of exactly this type that match the wildcard pattern (see
    // WildcardPattern) and do not contain excludedText (an empty one excludes nothing), the most
    // recently recorded first. Empty when the history cannot be read.
    QStringList MatchingNames(quint32 type, const QString &pattern, const QString &excludedText = QString());

private:
    struct Connection;
    bool ready();
    bool open();

    QString m_path;
    qsizetype m_maxEntries;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<EntryTrimmer> m_trimmer;
};

} // namespace history

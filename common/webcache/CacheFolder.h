#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace webcache {

// One entry of the engine's disk cache.
struct CacheEntry
{
    QString address; // the address the entry answers
    QString folder; // the folder that holds its files
    QString hash; // the 16 hex digits its file names start with
    QStringList files; // its files that were there when listed, full paths, the "_0" file first
};

// Where the engine keeps the entry files of a profile's cache folder (the folder given to its
// profile as cache path): "<cacheFolder>/Cache/Cache_Data".
QString EntryFolder(const QString &cacheFolder);

// The entries of an entry folder, from the header of each "_0" file (never more of a file than its
// header and key). Files that are not an entry's (other names, subfolders, links, garbage, files cut
// short, files that cannot be read) are passed over; a missing folder has no entries.
QList<CacheEntry> ListEntries(const QString &entryFolder);

// Deletes the entry's files as listed, the "_0" file first: without it the engine no longer finds the
// entry, and when it next stores that address it clears any file left of the old entry (one it added
// after the listing). True when none of the listed files is left.
bool DeleteEntry(const CacheEntry &entry);

// Lists the folder as ListEntries does and deletes, as DeleteEntry does, each entry whose address
// shouldDelete accepts, in one pass through the open folder. The number of entries deleted.
int DeleteEntries(const QString &entryFolder, const std::function<bool(const QString &address)> &shouldDelete);

} // namespace webcache

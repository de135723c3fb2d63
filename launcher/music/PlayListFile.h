#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The play-list file: UTF-8 text, one entry per line, every written line ending in CR LF. The token
// "<app.path>" stands for the program folder and its "/", so lists of files kept beside the program
// move with the installation.
namespace launcher::PlayListFile {

inline const QString AppPathToken = QStringLiteral("<app.path>");
// More than this is never read: a list of paths is far smaller, and a huge or endless file must not
// hold the launcher.
constexpr qint64 SizeLimit = 16 * 1024 * 1024;

// The program folder followed by "/".
QString AppPathPrefix();

// Lines end at CR, CR LF or LF; a last line without an end counts too. Trailing blanks go, the token
// becomes `appPath`. Bytes that are no UTF-8 become replacement characters.
QStringList ParseEntries(QByteArrayView bytes, const QString &appPath);
// Every occurrence of `appPath` (exact case) becomes the token; each line ends in CR LF.
QByteArray FormatEntries(const QStringList &entries, const QString &appPath);

// What a read found: the entries, and how much of the file they stand for. Only a missing file or
// one read whole may be written over with a list made from them; one cut at SizeLimit, unreadable or
// no regular file would lose the rest.
struct Contents
{
    enum State { Missing, Whole, Partial };
    QStringList entries;
    State state = Missing;
};
// The entries of a regular file (its first SizeLimit bytes); empty for an empty path, a missing file,
// anything that is not a regular file or cannot be read.
Contents ReadContents(const QString &path);
QStringList Read(const QString &path);
// Replaces the file's contents at once (nothing half written is ever seen); false when it failed.
bool Write(const QString &path, const QStringList &entries);

} // namespace launcher::PlayListFile

/*
 * Reads and writes play-list files. ReadContents checks the path, reads at most SizeLimit bytes
 * and says how much of the file the entries stand for. ParseEntries splits the bytes into entries.
 * Write formats entries with FormatEntries and commits them through QSaveFile. Both directions
 * exchange the AppPathPrefix folder and the token.
 */
#include "launcher/music/PlayListFile.h"

#include "common/basic/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace launcher::PlayListFile {

QString AppPathPrefix()
{
    const QString folder = basic::ProgramFolder();
    // Example: "/opt/qel" becomes "/opt/qel/", while a folder already ending in '/' is kept as it
    // is.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

namespace {

QString entryOf(QByteArrayView line, const QString &appPath)
{
    QString entry = QString::fromUtf8(line);
    qsizetype end = entry.size();
    // Only spaces are trimmed; tabs stay.
    while (end > 0 && entry.at(end - 1) == QLatin1Char(' '))
        --end;
    entry.truncate(end);
    entry.replace(AppPathToken, appPath, Qt::CaseSensitive);
    return entry;
}

} // namespace

QStringList ParseEntries(QByteArrayView bytes, const QString &appPath)
{
    QStringList entries;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        entries << entryOf(bytes.sliced(start, i - start), appPath);
        // CR LF counts as one line end. So "a\r\n\nb" gives "a", "" and "b", and empty lines stay
        // as empty entries.
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        entries << entryOf(bytes.sliced(start), appPath);
    return entries;
}

QByteArray FormatEntries(const QStringList &entries, const QString &appPath)
{
    QByteArray bytes;
    for (QString entry : entries) {
        // With an empty appPath the entries are written unchanged.
        if (!appPath.isEmpty())
            entry.replace(appPath, AppPathToken, Qt::CaseSensitive);
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

Contents ReadContents(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A fifo or a device would block or never end: only regular files are play lists.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return {{}, Contents::Partial};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Contents::Partial};
    // One byte past the limit is asked for, so a file of exactly SizeLimit bytes counts as Whole
    // while a longer one is cut and marked Partial.
    QByteArray bytes = file.read(SizeLimit + 1);
    const bool whole = bytes.size() <= SizeLimit && file.error() == QFileDevice::NoError;
    bytes.truncate(SizeLimit);
    return {ParseEntries(bytes, AppPathPrefix()), whole ? Contents::Whole : Contents::Partial};
}

QStringList Read(const QString &path)
{
    return ReadContents(path).entries;
}

bool Write(const QString &path, const QStringList &entries)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(FormatEntries(entries, AppPathPrefix()));
    // Until commit the target keeps its old contents. A failed write or commit returns false.
    return file.commit();
}

} // namespace launcher::PlayListFile

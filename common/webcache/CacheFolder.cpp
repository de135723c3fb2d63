#include "common/webcache/CacheFolder.h"

#include "common/webcache/CacheEntryHeader.h"

#include <QFile>
#include <QHash>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder is walked with the system calls themselves: a purge lists thousands of small files while
// the user waits, and each one is a name check and, for an entry's first file, one open and one read.

namespace webcache {
namespace {

constexpr int HashDigits = 16;
// The file endings of an entry's files, in the order they are deleted.
constexpr std::array<char, 3> FileKinds = {'0', '1', 's'};
// One read takes the header and any usual key; a longer key is read up to its end.
constexpr qsizetype FirstReadSize = 4096;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The kind ('0', '1', 's') of an entry file's name, or 0 for any other name.
char entryFileKind(const char *name)
{
    for (int i = 0; i < HashDigits; ++i) {
        if (!isHexDigit(name[i]))
            return 0;
    }
    if (name[HashDigits] != '_' || name[HashDigits + 2] != '\0')
        return 0;
    const char kind = name[HashDigits + 1];
    for (const char known : FileKinds) {
        if (kind == known)
            return kind;
    }
    return 0;
}

int kindBit(char kind)
{
    return kind == '0' ? 1 : kind == '1' ? 2 : 4;
}

class DirectoryHandle
{
public:
    explicit DirectoryHandle(const QByteArray &path) : m_dir(::opendir(path.constData())) { }
    ~DirectoryHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirectoryHandle(const DirectoryHandle &) = delete;
    DirectoryHandle &operator=(const DirectoryHandle &) = delete;

    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

class FileHandle
{
public:
    explicit FileHandle(int fd) : m_fd(fd) { }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to size bytes from the offset; fewer at the end of the file, nothing on an error.
QByteArray readAt(int fd, qsizetype offset, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// The address in an entry's first file, read through the open folder.
std::optional<QString> addressOfFile(int dirFd, const char *name)
{
    // Not following links and not waiting on special files: only plain files are an engine's.
    const FileHandle file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QByteArray bytes = readAt(file.get(), 0, std::min<qsizetype>(FirstReadSize, qsizetype(info.st_size)));
    const std::optional<qsizetype> keyEnd = EntryKeyEnd(bytes);
    if (!keyEnd)
        return std::nullopt;
    if (*keyEnd > bytes.size() && *keyEnd <= qsizetype(info.st_size))
        bytes += readAt(file.get(), bytes.size(), *keyEnd - bytes.size());
    return ReadEntryAddress(bytes);
}

QString fileName(const QString &folder, const QString &hash, char kind)
{
    return folder + QLatin1Char('/') + hash + QLatin1Char('_') + QLatin1Char(kind);
}

} // namespace

QString EntryFolder(const QString &cacheFolder)
{
    return cacheFolder + QStringLiteral("/Cache/Cache_Data");
}

QList<CacheEntry> ListEntries(const QString &entryFolder)
{
    QList<CacheEntry> entries;
    const DirectoryHandle dir(QFile::encodeName(entryFolder));
    if (!dir.get())
        return entries;
    const int dirFd = ::dirfd(dir.get());

    // The kinds of files each hash has, in the order the folder lists the hashes.
    QHash<QByteArray, int> kindsOf;
    QList<QByteArray> hashes;
    while (const dirent *item = ::readdir(dir.get())) {
        if (item->d_type != DT_REG && item->d_type != DT_UNKNOWN)
            continue;
        const char kind = entryFileKind(item->d_name);
        if (!kind)
            continue;
        const QByteArray hash(item->d_name, HashDigits);
        int &kinds = kindsOf[hash];
        if (!kinds)
            hashes << hash;
        kinds |= kindBit(kind);
    }

    for (const QByteArray &hash : hashes) {
        const int kinds = kindsOf.value(hash);
        if (!(kinds & kindBit('0')))
            continue;
        const std::optional<QString> address = addressOfFile(dirFd, QByteArray(hash + "_0").constData());
        if (!address)
            continue;
        CacheEntry entry;
        entry.address = *address;
        entry.folder = entryFolder;
        entry.hash = QString::fromLatin1(hash);
        for (const char kind : FileKinds) {
            if (kinds & kindBit(kind))
                entry.files << fileName(entryFolder, entry.hash, kind);
        }
        entries << entry;
    }
    return entries;
}

bool DeleteEntry(const CacheEntry &entry)
{
    bool allGone = true;
    for (const char kind : FileKinds) {
        // Also the files the engine added after the listing.
        const QByteArray path = QFile::encodeName(fileName(entry.folder, entry.hash, kind));
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            allGone = false;
    }
    return allGone;
}

} // namespace webcache

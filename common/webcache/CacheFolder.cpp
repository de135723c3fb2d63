#include "common/webcache/CacheFolder.h"

#include "common/webcache/CacheEntryHeader.h"

#include <QFile>
#include <QHash>
#include <QStringBuilder>

#include <array>
#include <cerrno>
#include <cstring>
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
// Beside the kinds: the folder did not tell the "_0" file's type.
constexpr int TypeUnknown = 8;

class DirectoryHandle
{
public:
    // The folder itself and the one above it must be real folders, not links: a link there would
    // lead the purge into folders that are not the engine's.
    explicit DirectoryHandle(const QByteArray &path) : m_dir(nullptr)
    {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0) {
            struct stat parent;
            if (::lstat(path.left(slash).constData(), &parent) != 0 || !S_ISDIR(parent.st_mode))
                return;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        m_dir = ::fdopendir(fd);
        if (!m_dir)
            ::close(fd);
    }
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

// Reads up to size bytes from the offset, in one read: a plain file gives fewer only at its end.
// Nothing on an error.
QByteArray readAt(int fd, qsizetype offset, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    ssize_t n;
    do {
        n = ::pread(fd, bytes.data(), size_t(size), off_t(offset));
    } while (n < 0 && errno == EINTR);
    bytes.truncate(n < 0 ? 0 : qsizetype(n));
    return bytes;
}

// The address in an entry's first file, read through the open folder. checkType: the folder did not
// tell whether the name is a plain file.
std::optional<QString> addressOfFile(int dirFd, const char *name, bool checkType)
{
    // Not following links and not waiting on special files: only plain files are an engine's.
    const FileHandle file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        return std::nullopt;
    if (checkType) {
        struct stat info;
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
    }
    QByteArray bytes = readAt(file.get(), 0, FirstReadSize);
    const std::optional<qsizetype> keyEnd = EntryKeyEnd(bytes);
    if (!keyEnd)
        return std::nullopt;
    // A key longer than the first read: only when the file went on that far.
    if (*keyEnd > bytes.size() && bytes.size() == FirstReadSize)
        bytes += readAt(file.get(), bytes.size(), *keyEnd - bytes.size());
    return ReadEntryAddress(bytes);
}

QString fileName(const QString &folder, const QString &hash, char kind)
{
    return folder % QLatin1Char('/') % hash % QLatin1Char('_') % QLatin1Char(kind);
}

// Calls visit(dirFd, hash, kinds, address) for each entry of the folder, in the order the folder
// lists them; kinds holds a kindBit for each of the entry's files.
template <typename Visit>
void forEachEntry(const QString &entryFolder, Visit visit)
{
    const DirectoryHandle dir(QFile::encodeName(entryFolder));
    if (!dir.get())
        return;
    const int dirFd = ::dirfd(dir.get());

    // All names first: an entry's files may come in any order.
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
        if (kind == '0' && item->d_type == DT_UNKNOWN)
            kinds |= TypeUnknown;
    }

    for (const QByteArray &hash : hashes) {
        const int kinds = kindsOf.value(hash);
        if (!(kinds & kindBit('0')))
            continue;
        const std::optional<QString> address = addressOfFile(dirFd, QByteArray(hash + "_0").constData(),
                                                             kinds & TypeUnknown);
        if (address)
            visit(dirFd, hash, kinds & ~TypeUnknown, *address);
    }
}

} // namespace

QString EntryFolder(const QString &cacheFolder)
{
    return cacheFolder + QStringLiteral("/Cache/Cache_Data");
}

QList<CacheEntry> ListEntries(const QString &entryFolder)
{
    QList<CacheEntry> entries;
    forEachEntry(entryFolder, [&](int, const QByteArray &hash, int kinds, const QString &address) {
        CacheEntry entry;
        entry.address = address;
        entry.folder = entryFolder;
        entry.hash = QString::fromLatin1(hash);
        for (const char kind : FileKinds) {
            if (kinds & kindBit(kind))
                entry.files << fileName(entryFolder, entry.hash, kind);
        }
        entries << entry;
    });
    return entries;
}

bool DeleteEntry(const CacheEntry &entry)
{
    bool allGone = true;
    for (const QString &file : entry.files) {
        if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT)
            allGone = false;
    }
    return allGone;
}

int DeleteEntries(const QString &entryFolder, const std::function<bool(const QString &address)> &shouldDelete)
{
    int deleted = 0;
    forEachEntry(entryFolder, [&](int dirFd, const QByteArray &hash, int kinds, const QString &address) {
        if (!shouldDelete(address))
            return;
        char name[HashDigits + 3] = {};
        std::memcpy(name, hash.constData(), HashDigits);
        name[HashDigits] = '_';
        bool allGone = true;
        for (const char kind : FileKinds) {
            if (!(kinds & kindBit(kind)))
                continue;
            name[HashDigits + 1] = kind;
            if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT)
                allGone = false;
        }
        deleted += allGone;
    });
    return deleted;
}

} // namespace webcache

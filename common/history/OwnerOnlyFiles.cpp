/*
 * Makes folders and files with owner-only permission modes given at creation, through POSIX calls,
 * and removes group and other permission bits from existing ones. MakeOwnerOnlyPath recurses up to
 * the first existing folder and makes each missing one on the way back down.
 */
#include "common/history/OwnerOnlyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace history {
namespace {

constexpr mode_t OwnerOnlyFolder = S_IRWXU;
constexpr mode_t OwnerOnlyFile = S_IRUSR | S_IWUSR;
constexpr mode_t GroupAndOthers = S_IRWXG | S_IRWXO;

} // namespace

bool MakeOwnerOnlyPath(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    // At the root, path() returns the path itself, which ends the recursion.
    if (parent != absolute && !MakeOwnerOnlyPath(parent))
        return false;
    if (::mkdir(QFile::encodeName(absolute).constData(), OwnerOnlyFolder) == 0)
        return true;
    // Another process may have made it meanwhile.
    return errno == EEXIST && QFileInfo(absolute).isDir();
}

bool CreateOwnerOnlyFile(const QString &path)
{
    // O_EXCL makes creation fail with EEXIST instead of opening a file or link that is already
    // there.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                  OwnerOnlyFile);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    return errno == EEXIST && QFileInfo(path).isFile();
}

bool NarrowToOwner(const QString &path)
{
    // Through a descriptor of the file itself, so that a link put in its place meanwhile is never
    // followed.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    struct stat status
    {
    };
    bool narrow = ::fstat(descriptor, &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
    if (narrow && (status.st_mode & GroupAndOthers) != 0)
        narrow = status.st_uid == ::geteuid() && ::fchmod(descriptor, status.st_mode & ~GroupAndOthers & 07777) == 0;
    ::close(descriptor);
    return narrow;
}

} // namespace history

/*
 * Finds and checks the per-user folder for sockets and locks. RuntimeFolderPath only computes
 * where it is; RuntimeFolder also creates and checks it through EnsurePrivateFolder, which
 * subfolders use as well. A folder passes only when lstat shows a real directory owned by this
 * user with no group or other permission bits.
 */
#include "common/platform/windows/RuntimeFolder.h"

#include "common/basic/RuntimeError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString RuntimeFolderPath()
{
    // A relative base would follow the working folder: it counts as unset, as the XDG rules say.
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool usable = base.startsWith(QLatin1Char('/'));
    // Example: with XDG_RUNTIME_DIR unset or relative and uid 1000, the path is /tmp/tarvel-1000.
    return usable ? base + QStringLiteral("/tarvel") : QStringLiteral("/tmp/tarvel-%1").arg(::getuid());
}

QString RuntimeFolder()
{
    const QString path = RuntimeFolderPath();
    EnsurePrivateFolder(path);
    return path;
}

void EnsurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing entry of any kind passes this step; the lstat checks below decide whether it can
    // be used. mkdir creates no parent folders.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw basic::RuntimeError(basic::ErrPathNotFound, QStringLiteral("Path not found: ") + path);
    struct stat info
    {
    };
    // lstat: a symlink planted by someone else must not redirect our sockets.
    QString why;
    // The checks run in order and only the first failure is reported.
    if (::lstat(native.constData(), &info) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISLNK(info.st_mode))
        why = QStringLiteral("it is a symbolic link");
    else if (!S_ISDIR(info.st_mode))
        why = QStringLiteral("it is not a folder");
    else if (info.st_uid != ::getuid())
        why = QStringLiteral("it belongs to user %1").arg(info.st_uid);
    else if ((info.st_mode & 0077) != 0)
        why = QStringLiteral("it is open to others (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (!why.isEmpty())
        throw basic::RuntimeError(basic::ErrPathFileAccess,
                                  QStringLiteral("Path/File access error: ") + path
                                      + QStringLiteral(" is not a private folder of this user: ") + why);
}

} // namespace platform

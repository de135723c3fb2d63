#include "common/platform/windows/RuntimeFolder.h"

#include "common/basic/RuntimeError.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString RuntimeFolder()
{
    // A relative base would follow the working folder: it counts as unset, as the XDG rules say.
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool usable = base.startsWith(QLatin1Char('/'));
    const QString path = usable ? base + QStringLiteral("/tarvel") : QStringLiteral("/tmp/tarvel-%1").arg(::getuid());
    EnsurePrivateFolder(path);
    return path;
}

void EnsurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw RuntimeError(ErrPathNotFound, QStringLiteral("Path not found: ") + path);
    struct stat info {};
    // lstat: a symlink planted by someone else must not redirect our sockets.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        throw RuntimeError(ErrPathFileAccess, QStringLiteral("Path/File access error: ") + path
                                                  + QStringLiteral(" is not a private folder of this user"));
}

} // namespace platform

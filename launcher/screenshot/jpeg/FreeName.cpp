/*
 * Tells whether a name is unused by asking lstat about the name itself: a successful lookup means
 * taken, ENOENT means free, and any other failure is thrown as a RuntimeError naming the path and
 * the system's reason.
 */
#include "launcher/screenshot/jpeg/FreeName.h"

#include "common/basic/RuntimeError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace launcher::jpeg {

bool NameIsFree(const QString &fileName)
{
    using basic::RuntimeError;
    struct stat info
    {
    };
    // lstat: the name itself, not what a link at it points to.
    if (::lstat(QFile::encodeName(fileName).constData(), &info) == 0)
        return false;
    // errno is copied at once, because the later calls that build the message may change it.
    const int error = errno;
    if (error == ENOENT)
        return true;
    const QString reason = fileName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case EACCES:
    case EPERM:
        throw RuntimeError(basic::ErrPermissionDenied, QStringLiteral("Permission denied: ") + reason);
    case ENOTDIR:
        throw RuntimeError(basic::ErrPathNotFound, QStringLiteral("Path not found: ") + reason);
    default:
        throw RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: ") + reason);
    }
}

} // namespace launcher::jpeg

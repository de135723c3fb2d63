/*
 * Reads a small file whole into memory and sorts the outcome into read, missing or refused. The
 * file is opened non-blocking and then checked through its descriptor: it must be a regular file
 * no larger than the limit. It is then read in a loop whose buffer grows but never holds more than
 * maxBytes + 1 bytes, so a file that grows past the limit during the read is still caught.
 */
#include "common/platform/store/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

RegularFileContent refused(const QString &problem)
{
    return {RegularFileContent::Refused, {}, problem};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RegularFileContent ReadRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // Only a missing entry or a missing folder counts as missing; a permission error or any
        // other failure is a refusal.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return refused(systemError(error));
    }
    // Closes the descriptor on every return below, refusals included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer {fd};

    struct stat info
    {
    };
    // fstat on the descriptor, not on the path, checks the very file that was opened.
    if (::fstat(fd, &info) != 0)
        return refused(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return refused(QStringLiteral("it is not a regular file"));
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    if (info.st_size > maxBytes)
        return refused(tooLarge);

    // The file may grow while it is read: never more than one byte past the limit.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        // Example: a 10-byte file with maxBytes 100 gets an 11-byte buffer; if it has grown and
        // fills it, the next size is min(11 * 2 + 4096, 101) = 101.
        if (have == bytes.size()) {
            if (have > maxBytes)
                return refused(tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(qint64(have) * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, std::size_t(bytes.size() - have));
        if (got > 0) {
            have += got;
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        return refused(systemError(errno));
    }
    // The last read may have filled the one spare byte.
    if (have > maxBytes)
        return refused(tooLarge);
    bytes.truncate(have);
    return {RegularFileContent::Read, bytes, {}};
}

} // namespace platform

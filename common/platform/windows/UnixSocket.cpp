/*
 * Helpers for the Unix-domain sockets behind window endpoints. They check a title, build its
 * endpoint path inside a private windows subfolder of the runtime folder, connect to it and check
 * who is at the other end. SocketHandle owns one descriptor and closes it when the descriptor is
 * reset or replaced. ConnectToEndpoint sorts an attempt into connected, no listener, busy or
 * refused, and accepts a peer only when it runs as this user.
 */
#include "common/platform/windows/UnixSocket.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/windows/RuntimeFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

SocketHandle &SocketHandle::operator=(SocketHandle &&other) noexcept
{
    // Takes over the other handle's descriptor and closes the one held before.
    if (this != &other)
        reset(other.release());
    return *this;
}

int SocketHandle::release()
{
    return std::exchange(m_fd, -1);
}

void SocketHandle::reset(int fd)
{
    // A negative value means no descriptor is held.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

uid_t PeerUid(int fd)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the peer process's credentials. A failure or a short answer yields
    // uid_t(-1), which getuid() does not return, so such a peer is refused.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return uid_t(-1);
    return credentials.uid;
}

bool IsEndpointTitle(const QString &title)
{
    // Refuses titles that could leave the folder or cut the C path short at a zero.
    if (title.isEmpty() || title == QLatin1String(".") || title == QLatin1String("..")
        || title.contains(QLatin1Char('/')) || title.contains(QChar(0)))
        return false;
    // The folder part is at least a few bytes; the final check is made on the whole path.
    return QFile::encodeName(title).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString WindowsFolder()
{
    const QString path = RuntimeFolder() + QStringLiteral("/windows");
    EnsurePrivateFolder(path);
    return path;
}

QByteArray WindowEndpointPath(const QString &title)
{
    if (!IsEndpointTitle(title))
        throw basic::RuntimeError(basic::ErrInvalidProcedureCall,
                                  QStringLiteral("Invalid procedure call or argument: \"") + title
                                      + QStringLiteral("\" cannot name a window endpoint"));
    const QByteArray path = QFile::encodeName(WindowsFolder() + QLatin1Char('/') + title);
    // The path must leave room for the terminating zero in sun_path: with Linux's 108-byte
    // sun_path, at most 107 bytes.
    if (path.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        throw basic::RuntimeError(basic::ErrPathFileAccess,
                                  QStringLiteral("Path/File access error: the endpoint path of \"") + title
                                      + QStringLiteral("\" is too long"));
    return path;
}

ConnectOutcome ConnectToEndpoint(const QByteArray &path, SocketHandle &socket)
{
    sockaddr_un address {};
    // A path that cannot fit in an address has nothing bound at it, so it counts as no listener.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return ConnectOutcome::NoListener;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    // Non-blocking, so a listener whose queue is full fails at once with EAGAIN instead of making
    // the caller wait.
    socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return ConnectOutcome::Refused;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        socket.reset();
        if (error == EAGAIN)
            return ConnectOutcome::Busy;
        // Nothing at the path, a socket with no one listening, a file that is not a socket, or a
        // file where a folder should be: no window is there.
        if (error == ENOENT || error == ECONNREFUSED || error == ENOTSOCK || error == ENOTDIR)
            return ConnectOutcome::NoListener;
        return ConnectOutcome::Refused;
    }
    // The folder is private, but a socket bound there by anyone else is no window of ours.
    if (PeerUid(socket.fd()) != ::getuid()) {
        socket.reset();
        return ConnectOutcome::Refused;
    }
    return ConnectOutcome::Connected;
}

} // namespace platform

/*
 * Owns the listening Unix socket at a window's endpoint path. The constructor binds the path, then
 * listens and records the file's device and inode. A leftover file is replaced only when a probe
 * connection finds nobody listening and the file is this user's socket. The destructor unlinks the
 * path only while it still names that same file. Accept hands out only connections whose peer is
 * this user.
 */
#include "common/platform/windows/WindowEndpoint.h"

#include "common/basic/RuntimeError.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Connections the kernel queues before Accept takes them; beyond this a connecting program sees
// Busy and retries.
constexpr int Backlog = 64;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

WindowEndpoint::WindowEndpoint(const QString &title) : m_path(WindowEndpointPath(title))
{
    bindOrReplaceStale(title);
    if (::listen(m_socket.fd(), Backlog) != 0) {
        // Read before unlink, which may overwrite errno. Bind already created the file, so it is
        // removed here rather than left stale.
        const QString reason = systemError();
        ::unlink(m_path.constData());
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: ") + reason);
    }
    struct stat info
    {
    };
    // Device and inode tell the file this bind created from one a later program binds at the same
    // path.
    if (::lstat(m_path.constData(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

WindowEndpoint::~WindowEndpoint()
{
    // Only our own file goes: a program of the same title may have taken the path over already.
    struct stat info
    {
    };
    if (::lstat(m_path.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode)
        ::unlink(m_path.constData());
}

void WindowEndpoint::bindOrReplaceStale(const QString &title)
{
    if (tryBind())
        return;
    if (errno != EADDRINUSE)
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: ") + systemError());

    SocketHandle probe;
    const ConnectOutcome outcome = ConnectToEndpoint(m_path, probe);
    // Busy still means a live listener with a full backlog, so the title counts as taken.
    if (outcome == ConnectOutcome::Connected || outcome == ConnectOutcome::Busy)
        throw basic::RuntimeError(basic::ErrFileAlreadyExists, QStringLiteral("File already exists: a window titled \"")
                                                                   + title + QStringLiteral("\" is running"));
    // Nobody listens there: the file of a program that was killed. Only a socket file is replaced.
    struct stat info
    {
    };
    // Each refusal fills why; an empty why means the stale file was unlinked and the second bind
    // succeeded.
    QString why;
    if (::lstat(m_path.constData(), &info) != 0)
        why = systemError();
    else if (!S_ISSOCK(info.st_mode))
        why = QStringLiteral("it is not a socket");
    else if (info.st_uid != ::getuid())
        why = QStringLiteral("it belongs to user %1").arg(info.st_uid);
    else if (::unlink(m_path.constData()) != 0 || !tryBind())
        why = systemError();
    if (!why.isEmpty())
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: cannot replace ")
                                                                + QString::fromLocal8Bit(m_path) + QStringLiteral(": ")
                                                                + why);
}

bool WindowEndpoint::tryBind()
{
    // A fresh socket for every attempt: reset closes the socket of a failed bind.
    m_socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_socket.isValid())
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error: ") + systemError());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path fits sun_path because WindowEndpointPath refuses titles whose path does not; the
    // zeroed address supplies the bytes after it.
    std::memcpy(address.sun_path, m_path.constData(), std::size_t(m_path.size()));
    if (::bind(m_socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // errno is kept across reset, whose close may change it, because bindOrReplaceStale reads
        // errno after a false return.
        const int error = errno;
        m_socket.reset();
        errno = error;
        return false;
    }
    // The folder is private already; the file itself is kept to its owner as well.
    ::chmod(m_path.constData(), 0600);
    return true;
}

SocketHandle WindowEndpoint::Accept()
{
    for (;;) {
        SocketHandle connection(::accept4(m_socket.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!connection.isValid()) {
            // An interrupted call or a connection aborted before it was taken is retried; EAGAIN
            // and any other error end with an invalid handle.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return {};
        }
        if (PeerUid(connection.fd()) == ::getuid())
            return connection;
        // Another user's program: closed here, nothing of it is read.
    }
}

} // namespace platform

#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace platform {

// An owned file descriptor, closed when the owner goes.
class SocketHandle final
{
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) : m_fd(fd) { }
    SocketHandle(SocketHandle &&other) noexcept : m_fd(other.release()) { }
    SocketHandle &operator=(SocketHandle &&other) noexcept;
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    ~SocketHandle() { reset(); }

    int fd() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The user of the process at the other end of a connected Unix socket; -1 when unknown.
uid_t PeerUid(int fd);

// A title can name an endpoint when it is not empty, has no "/" and no NUL, is not "." or "..",
// and its path fits a socket address.
bool IsEndpointTitle(const QString &title);

// <RuntimeFolder()>/windows, created 0700 and refused (basic::RuntimeError 75) when it is a symlink, not a
// folder, not this user's or open to others.
QString WindowsFolder();

// The endpoint of a title: <WindowsFolder()>/<title> in the file system's encoding. Throws
// basic::RuntimeError when the folder is refused or the title cannot name an endpoint.
QByteArray WindowEndpointPath(const QString &title);

enum class ConnectOutcome {
    Connected,
    NoListener, // no file, a stale file, or not a socket
    Busy, // the listener's backlog is full: try again shortly
    Refused, // the listener is another user's, or the system refused the socket
};

// Starts a non-blocking connection to the endpoint at the path and checks that its listener is
// this user.
ConnectOutcome ConnectToEndpoint(const QByteArray &path, SocketHandle &socket);

} // namespace platform

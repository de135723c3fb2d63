#pragma once

#include "common/platform/windows/UnixSocket.h"

#include <QString>
#include <sys/types.h>

namespace platform {

// The listening socket through which other programs reach one status window: <windows>/<title>.
// A stale file of a dead program is replaced; a title that a live program holds is refused.
class WindowEndpoint final
{
public:
    // Throws basic::RuntimeError when the folder is refused, the title is taken or the socket fails.
    explicit WindowEndpoint(const QString &title);
    // Closes the socket and removes its file, unless another program's endpoint has replaced it.
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint &) = delete;
    WindowEndpoint &operator=(const WindowEndpoint &) = delete;

    int fd() const { return m_socket.fd(); }
    const QByteArray &path() const { return m_path; }

    // Takes the next waiting connection: a non-blocking socket of this user's program. Connections
    // from other users are closed at once. An invalid handle when none waits.
    SocketHandle Accept();

private:
    void bindOrReplaceStale(const QString &title);
    bool tryBind();

    QByteArray m_path;
    SocketHandle m_socket;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace platform

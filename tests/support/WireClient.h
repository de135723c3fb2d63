#pragma once

// A raw client of a window endpoint, for the frames that the transport itself would never send.

#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowFrame.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wire {

inline QByteArray header(quint32 message, qint32 wParam, qint32 lParam, quint32 count, const char *magic = "TWM1")
{
    QByteArray out(magic, 4);
    for (const quint32 value : {message, quint32(wParam), quint32(lParam), count}) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    }
    return out;
}

// A socket file at the path with a listener that never accepts: a hung program, or (once closed)
// the stale file of a killed one.
inline platform::SocketHandle listenAt(const QByteArray &path)
{
    ::unlink(path.constData()); // the file of an earlier one
    platform::SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    if (::bind(socket.fd(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(socket.fd(), 8) != 0)
        socket.reset();
    return socket;
}

class Client
{
public:
    bool connectTo(const QByteArray &path)
    {
        return platform::ConnectToEndpoint(path, m_socket) == platform::ConnectOutcome::Connected;
    }

    bool write(const QByteArray &bytes)
    {
        return ::send(m_socket.fd(), bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    void shutdownWrite() { ::shutdown(m_socket.fd(), SHUT_WR); }

    struct Outcome
    {
        QByteArray reply;
        bool closed = false;
        qint64 elapsedMs = 0;
    };

    // Runs the event loop until the peer has answered in full (four bytes) or closed, at most timeoutMs.
    Outcome waitForEnd(int timeoutMs)
    {
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            char buffer[64];
            const ssize_t got = ::recv(m_socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                outcome.reply.append(buffer, got);
                if (outcome.reply.size() >= 4)
                    break;
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                outcome.closed = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ::usleep(1000);
        }
        outcome.elapsedMs = clock.elapsed();
        return outcome;
    }

private:
    platform::SocketHandle m_socket;
};

} // namespace wire

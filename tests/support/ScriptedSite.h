#pragma once

// A web site in the test process for a program under test: pages the test writes, every request
// target logged as it arrived, and answers the test holds back until it lets them go (a page that
// waits for such an answer does its next step when the test says).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptedSite : public QObject
{
public:
    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }

    // Stops listening: connections are refused until resume() listens on the same port again.
    void stop()
    {
        if (!m_server.isListening())
            return;
        m_port = m_server.serverPort();
        m_server.close();
    }
    bool resume() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port); }

    // "http://127.0.0.1:<port>"
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.isListening() ? m_server.serverPort() : m_port);
    }
    QString url(const QString &path) const { return address() + path; }

    // The page served at the path (the target without its query). Paths without a page get a
    // small page titled with the path.
    void setPage(const QByteArray &path, const QByteArray &html) { m_pages.insert(path, html); }
    // The path's page comes with this status line ("500 Internal Server Error") instead of 200.
    void setStatus(const QByteArray &path, const QByteArray &status) { m_statuses.insert(path, status); }

    // Requests for the path get no answer until release(); then an empty one (204).
    void hold(const QByteArray &path) { m_held.insert(path); }
    void release(const QByteArray &path)
    {
        m_held.remove(path);
        const QList<QPointer<QTcpSocket>> waiting = m_waiting.take(path);
        for (const QPointer<QTcpSocket> &socket : waiting) {
            if (socket)
                answer(socket, "204 No Content", {}, {});
        }
    }

    // Held requests for the path whose connection the client still keeps open.
    qsizetype heldOpen(const QByteArray &path) const
    {
        qsizetype open = 0;
        for (const QPointer<QTcpSocket> &socket : m_waiting.value(path))
            open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }

    // Every request target so far ("/search?q=a%20b"), oldest first; the site icon's not counted.
    const QList<QByteArray> &targets() const { return m_targets; }
    bool requested(const QByteArray &target) const { return m_targets.contains(target); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.split(' ').value(1);
        m_buffers.remove(socket);
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        // What a browser asks for by itself is no page of the test's.
        if (path == "/favicon.ico") {
            answer(socket, "404 Not Found", "text/plain", {});
            return;
        }
        m_targets.append(target);
        if (m_held.contains(path)) {
            m_waiting[path].append(socket);
            return;
        }
        const QByteArray name = QString::fromUtf8(path).toHtmlEscaped().toUtf8();
        const QByteArray page = m_pages.value(path, "<!DOCTYPE html><html><head><title>" + name
                                                        + "</title></head><body><p>" + name + "</p></body></html>");
        answer(socket, m_statuses.value(path, "200 OK"), "text/html; charset=utf-8", page);
    }

    static void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body)
    {
        QByteArray head = "HTTP/1.1 " + status + "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n";
        if (!type.isEmpty())
            head += "Content-Type: " + type + "\r\n";
        socket->write(head + "\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QByteArray> m_pages;
    QHash<QByteArray, QByteArray> m_statuses;
    quint16 m_port = 0;
    QSet<QByteArray> m_held;
    QHash<QByteArray, QList<QPointer<QTcpSocket>>> m_waiting;
    QList<QByteArray> m_targets;
};

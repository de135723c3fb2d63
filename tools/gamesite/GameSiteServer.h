#pragma once

#include "common/http/HttpRequest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

namespace gamesite {

// HTTP/1.1 on 127.0.0.1 with persistent connections, bounded requests and timeouts. Every request
// is answered by Respond() and, with a log file, written to it as one JSON line.
class GameSiteServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GameSiteServer)

public:
    // Connections open at once. Room for a new one beyond them is made by closing the connection
    // that has been quiet longest, once it has been quiet StallMs (idle, or stuck in a request);
    // else the newcomer is closed. Held connections cannot lock the others out.
    static constexpr int MaxConnections = 256;
    static constexpr int StallMs = 1000;
    static constexpr int RequestTimeoutMs = 10000; // a started request must be whole by then
    static constexpr int IdleTimeoutMs = 15000; // an idle persistent connection is closed

    explicit GameSiteServer(QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    // Appends a JSON line per request: time, method, target, path, headers, body (bytes as Latin-1),
    // with the values of password fields in the body and the query masked.
    bool setLogFile(const QString &path);

private:
    struct Connection
    {
        QByteArray buffer;
        QTimer *timer = nullptr;
        bool closing = false;
        qint64 lastActivityMs = 0; // on m_clock: accepted, or bytes arrived
    };

    void accept();
    // Closes the connection that has been quiet longest if it has been quiet StallMs; false when
    // none has.
    bool closeQuietest();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const http::HttpRequest &request);
    void fail(QTcpSocket *socket, int status);
    void closeAfterWrite(QTcpSocket *socket);
    void log(const http::HttpRequest &request);

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    QFile m_log;
    http::HttpLimits m_limits;
    QElapsedTimer m_clock;
};

} // namespace gamesite

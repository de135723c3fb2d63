/*
 * Serves HTTP on the loopback address with Qt sockets. accept registers each socket in
 * m_connections with a single-shot timer, readFrom gathers bytes into that connection's buffer and
 * parses as many whole requests as it holds, and answer writes the Respond() page for each one.
 * Errors go through fail, which sends a short HTML page. Both fail and a non-keep-alive answer go
 * through closeAfterWrite, which marks the connection closing and disconnects once its output has
 * drained. The shared m_clock stamps each connection's lastActivityMs, which closeQuietest reads
 * to free a slot when MaxConnections are open.
 */
#include "tools/gamesite/GameSiteServer.h"

#include "tools/gamesite/GameSitePages.h"

#include "common/http/FormPasswords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace gamesite {

GameSiteServer::GameSiteServer(QObject *parent) : QObject(parent)
{
    // Started before any connection is accepted, because every lastActivityMs and the StallMs
    // threshold are read from this clock.
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &GameSiteServer::accept);
}

bool GameSiteServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

bool GameSiteServer::setLogFile(const QString &path)
{
    m_log.setFileName(path);
    return m_log.open(QIODevice::WriteOnly | QIODevice::Append);
}

void GameSiteServer::accept()
{
    // Loops until no socket is pending, since one newConnection signal can stand for several
    // queued connections.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A slot is sought only when the table is full; if no connection has been quiet StallMs,
        // the newcomer is aborted instead.
        if (m_connections.size() >= MaxConnections && !closeQuietest()) {
            socket->abort(); // every open connection is busy right now
            socket->deleteLater();
            continue;
        }
        // operator[] inserts a default Connection with an empty buffer and closing false.
        Connection &connection = m_connections[socket];
        connection.lastActivityMs = m_clock.elapsed();
        // The timer is a child of the socket and the socket is the lambda's context, so neither
        // outlives the socket.
        connection.timer = new QTimer(socket);
        connection.timer->setSingleShot(true);
        connect(connection.timer, &QTimer::timeout, socket, [this, socket] {
            // A request that has begun gets its answer; an idle connection just goes.
            if (!m_connections.value(socket).buffer.isEmpty())
                fail(socket, 408);
            else
                socket->abort();
        });
        // Starts as the idle timeout; readFrom switches it to RequestTimeoutMs once the first byte
        // of a request arrives.
        connection.timer->start(IdleTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

bool GameSiteServer::closeQuietest()
{
    // A connection that has just come is never closed for room: a stream of new connections could
    // otherwise close each working one before its request arrives.
    QTcpSocket *quietest = nullptr;
    // Only connections quiet since now minus StallMs qualify: at 5000 ms, one last active at 3900
    // qualifies, one at 4500 does not. Each candidate lowers the threshold, so the earliest
    // lastActivityMs wins.
    qint64 quietSince = m_clock.elapsed() - StallMs;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (it.value().lastActivityMs <= quietSince) {
            quietest = it.key();
            quietSince = it.value().lastActivityMs;
        }
    }
    if (!quietest)
        return false;
    // The entry goes before the abort, so the caller sees the freed slot at once.
    m_connections.remove(quietest);
    quietest->abort();
    quietest->deleteLater();
    return true;
}

void GameSiteServer::readFrom(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    // Bytes for a closing or unknown connection are read and dropped so they are never parsed.
    if (it == m_connections.end() || it->closing) {
        socket->readAll();
        return;
    }
    // Never hold more than one whole request can take.
    const qsizetype room = m_limits.maxHeaderBytes + m_limits.maxBodyBytes + 1 - it->buffer.size();
    const bool wasEmpty = it->buffer.isEmpty();
    // room caps the buffer at one byte past both limits. With limits 100 and 900 and 950 bytes
    // buffered, room is 51, so the buffer can reach 1001 and the Incomplete branch below can
    // report 413.
    it->buffer += socket->read(std::max<qsizetype>(room, 0));
    it->lastActivityMs = m_clock.elapsed();
    // The request timer starts only on the first byte of a request, so later bytes never extend
    // it.
    if (wasEmpty && !it->buffer.isEmpty())
        it->timer->start(RequestTimeoutMs);
    // Handles pipelined requests: each whole request in the buffer is answered in order until only
    // a partial one or nothing remains.
    while (!it->closing) {
        const http::HttpParseResult parsed = http::ParseHttpRequest(it->buffer, m_limits);
        if (parsed.status == http::HttpParseResult::Failed) {
            fail(socket, parsed.errorStatus);
            return;
        }
        if (parsed.status == http::HttpParseResult::Incomplete) {
            if (it->buffer.size() > m_limits.maxHeaderBytes + m_limits.maxBodyBytes)
                fail(socket, 413);
            return;
        }
        // Consumed bytes are dropped before answering. The timer is then reset to idle if nothing
        // is left, or to the request timeout for a partly received next request.
        it->buffer.remove(0, parsed.consumed);
        it->timer->start(it->buffer.isEmpty() ? IdleTimeoutMs : RequestTimeoutMs);
        answer(socket, parsed.request);
        // answer can mark the connection closing or lead to its removal, so the iterator is looked
        // up again before the loop tests closing.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
    }
}

void GameSiteServer::answer(QTcpSocket *socket, const http::HttpRequest &request)
{
    log(request);
    const bool keepAlive = request.keepAlive();
    // For HEAD, the headers, including the full Content-Length, are written without the body.
    socket->write(Respond(request).serialize(keepAlive, request.method == "HEAD"));
    if (!keepAlive)
        closeAfterWrite(socket);
}

void GameSiteServer::fail(QTcpSocket *socket, int status)
{
    HttpResponse response;
    response.status = status;
    // The status is used for both title and heading, so 408 gives "Request Timeout" twice.
    response.body = "<!DOCTYPE html><title>" + ReasonPhrase(status) + "</title><h1>" + ReasonPhrase(status) + "</h1>";
    socket->write(response.serialize(false));
    closeAfterWrite(socket);
}

void GameSiteServer::closeAfterWrite(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it != m_connections.end()) {
        // Setting closing stops readFrom from parsing more requests. Clearing the buffer makes a
        // later timeout abort the socket instead of sending a second 408.
        it->closing = true;
        it->buffer.clear();
    }
    // With nothing queued, the socket disconnects now; otherwise each bytesWritten checks whether
    // the queue has drained.
    if (socket->bytesToWrite() == 0) {
        socket->disconnectFromHost();
        return;
    }
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
}

void GameSiteServer::log(const http::HttpRequest &request)
{
    if (!m_log.isOpen())
        return;
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        const QString key = QString::fromLatin1(name);
        const QString text = QString::fromLatin1(value);
        // Repeated header names are joined with ", ": two Accept headers "a" and "b" log as "a,
        // b".
        headers[key] = headers.contains(key) ? headers[key].toString() + QStringLiteral(", ") + text : text;
    }
    // Typed passwords never reach the log, whether posted or in a query.
    QByteArray target = request.target;
    // Only the part after the first '?' is masked; the path before it is logged as received.
    if (const qsizetype query = target.indexOf('?'); query >= 0)
        target = target.left(query + 1) + http::MaskFormPasswords(QByteArrayView(target).sliced(query + 1));
    const QJsonObject line {{"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                            {"method", QString::fromLatin1(request.method)},
                            {"target", QString::fromLatin1(target)},
                            {"path", QString::fromLatin1(request.path())},
                            {"headers", headers},
                            {"body", QString::fromLatin1(http::MaskFormPasswords(request.body))}};
    m_log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Flushed per line so the log is complete up to the last request even if the process is
    // killed.
    m_log.flush();
}

} // namespace gamesite

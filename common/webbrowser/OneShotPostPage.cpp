/*
 * Hands form data to an outside browser through a one-off HTTP page on the loopback interface.
 * Start checks the target and binds a listening socket, and accept gives each connection a timer.
 * answer waits until the peeked bytes make a whole request, then serves PageHtml's self-submitting
 * form to the first GET for the random path and 404 to everything else. m_served, the closed
 * server and the zeroed m_postData keep the form from going out twice. withdraw, the lifetime
 * timer and the served socket's disconnect each end in deleteLater.
 */
#include "common/webbrowser/OneShotPostPage.h"

#include "common/http/HttpRequest.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace webbrowser {

using http::HttpLimits;
using http::HttpParseResult;
using http::ParseFormData;
namespace {

// Each accepted socket is aborted and deleted this long after it connects, whether it was answered
// or not.
constexpr int RequestTimeoutMs = 5000;

// Content-Length tells the browser where the page ends, and Connection: close matches the socket
// being shut once its bytes are written. no-store and no-referrer keep the page out of the cache
// and its local address out of what is sent to the target.
QByteArray response(const char *status, const QByteArray &body)
{
    return QByteArray("HTTP/1.1 ") + status
           + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer"
             "\r\nConnection: close\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

QUrl OneShotPostPage::Serve(const QUrl &target, const QByteArray &postData, QObject *parent)
{
    const OneShotPostPage *page = Start(target, postData, parent);
    return page ? page->address() : QUrl();
}

OneShotPostPage *OneShotPostPage::Start(const QUrl &target, const QByteArray &postData, QObject *parent)
{
    // Any other scheme, or none, gets no page, before any socket is opened.
    if (!target.isValid() || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        return nullptr;
    auto *page = new OneShotPostPage(target, postData, parent);
    // Start therefore returns either a listening page or null, never a page that cannot be
    // reached.
    if (!page->listen()) {
        delete page;
        return nullptr;
    }
    return page;
}

QUrl OneShotPostPage::address() const
{
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(m_server->serverPort());
    address.setPath(QString::fromLatin1(m_path));
    return address;
}

void OneShotPostPage::withdraw()
{
    // Set first, so a request still being read when the page is withdrawn gets the 404 answer.
    m_served = true;
    m_server->close();
    m_lifetime.stop();
    m_postData.fill('\0');
    deleteLater();
}

QByteArray OneShotPostPage::PageHtml(const QUrl &target, const QByteArray &postData)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<meta name=\"referrer\" content=\"no-referrer\"><title>Opening...</title></head>\n"
                                  "<body onload=\"document.forms[0].submit()\">\n<form method=\"post\" action=\"")
                   + target.toString(QUrl::FullyEncoded).toHtmlEscaped()
                   + QStringLiteral("\" accept-charset=\"UTF-8\" enctype=\"application/x-www-form-urlencoded\">\n");
    // toHtmlEscaped keeps a quote or angle bracket in a name or value from ending the attribute.
    for (const auto &[name, value] : ParseFormData(postData)) {
        html += QStringLiteral("<input type=\"hidden\" name=\"") + QString::fromUtf8(name).toHtmlEscaped()
                + QStringLiteral("\" value=\"") + QString::fromUtf8(value).toHtmlEscaped() + QStringLiteral("\">\n");
    }
    html += QStringLiteral("<noscript><button type=\"submit\">Continue</button></noscript>\n</form></body></html>\n");
    return html.toUtf8();
}

OneShotPostPage::OneShotPostPage(QUrl target, QByteArray postData, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_target(std::move(target)), m_postData(std::move(postData))
{
    // 128 random bits: another local user cannot guess the page before the browser fetches it.
    QByteArray random(16, '\0');
    // Four 32-bit words fill the 16 bytes; toHex turns them into 32 hex characters after the
    // slash.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    m_path = "/" + random.toHex();
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(LifetimeMs);
    // An unfetched page still goes after LifetimeMs, and its server and sockets go with it as
    // children.
    connect(&m_lifetime, &QTimer::timeout, this, &QObject::deleteLater);
    connect(m_server, &QTcpServer::newConnection, this, &OneShotPostPage::accept);
}

bool OneShotPostPage::listen()
{
    // Port 0 lets the system pick a free port, which address() reads back. The lifetime only
    // starts once the bind has worked.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_lifetime.start();
    return true;
}

void OneShotPostPage::accept()
{
    // One newConnection signal can stand for several connections, so every pending one is taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(timeout, &QTimer::timeout, socket, &QObject::deleteLater);
        timeout->start(RequestTimeoutMs);
        // readyRead can fire several times for one request; answer only peeks, so the bytes build
        // up in the socket.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void OneShotPostPage::answer(QTcpSocket *socket)
{
    HttpLimits limits;
    limits.maxHeaderBytes = 8 * 1024;
    // No body is accepted: only a bare GET can be a Complete request here.
    limits.maxBodyBytes = 0;
    // The socket keeps what arrived so far; the request is read once it is whole.
    const QByteArray buffered = socket->peek(limits.maxHeaderBytes + 1);
    const HttpParseResult parsed = ParseHttpRequest(buffered, limits);
    // Stays connected for the next readyRead; the socket's timer ends it if the request never
    // completes.
    if (parsed.status == HttpParseResult::Incomplete)
        return;
    // Drops the readyRead connection, so this socket is never answered twice.
    socket->disconnect(this);
    if (parsed.status == HttpParseResult::Complete && !m_served && parsed.request.method == "GET"
        && parsed.request.path() == m_path) {
        m_served = true;
        m_server->close();
        socket->write(response("200 OK", PageHtml(m_target, m_postData)));
        // The page is already in the socket's write buffer, so the form data can be overwritten
        // now.
        m_postData.fill('\0');
        // Gone once the page has left.
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        return;
    }
    // A wrong path, a second request or a malformed one gets this. The server stays open only
    // while the page is unserved.
    socket->write(response("404 Not Found", "<!DOCTYPE html><title>Not Found</title>"));
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
}

} // namespace webbrowser

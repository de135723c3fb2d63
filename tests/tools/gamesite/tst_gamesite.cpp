// The local game site as a separate process: its pages, what it shows of a post, its log, and how
// it refuses bad or slow requests.
#include "tests/support/GameSiteProcess.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// All tests share one site process, started once in initTestCase. Its request log therefore grows
// across tests, and each check reads only the newest entry. Requests go either through
// QNetworkAccessManager (fetch) or as raw bytes on a plain socket (exchange), so that malformed,
// pipelined or unfinished requests can be sent exactly as written.
class tst_GameSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void page_answersWithStatus_data();
    void page_answersWithStatus();
    void loginPost_showsNameAndTag_neverPassword();
    void accountPost_showsWhatArrived();
    void log_recordsMethodHeadersAndBody();
    void log_masksPasswords_data();
    void log_masksPasswords();
    void image_isCacheable();
    void connection_servesSeveralRequests();
    void badRequest_isAnsweredAndClosed_data();
    void badRequest_isAnsweredAndClosed();
    void slowRequest_timesOut();
    void heldConnections_doNotLockOutRequests_data();
    void heldConnections_doNotLockOutRequests();

private:
    // A default Answer, with status 0 and no body, is what fetch returns when no reply came in
    // time, so any status check on it fails.
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
    };
    // A null post, the default {}, means GET. Any array that is not null makes a form POST, even
    // an empty one.
    Answer fetch(const QString &path, const QByteArray &post = {},
                 const QList<QNetworkReply::RawHeaderPair> &headers = {});
    // Sends raw bytes on one connection and returns everything the site sends until it closes.
    QByteArray exchange(const QByteArray &raw, int timeoutMs = 5000);

    GameSiteProcess m_site;
    // This manager is shared and may reuse connections between fetches. The held-connections test
    // builds a fresh one per request for that reason.
    QNetworkAccessManager m_network;
};

void tst_GameSite::initTestCase()
{
    QVERIFY(m_site.start());
}

tst_GameSite::Answer tst_GameSite::fetch(const QString &path, const QByteArray &post,
                                         const QList<QNetworkReply::RawHeaderPair> &headers)
{
    QNetworkRequest request(QUrl(m_site.url(path)));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply;
    // isNull, not isEmpty, tells the default apart from a deliberately empty body: QByteArray{} is
    // null, while QByteArray("") is empty but not null.
    if (post.isNull()) {
        reply.reset(m_network.get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        reply.reset(m_network.post(request, post));
    }
    // qWaitFor spins the event loop. After 10 seconds the test gets the default Answer instead of
    // hanging.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return {};
    // The status attribute is invalid when there was no HTTP answer at all, and toInt then gives
    // 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeaderPairs()};
}

QByteArray tst_GameSite::exchange(const QByteArray &raw, int timeoutMs)
{
    // A bare QTcpSocket sends the bytes verbatim, with nothing added or reordered by an HTTP
    // client.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_site.port());
    // Returns empty when the connection fails, so every startsWith check on the answer fails.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(raw);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Ends when the site closes the connection or timeoutMs passes. Each waitForReadyRead is
    // capped at 100 ms, so the clock is checked about every 100 ms even while nothing arrives.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    // The last readAll picks up bytes that arrived together with the close.
    return answer + socket.readAll();
}

void tst_GameSite::page_answersWithStatus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contains");
    QTest::newRow("home") << QStringLiteral("/") << 200 << QByteArray("A realm of ash and iron");
    QTest::newRow("news") << QStringLiteral("/launcher.asp") << 200 << QByteArray("<title>Emberhold News</title>");
    QTest::newRow("login form") << QStringLiteral("/tqchar.asp") << 200 << QByteArray("action=\"/tqchar.asp\"");
    QTest::newRow("account form") << QStringLiteral("/tqaccount.asp") << 200 << QByteArray("name=\"AccountEmail\"");
    QTest::newRow("community") << QStringLiteral("/community/") << 200 << QByteArray("Emberhold Community");
    QTest::newRow("forums") << QStringLiteral("/community/forums/") << 200 << QByteArray("Guild Recruitment");
    QTest::newRow("vote") << QStringLiteral("/vote/") << 200 << QByteArray("Vote for Emberhold");
    // The query decodes to "<b>ash gate", with '+' as a space. The expected text has the echoed
    // query escaped inside the site's own bold tag, so it cannot act as markup.
    QTest::newRow("search escapes") << QStringLiteral("/search?q=%3Cb%3Eash+gate") << 200
                                    << QByteArray("Results for <b>&lt;b&gt;ash gate</b>");
    QTest::newRow("named targets") << QStringLiteral("/tests/") << 200 << QByteArray("target=\"tavern\"");
    // The features value is expected back verbatim as the third argument of window.open.
    QTest::newRow("sized window") << QStringLiteral("/tests/open.asp?features=width=400,height=300") << 200
                                  << QByteArray("window.open('/tests/small.asp', 'smallwin', 'width=400,height=300')");
    QTest::newRow("closing page") << QStringLiteral("/tests/close.asp") << 200 << QByteArray("window.close()");
    QTest::newRow("title change") << QStringLiteral("/tests/title.asp?to=New") << 200
                                  << QByteArray("document.title = 'New'");
    QTest::newRow("missing") << QStringLiteral("/nowhere.asp") << 404 << QByteArray("Page not Found");
    QTest::newRow("missing under tests") << QStringLiteral("/tests/nowhere") << 404 << QByteArray("Page not Found");
}

void tst_GameSite::page_answersWithStatus()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, contains);
    const Answer answer = fetch(path);
    QCOMPARE(answer.status, status);
    // On failure the whole body is printed, to show what the page held instead.
    QVERIFY2(answer.body.contains(contains), answer.body.constData());
}

void tst_GameSite::loginPost_showsNameAndTag_neverPassword()
{
    // The password holds an encoded '&' and '='. These must not split it into further fields, and
    // no part of it may be echoed.
    const Answer answer = fetch(QStringLiteral("/tqchar.asp"), "name=John+Smith&password=s3cr%26t%3D&Browser=QMB");
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.contains("<td id=\"name\">John Smith</td>"));
    QVERIFY(answer.body.contains("<td id=\"browser\">QMB</td>"));
    QVERIFY(answer.body.contains("<td id=\"password\">received</td>"));
    QVERIFY(!answer.body.contains("s3cr"));
    bool cookie = false;
    // Each header pair is ORed in, so any one Set-Cookie header with that cookie name passes,
    // whatever else is sent.
    for (const auto &[name, value] : answer.headers)
        cookie = cookie || (name == "Set-Cookie" && value.startsWith("emberhold_session="));
    QVERIFY(cookie);
}

void tst_GameSite::accountPost_showsWhatArrived()
{
    const Answer answer = fetch(QStringLiteral("/tqaccount.asp"),
                                "AccountName=Ann&AccountPassword=pw&AccountEmail=ann%40example.com&Ref=&Browser=QMB");
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.contains("Account Ann created"));
    QVERIFY(answer.body.contains("<td id=\"email\">ann@example.com</td>"));
    QVERIFY(answer.body.contains("<td id=\"ref\"></td>"));
    // Matching ">pw<" checks only for the password as a cell's whole content, since a bare "pw"
    // could occur elsewhere in the page.
    QVERIFY(!answer.body.contains(">pw<"));
}

void tst_GameSite::log_recordsMethodHeadersAndBody()
{
    // No password field here, so the log must hold this body byte for byte.
    const QByteArray body = "name=Log+Me&remember=x&Browser=QMB";
    QCOMPARE(fetch(QStringLiteral("/tqchar.asp?from=log"), body, {{"X-Check", "yes"}}).status, 200);
    // This relies on the fetch just above being the newest logged request. The slots run one after
    // another and nothing else talks to the site in between.
    const QJsonObject entry = m_site.requests().last();
    QCOMPARE(entry[QLatin1String("method")].toString(), QStringLiteral("POST"));
    QCOMPARE(entry[QLatin1String("path")].toString(), QStringLiteral("/tqchar.asp"));
    // "path" drops the query string, while "target" keeps the request line's target as sent.
    QCOMPARE(entry[QLatin1String("target")].toString(), QStringLiteral("/tqchar.asp?from=log"));
    QCOMPARE(entry[QLatin1String("headers")][QLatin1String("X-Check")].toString(), QStringLiteral("yes"));
    QCOMPARE(entry[QLatin1String("body")].toString().toLatin1(), body);
}

// The log holds what was posted, except the typed passwords.
void tst_GameSite::log_masksPasswords_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("loggedTarget");
    QTest::addColumn<QByteArray>("loggedBody");
    // The whole value up to the next real '&' becomes eight asterisks. The other fields keep their
    // exact bytes, percent-encoding included.
    QTest::newRow("login") << "/tqchar.asp" << QByteArray("name=Hero&password=p%26ss%3Dw%3Brd+x&Browser=QMB")
                           << "/tqchar.asp" << QByteArray("name=Hero&password=********&Browser=QMB");
    QTest::newRow("new account")
        << "/tqaccount.asp" << QByteArray("AccountName=Ann&AccountPassword=pw&AccountEmail=a%40b.c&Ref=&Browser=QMB")
        << "/tqaccount.asp"
        << QByteArray("AccountName=Ann&AccountPassword=********&AccountEmail=a%40b.c&Ref=&Browser=QMB");
    // An empty password is masked exactly like any other one.
    QTest::newRow("empty password") << "/tqchar.asp" << QByteArray("name=a&password=") << "/tqchar.asp"
                                    << QByteArray("name=a&password=********");
    // The field is recognised by its decoded name, while the logged name keeps the encoding it
    // arrived with.
    QTest::newRow("encoded field name") << "/tqchar.asp" << QByteArray("pass%77ord=s3cret&name=a") << "/tqchar.asp"
                                        << QByteArray("pass%77ord=********&name=a");
    // A password in the query string is masked in the logged target as well.
    QTest::newRow("in the query") << "/tqchar.asp?name=a&password=s3cret" << QByteArray("x=1")
                                  << "/tqchar.asp?name=a&password=********" << QByteArray("x=1");
}

void tst_GameSite::log_masksPasswords()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, loggedTarget);
    QFETCH(QByteArray, loggedBody);
    QCOMPARE(fetch(target, body).status, 200);
    const QJsonObject entry = m_site.requests().last();
    QCOMPARE(entry[QLatin1String("target")].toString(), loggedTarget);
    QCOMPARE(entry[QLatin1String("body")].toString().toLatin1(), loggedBody);
    // The log file on disk is checked too, not just the parsed entry. "s3cret" and "p%26ss" are
    // the raw password forms from the rows.
    QFile log(m_site.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    QVERIFY(!all.contains("s3cret") && !all.contains("p%26ss"));
}

void tst_GameSite::image_isCacheable()
{
    const Answer first = fetch(QStringLiteral("/images/crest.svg"));
    QCOMPARE(first.status, 200);
    QByteArray tag;
    QByteArray cacheControl;
    for (const auto &[name, value] : first.headers) {
        if (name == "ETag")
            tag = value;
        if (name == "Cache-Control")
            cacheControl = value;
    }
    // 86400 seconds is 24 × 60 × 60, one day.
    QVERIFY(cacheControl.contains("max-age=86400"));
    QVERIFY(!tag.isEmpty());
    // Sending the ETag back as If-None-Match must give 304 Not Modified instead of the image
    // again.
    QCOMPARE(fetch(QStringLiteral("/images/crest.svg"), {}, {{"If-None-Match", tag}}).status, 304);
}

void tst_GameSite::connection_servesSeveralRequests()
{
    // Two requests go out in a single write. The second asks for Connection: close, so the site
    // closes and exchange returns without waiting out its timeout.
    const QByteArray answer = exchange("GET / HTTP/1.1\r\nHost: a\r\n\r\n"
                                       "GET /nowhere HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    // Exactly two status lines: both requests were answered on one connection, in the order sent.
    QCOMPARE(answer.count("HTTP/1.1 "), 2);
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(answer.contains("HTTP/1.1 404 Not Found\r\n"));
}

void tst_GameSite::badRequest_isAnsweredAndClosed_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("garbage") << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
    // The header line is 20000 bytes and never ends, so only a size limit on the header can
    // produce an answer.
    QTest::newRow("header too large") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a'))
                                      << QByteArray("HTTP/1.1 431 ");
    // The body is announced but never sent, so the refusal must come from Content-Length alone.
    QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2000000\r\n\r\n")
                                    << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                             << QByteArray("HTTP/1.1 501 ");
    QTest::newRow("other method") << QByteArray("DELETE / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")
                                  << QByteArray("HTTP/1.1 405 ");
}

void tst_GameSite::badRequest_isAnsweredAndClosed()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, statusLine);
    const QByteArray answer = exchange(raw);
    QVERIFY2(answer.startsWith(statusLine), answer.left(80).constData());
    // Only one status line: the site closes after the error instead of reading on for another
    // request.
    QCOMPARE(answer.count("HTTP/1.1 "), 1);
}

void tst_GameSite::slowRequest_timesOut()
{
    QElapsedTimer clock;
    clock.start();
    // The headers lack the closing blank line. exchange would wait up to 20 s, but the site must
    // answer 408 and close well before 15 s.
    const QByteArray answer = exchange("GET / HTTP/1.1\r\nHost: a\r\n", 20000);
    QVERIFY(answer.startsWith("HTTP/1.1 408 "));
    QVERIFY(clock.elapsed() < 15000);
    // The site still serves others.
    QCOMPARE(fetch(QStringLiteral("/")).status, 200);
}

// Connections that send nothing (or half a request) and are opened again as soon as the site
// closes them must not keep other clients out.
void tst_GameSite::heldConnections_doNotLockOutRequests_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("held");
    const QByteArray half("GET / HTTP/1.1\r\nHost: a\r\n");
    QTest::newRow("64 idle") << 64 << QByteArray();
    QTest::newRow("64 with half a request") << 64 << half;
    QTest::newRow("200 with half a request") << 200 << half;
}

void tst_GameSite::heldConnections_doNotLockOutRequests()
{
    QFETCH(int, count);
    QFETCH(QByteArray, held);
    // unique_ptr keeps every socket at a fixed address when the vector grows, because the lambdas
    // below hold the raw pointer.
    std::vector<std::unique_ptr<QTcpSocket>> holders;
    int opened = 0;
    // Every reconnect lambda captures hold by reference, so hold must outlive every one of them;
    // see the disconnect loop at the end.
    std::function<void(QTcpSocket *)> hold = [&](QTcpSocket *socket) {
        socket->connectToHost(QHostAddress::LocalHost, m_site.port());
        // Counts first connections and reopenings alike, and is only reported in the log line.
        ++opened;
        // The "idle" row has an empty held, so those connections send nothing at all.
        if (!held.isEmpty())
            socket->write(held);
    };
    for (int i = 0; i < count; ++i) {
        holders.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *socket = holders.back().get();
        // Opened again as soon as the site drops it.
        connect(socket, &QTcpSocket::disconnected, socket,
                [&hold, socket] { QTimer::singleShot(0, socket, [&hold, socket] { hold(socket); }); });
        hold(socket);
    }
    // Gives the held connections 300 ms to connect and send their half requests before measuring.
    QTest::qWait(300);
    int attempted = 0;
    int served = 0;
    QElapsedTimer clock;
    clock.start();
    // New requests start only within 3 s, but each may take up to 5 s, so the loop can run past
    // 3000 ms.
    while (clock.elapsed() < 3000) {
        ++attempted;
        // A new manager each time forces a new TCP connection, so a connection already open from
        // before cannot hide a lockout.
        QNetworkAccessManager fresh; // a new connection each time
        QNetworkRequest request(QUrl(m_site.url(QStringLiteral("/launcher.asp"))));
        std::unique_ptr<QNetworkReply> reply(fresh.get(request));
        if (QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            ++served;
    }
    // QObject::disconnect() drops every connection from the socket. The reopen lambdas then no
    // longer fire while hold is destroyed, which happens before holders since it was declared
    // later.
    for (auto &socket : holders)
        socket->disconnect();
    qInfo("held connections (%s): %d opened, %d of %d requests served", QTest::currentDataTag(), opened, served,
          attempted);
    // At least 10 attempts means the first nine finished within 3 s, about 333 ms each on average.
    QVERIFY(attempted >= 10);
    QCOMPARE(served, attempted);
}

QTEST_GUILESS_MAIN(tst_GameSite)
#include "tst_gamesite.moc"

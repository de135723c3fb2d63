// The HTTP request reader of the local pages: whole requests, partial ones, and refusals; and the
// password mask of the logs that record form posts.
#include "common/http/FormPasswords.h"
#include "common/http/HttpRequest.h"

#include <QtTest>

using http::HttpParseResult;

// Table-driven tests of `ParseHttpRequest` covering complete, incomplete and refused input,
// keep-alive, form decoding and password masking.
class tst_HttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void parse_wholeRequest_data();
    void parse_wholeRequest();
    void parse_partialRequest_isIncomplete_data();
    void parse_partialRequest_isIncomplete();
    void parse_badRequest_isRefusedWithStatus_data();
    void parse_badRequest_isRefusedWithStatus();
    void parse_pipelined_consumesFirstOnly();
    void keepAlive_followsVersionAndConnection_data();
    void keepAlive_followsVersionAndConnection();
    void parseFormData_decodesPairs();
    void maskFormPasswords_data();
    void maskFormPasswords();
};

void tst_HttpRequest::parse_wholeRequest_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");
    // With no "?", the query is empty and the path is the whole target.
    QTest::newRow("get") << QByteArray("GET /launcher.asp HTTP/1.1\r\nHost: a\r\n\r\n") << QByteArray("GET")
                         << QByteArray("/launcher.asp") << QByteArray() << QByteArray();
    // The query comes back undecoded, so "+" stays as it is.
    QTest::newRow("get with query") << QByteArray("GET /search?q=ash+gate HTTP/1.1\r\nHost: a\r\n\r\n")
                                    << QByteArray("GET") << QByteArray("/search") << QByteArray("q=ash+gate")
                                    << QByteArray();
    // "name=Ann" is exactly the 8 bytes that Content-Length announces.
    QTest::newRow("post") << QByteArray("POST /tqchar.asp HTTP/1.1\r\nHost: a\r\nContent-Length: 8\r\n\r\nname=Ann")
                          << QByteArray("POST") << QByteArray("/tqchar.asp") << QByteArray() << QByteArray("name=Ann");
    // HTTP/1.0 may leave out Host, while 1.1 without Host is refused (see "missing host").
    QTest::newRow("http/1.0 without host")
        << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("GET") << QByteArray("/") << QByteArray() << QByteArray();
    // Blank lines before the request line are skipped and still counted in `consumed`, and the
    // header name "host" is matched regardless of case.
    QTest::newRow("blank lines before") << QByteArray("\r\n\r\nGET / HTTP/1.1\r\nhost: a\r\n\r\n") << QByteArray("GET")
                                        << QByteArray("/") << QByteArray() << QByteArray();
}

void tst_HttpRequest::parse_wholeRequest()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    const HttpParseResult result = http::ParseHttpRequest(raw);
    QCOMPARE(result.status, HttpParseResult::Complete);
    // With a single request, `consumed` has to cover every input byte.
    QCOMPARE(result.consumed, raw.size());
    QCOMPARE(result.request.method, method);
    QCOMPARE(result.request.path(), path);
    QCOMPARE(result.request.query(), query);
    QCOMPARE(result.request.body, body);
}

void tst_HttpRequest::parse_partialRequest_isIncomplete_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("request line") << QByteArray("GET / HTTP/1.1\r\n");
    QTest::newRow("headers without end") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n");
    // Only 3 of the 10 announced body bytes are present.
    QTest::newRow("body short") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc");
}

void tst_HttpRequest::parse_partialRequest_isIncomplete()
{
    QFETCH(QByteArray, raw);
    // Only the status is checked, because an incomplete parse has no request to inspect.
    QCOMPARE(http::ParseHttpRequest(raw).status, HttpParseResult::Incomplete);
}

void tst_HttpRequest::parse_badRequest_isRefusedWithStatus_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");
    QTest::newRow("no version") << QByteArray("GET /\r\nHost: a\r\n\r\n") << 400;
    QTest::newRow("two blanks") << QByteArray("GET  / HTTP/1.1\r\nHost: a\r\n\r\n") << 400;
    // An absolute-form target is refused; only paths are accepted.
    QTest::newRow("absolute target") << QByteArray("GET http://a/ HTTP/1.1\r\nHost: a\r\n\r\n") << 400;
    QTest::newRow("control in target") << QByteArray("GET /\x01 HTTP/1.1\r\nHost: a\r\n\r\n") << 400;
    // "(" is not allowed in a method name.
    QTest::newRow("bad method") << QByteArray("G(T / HTTP/1.1\r\nHost: a\r\n\r\n") << 400;
    QTest::newRow("missing host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400;
    // A line beginning with a blank (an obsolete header fold) is refused.
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n") << 400;
    QTest::newRow("blank before colon") << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << 400;
    // The explicit length 29 keeps the NUL, since construction from a bare C string stops at it:
    // 16 bytes of request line, 11 of the Host line, 2 for the blank line.
    QTest::newRow("nul in value") << QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29) << 400;
    QTest::newRow("signed length") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n") << 400;
    QTest::newRow("two lengths") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\n"
                                               "Content-Length: 2\r\n\r\nab")
                                 << 400;
    // A length that does not fit in any integer gets 400, not 413.
    QTest::newRow("huge length") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999"
                                               "\r\n\r\n")
                                 << 400;
    // 1048577 is one byte over 1 MiB; the header alone is refused with 413, before any body
    // arrives.
    QTest::newRow("body over limit") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1048577\r\n\r\n")
                                     << 413;
    QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n") << 501;
    QTest::newRow("version 2") << QByteArray("GET / HTTP/2.0\r\nHost: a\r\n\r\n") << 505;
    // The header block never ends, yet it gets 431 rather than Incomplete, so size is checked
    // before the end is found.
    QTest::newRow("header block over limit") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(17000, 'a')) << 431;
    QByteArray many = "GET / HTTP/1.1\r\nHost: a\r\n";
    for (int i = 0; i < 100; ++i)
        many += "X-" + QByteArray::number(i) + ": v\r\n";
    // Host plus 100 numbered headers is 101 headers in all.
    QTest::newRow("too many headers") << many + "\r\n" << 431;
}

void tst_HttpRequest::parse_badRequest_isRefusedWithStatus()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    const HttpParseResult result = http::ParseHttpRequest(raw);
    QCOMPARE(result.status, HttpParseResult::Failed);
    QCOMPARE(result.errorStatus, status);
}

void tst_HttpRequest::parse_pipelined_consumesFirstOnly()
{
    const QByteArray first = "POST /a HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nxyz";
    const HttpParseResult result = http::ParseHttpRequest(first + "GET /b HTTP/1.1\r\nHost: a\r\n\r\n");
    QCOMPARE(result.status, HttpParseResult::Complete);
    // Parsing stops after the first request's 3 body bytes, leaving the GET for the next call.
    QCOMPARE(result.consumed, first.size());
    QCOMPARE(result.request.body, QByteArray("xyz"));
}

void tst_HttpRequest::keepAlive_followsVersionAndConnection_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("1.1") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n") << true;
    // The Connection value "Close" is matched regardless of case.
    QTest::newRow("1.1 close") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nConnection: Close\r\n\r\n") << false;
    QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
    // HTTP/1.0 closes by default unless the request asks for keep-alive.
    QTest::newRow("1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << true;
}

void tst_HttpRequest::keepAlive_followsVersionAndConnection()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, keepAlive);
    QCOMPARE(http::ParseHttpRequest(raw).request.keepAlive(), keepAlive);
}

void tst_HttpRequest::parseFormData_decodesPairs()
{
    // Trace: "+" becomes a space, %26 and %3D decode to "&" and "=", the broken "%2" is kept as
    // is, the empty pair between "&&" is dropped, and "flag" gets an empty value, giving 4 pairs.
    const auto pairs = http::ParseFormData("name=John+Smith&password=a%26b%3D%2&&flag&Browser=QMB");
    QCOMPARE(pairs.size(), 4);
    QCOMPARE(pairs[0], (std::pair<QByteArray, QByteArray>("name", "John Smith")));
    QCOMPARE(pairs[1], (std::pair<QByteArray, QByteArray>("password", "a&b=%2")));
    QCOMPARE(pairs[2], (std::pair<QByteArray, QByteArray>("flag", "")));
    QCOMPARE(pairs[3], (std::pair<QByteArray, QByteArray>("Browser", "QMB")));
}

void tst_HttpRequest::maskFormPasswords_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("masked");
    // The whole value, still encoded, becomes eight asterisks whatever its length.
    QTest::newRow("login") << QByteArray("name=a&password=p%26ss%3Dw%3Brd+x&Browser=QMB")
                           << QByteArray("name=a&password=********&Browser=QMB");
    QTest::newRow("new account") << QByteArray("AccountName=a&AccountPassword=x&AccountEmail=e")
                                 << QByteArray("AccountName=a&AccountPassword=********&AccountEmail=e");
    QTest::newRow("empty value") << QByteArray("password=") << QByteArray("password=********");
    QTest::newRow("twice") << QByteArray("password=a&password=b") << QByteArray("password=********&password=********");
    // The name is decoded for comparison but written back as it was encoded.
    QTest::newRow("encoded name") << QByteArray("pass%77ord=a") << QByteArray("pass%77ord=********");
    // The value runs up to the next "&", so an "=" inside it is masked with the rest.
    QTest::newRow("value with =") << QByteArray("password=a=b&c=d") << QByteArray("password=********&c=d");
    // Only exact, case-sensitive names are masked.
    QTest::newRow("other names kept") << QByteArray("Password=a&passwords=b&xpassword=c")
                                      << QByteArray("Password=a&passwords=b&xpassword=c");
    // Pairs without "=", including empty ones and a trailing "&", pass through unchanged.
    QTest::newRow("no = in a pair") << QByteArray("password&&a=b&") << QByteArray("password&&a=b&");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Bytes that are not valid UTF-8 are copied through, and only the password value is replaced.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("n=\xff\xfe&password=\x80") << QByteArray("n=\xff\xfe&password=********");
}

void tst_HttpRequest::maskFormPasswords()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, masked);
    QCOMPARE(http::MaskFormPasswords(data), masked);
}

// A core application without a GUI is enough for these tests.
QTEST_GUILESS_MAIN(tst_HttpRequest)
#include "tst_httprequest.moc"

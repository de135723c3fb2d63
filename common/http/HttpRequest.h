#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace http {

// One HTTP/1.x request as it arrived. Header names keep their spelling; look-ups ignore case.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // origin form: path and query, e.g. "/search?q=x"
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header of that name, or empty.
    QByteArray header(QByteArrayView name) const;
    QByteArray path() const; // the target before "?"
    QByteArray query() const; // after "?", or empty
    // Whether the connection stays open after the answer.
    bool keepAlive() const;
};

struct HttpLimits
{
    qsizetype maxHeaderBytes = 16 * 1024; // request line and header lines with their end
    qsizetype maxBodyBytes = 1024 * 1024;
    int maxHeaderCount = 100;
};

struct HttpParseResult
{
    enum Status { Incomplete, Complete, Failed };
    Status status = Incomplete;
    HttpRequest request; // Complete only
    qsizetype consumed = 0; // Complete: bytes of the buffer that the request took
    int errorStatus = 0; // Failed: the status to answer (400, 413, 431, 501, 505) before closing
};

// Reads one request from the start of buffer. Strict: CR LF line ends, token method, target in
// origin form, no folded header lines, one Content-Length, no Transfer-Encoding. Never reads past
// the limits, so a caller that keeps at most maxHeaderBytes + maxBodyBytes is bounded.
HttpParseResult ParseHttpRequest(QByteArrayView buffer, const HttpLimits &limits = {});

// "%41+b" -> "A b": decodes one value of application/x-www-form-urlencoded data.
QByteArray FormUrlDecode(QByteArrayView value);
// The pairs of application/x-www-form-urlencoded data, decoded, in order.
QList<std::pair<QByteArray, QByteArray>> ParseFormData(QByteArrayView data);

} // namespace http

/*
 * Turns an HttpResponse into the bytes sent on the wire. These are the status line with
 * ReasonPhrase's text, a fixed Server header, type and length, the extra headers in list order,
 * and a Connection header, followed by the body. Codes missing from ReasonPhrase's switch are sent
 * with the phrase "Unknown".
 */
#include "tools/gamesite/HttpResponse.h"

namespace gamesite {

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive, bool headOnly) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
    out += "Server: Emberhold-GameSite/1.0\r\n";
    // 204 and 304 answers carry no content, so they get neither Content-Type, Content-Length nor
    // body.
    const bool withContent = status != 204 && status != 304;
    if (withContent)
        out += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // A HEAD answer keeps the Content-Length of the full body but leaves the body out.
    if (!headOnly && withContent)
        out += body;
    return out;
}

} // namespace gamesite

#include "common/http/HttpRequest.h"

namespace http {
namespace {

bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible characters only: no blanks, no controls, no bytes above 0x7E.
bool isTargetText(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    return true;
}

// Header values: visible characters, blanks, tabs, and bytes of other encodings; no controls.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

HttpParseResult failed(int status)
{
    HttpParseResult result;
    result.status = HttpParseResult::Failed;
    result.errorStatus = status;
    return result;
}

// Digits only, no sign, at most 18 of them (fits in qint64); -1 otherwise.
qint64 parseLength(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray HttpRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

bool HttpRequest::keepAlive() const
{
    const QByteArray connection = header("Connection").toLower();
    if (version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

HttpParseResult ParseHttpRequest(QByteArrayView buffer, const HttpLimits &limits)
{
    // Blank lines before a request are allowed (and counted against the header limit).
    qsizetype start = 0;
    while (start + 1 < buffer.size() && buffer[start] == '\r' && buffer[start + 1] == '\n')
        start += 2;
    const QByteArrayView window = buffer.first(std::min(buffer.size(), limits.maxHeaderBytes));
    const qsizetype headEnd = window.indexOf(QByteArrayView("\r\n\r\n"), start);
    if (headEnd < 0) {
        if (buffer.size() >= limits.maxHeaderBytes)
            return failed(431);
        return {};
    }
    const QByteArrayView head = buffer.sliced(start, headEnd - start);
    const qsizetype bodyStart = headEnd + 4;

    HttpRequest request;
    qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    const qsizetype firstBlank = requestLine.indexOf(' ');
    const qsizetype secondBlank = firstBlank < 0 ? -1 : requestLine.indexOf(' ', firstBlank + 1);
    if (firstBlank < 0 || secondBlank < 0 || requestLine.indexOf(' ', secondBlank + 1) >= 0)
        return failed(400);
    const QByteArrayView method = requestLine.first(firstBlank);
    const QByteArrayView target = requestLine.sliced(firstBlank + 1, secondBlank - firstBlank - 1);
    const QByteArrayView version = requestLine.sliced(secondBlank + 1);
    if (!isToken(method) || target.isEmpty() || target.front() != '/' || !isTargetText(target))
        return failed(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        const bool looksHttp = version.size() == 8 && version.startsWith("HTTP/") && version[6] == '.';
        return failed(looksHttp ? 505 : 400);
    }
    request.method = method.toByteArray();
    request.target = target.toByteArray();
    request.version = version.toByteArray();

    qint64 contentLength = -1;
    qsizetype position = lineEnd < 0 ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        lineEnd = head.indexOf(QByteArrayView("\r\n"), position);
        const qsizetype end = lineEnd < 0 ? head.size() : lineEnd;
        const QByteArrayView line = head.sliced(position, end - position);
        position = end + 2;
        if (request.headers.size() >= limits.maxHeaderCount)
            return failed(431);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return failed(400); // folded lines start with a blank and fail here too
        const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
        if (!isFieldValue(value))
            return failed(400);
        const QByteArrayView name = line.first(colon);
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return failed(501);
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const qint64 length = parseLength(value);
            if (length < 0 || (contentLength >= 0 && length != contentLength))
                return failed(400);
            contentLength = length;
        }
        request.headers.append({name.toByteArray(), value.toByteArray()});
    }
    if (request.version == "HTTP/1.1" && request.header("Host").isEmpty())
        return failed(400);

    const qint64 bodyLength = std::max<qint64>(contentLength, 0);
    if (bodyLength > limits.maxBodyBytes)
        return failed(413);
    if (buffer.size() - bodyStart < bodyLength)
        return {};
    request.body = buffer.sliced(bodyStart, bodyLength).toByteArray();

    HttpParseResult result;
    result.status = HttpParseResult::Complete;
    result.request = std::move(request);
    result.consumed = bodyStart + bodyLength;
    return result;
}

QByteArray FormUrlDecode(QByteArrayView value)
{
    QByteArray decoded;
    decoded.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            decoded += char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

QList<std::pair<QByteArray, QByteArray>> ParseFormData(QByteArrayView data)
{
    QList<std::pair<QByteArray, QByteArray>> pairs;
    qsizetype position = 0;
    while (position <= data.size()) {
        qsizetype end = data.indexOf('&', position);
        if (end < 0)
            end = data.size();
        const QByteArrayView pair = data.sliced(position, end - position);
        if (!pair.isEmpty()) {
            const qsizetype eq = pair.indexOf('=');
            if (eq < 0)
                pairs.append({FormUrlDecode(pair), QByteArray()});
            else
                pairs.append({FormUrlDecode(pair.first(eq)), FormUrlDecode(pair.sliced(eq + 1))});
        }
        position = end + 1;
    }
    return pairs;
}

} // namespace http

#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

namespace gamesite {

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QList<std::pair<QByteArray, QByteArray>> headers; // besides type, length and connection
    QByteArray body;

    // The whole answer; a HEAD answer has the headers only.
    QByteArray serialize(bool keepAlive, bool headOnly = false) const;
};

QByteArray ReasonPhrase(int status);

} // namespace gamesite

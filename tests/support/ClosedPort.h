#pragma once

// A local port that nobody listens on: a connection to it is refused at once, so a page there fails
// without reaching the network or waiting.

#include <QHostAddress>
#include <QTcpServer>

inline quint16 closedLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The local game site: the game's pages, its community, vote and search pages, and pages that
// exercise a browser, on 127.0.0.1. Prints the address it listens on as its first line.
#include "tools/gamesite/GameSiteServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gamesite"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Emberhold game site on 127.0.0.1."));
    parser.addHelpOption();
    // The default "0" lets listen pick a free port; server.port() then prints the one actually
    // bound.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption logOption(
        QStringLiteral("log"), QStringLiteral("Append every request to FILE as a JSON line."), QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(logOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    // toUInt fails on text that is not a number, and the range check keeps the later quint16 cast
    // from wrapping, so 70000 is refused with exit status 2.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "gamesite: --port takes a number from 0 to 65535\n";
        return 2;
    }
    gamesite::GameSiteServer server;
    // The log is opened before listening, so a bad path ends with status 1 before any request can
    // arrive.
    if (parser.isSet(logOption) && !server.setLogFile(parser.value(logOption))) {
        err << "gamesite: cannot write the log " << parser.value(logOption) << '\n';
        return 1;
    }
    if (!server.listen(quint16(port))) {
        err << "gamesite: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    // Qt::endl flushes, so a process reading stdout gets the address as soon as the server
    // listens.
    out << "http://127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}

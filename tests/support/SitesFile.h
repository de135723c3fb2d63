#pragma once

// The sites file that tells the programs where the game site and its companions are: written for a
// test, and named in TARVEL_SITES for this process and the programs it starts.

#include "tests/support/ClosedPort.h"

#include <QFile>
#include <QList>
#include <QString>
#include <utility>

// A [Sites] section with the entries in this order, e.g. {{"Game", address}, {"Search", address +
// "/search?q="}}. False when the file cannot be written.
inline bool writeSitesFile(const QString &path, const QList<std::pair<QString, QString>> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "[Sites]\n";
    for (const auto &[key, value] : entries)
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    return file.write(text) == text.size();
}

inline void useSitesFile(const QString &path)
{
    qputenv("TARVEL_SITES", path.toUtf8());
}

// Points this process and the programs it starts at a game site that is not there (a closed local
// port, the sites file in the folder): pages fail at once instead of reaching the network. Returns
// the site's home page, or empty when the file could not be written.
inline QString useUnreachableGameSite(const QString &folder)
{
    const quint16 port = closedLocalPort();
    if (!port)
        return {};
    const QString game = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString sites = folder + QStringLiteral("/sites.ini");
    if (!writeSitesFile(sites, {{"Game", game}, {"Search", game + "/search?q="}}))
        return {};
    useSitesFile(sites);
    return game + QLatin1Char('/');
}

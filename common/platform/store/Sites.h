#pragma once

#include <QString>

namespace platform {

// The web sites the programs use. Built-in defaults, overridden by the file named by TARVEL_SITES or
// by sites.ini beside the programs ([Sites] Game=, GameDomain=, Community=, Vote=, Search=).
struct Sites
{
    QString game; // base address of the game site, no trailing slash
    QString gameDomain; // the registered domain of the game site's host
    QString community; // base address of the community site
    QString vote; // base address of the vote site
    QString search; // a query address ending in "/search?q="

    static Sites load();
    // Read once per process.
    static const Sites &current();
};

// The registrable domain in which a host name ends, by the Public Suffix List ("www.example.com"
// gives "example.com", "play.example.co.uk" gives "example.co.uk"); an IP address, a public suffix
// itself or a one-label name is its own domain.
QString RegisteredDomain(const QString &host);

} // namespace platform

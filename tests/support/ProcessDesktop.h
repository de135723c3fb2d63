#pragma once

// What a process test sets up before it drives a real program: a window manager, the game site and a
// sites file naming that site, which the programs the test starts read.

#include "tests/support/GameSiteProcess.h"
#include "tests/support/NeededTools.h"
#include "tests/support/ScriptedSite.h"
#include "tests/support/SitesFile.h"
#include "tests/support/WindowManager.h"

#include <QDir>

// The site is the scripted one (pages set by the test) or the game site program.
template <class Site = ScriptedSite>
class ProcessDesktop
{
public:
    using SiteEntries = QList<std::pair<QString, QString>>;

    // The window manager, the site, and sites.ini in the current folder with Game (the site),
    // GameDomain and the further entries, each an address on the site given by its path (Search:
    // "/search?q="). Empty when all came up, else what did not.
    QString start(const QString &gameDomain, const SiteEntries &more = {})
    {
        if (!windowManager.start())
            return QStringLiteral("openbox and wmctrl are needed");
        return startSite(gameDomain, more);
    }

    // The same without a window manager.
    QString startSite(const QString &gameDomain, const SiteEntries &more = {})
    {
        if (!site.start())
            return QStringLiteral("the scripted game site did not start");
        const QString sites = QDir::current().filePath(QStringLiteral("sites.ini"));
        SiteEntries entries {{QStringLiteral("Game"), site.address()}, {QStringLiteral("GameDomain"), gameDomain}};
        for (const auto &[key, path] : more)
            entries.append({key, site.address() + path});
        if (!writeSitesFile(sites, entries))
            return QStringLiteral("sites.ini could not be written");
        useSitesFile(sites);
        return {};
    }

    WindowManager windowManager;
    Site site;
};

// Fails the test function when the desktop did not come up, saying why.
#define VERIFY_STARTED(problem)                                                                                        \
    do {                                                                                                               \
        const QString reason = (problem);                                                                              \
        QVERIFY2(reason.isEmpty(), qPrintable(reason));                                                                \
    } while (false)

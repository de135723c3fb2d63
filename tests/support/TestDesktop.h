#pragma once

// The desktop a program under test sees in this process: the game site with a sites file naming
// it, the desktop's default web browser, and message boxes and shell requests recorded instead of
// shown or carried out (from construction on).

#include "tests/support/BoxRecorder.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ShellRecorder.h"
#include "tests/support/SitesFile.h"

#include <QDir>
#include <QFile>

class TestDesktop
{
public:
    // Starts the site and writes the sites file; call before anything reads the sites.
    bool start()
    {
        if (!site.start())
            return false;
        const QString sitesPath = root + QStringLiteral("/sites.ini");
        const QString address = site.address();
        if (!writeSitesFile(sitesPath, {{"Game", address},
                                        {"GameDomain", "127.0.0.1"},
                                        {"Community", address + "/community"},
                                        {"Vote", address + "/vote"},
                                        {"Search", address + "/search?q="}}))
            return false;
        useSitesFile(sitesPath);
        return true;
    }

    // The desktop's default browser is the program at that path (which need not exist).
    void setDefaultBrowser(const QString &programPath)
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(config);
        QDir().mkpath(applications);
        QFile list(config + QStringLiteral("/mimeapps.list"));
        list.open(QIODevice::WriteOnly);
        list.write("[Default Applications]\nx-scheme-handler/http=tarvel-test-browser.desktop\n");
        QFile desktop(applications + QStringLiteral("/tarvel-test-browser.desktop"));
        desktop.open(QIODevice::WriteOnly);
        desktop.write("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + programPath.toUtf8()
                      + " --new-window %u\n");
    }

    void removeDefaultBrowser()
    {
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
    }

    // Forgets the boxes, their answers and the shell requests so far.
    void clear()
    {
        boxes.clear();
        shell.clear();
    }

    GameSiteProcess site;
    const QString root = qEnvironmentVariable("TARVEL_TEST_ROOT"); // the test's own folder
    BoxRecorder boxes;
    ShellRecorder shell;
};

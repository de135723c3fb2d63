#pragma once

// What the launcher window's tests share: the game site, a sites file pointing at it, a desktop
// browser command for LoadUrl, and recording seams for message boxes and the shell.

#include "tests/support/GameSiteProcess.h"

#include "common/gui/MessageBox.h"
#include "common/platform/shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QMap>

class LauncherTestEnvironment
{
public:
    // Starts the site and writes the sites file; call before anything reads the sites.
    bool start()
    {
        if (!site.start())
            return false;
        installSeams();
        const QString sitesPath = root + QStringLiteral("/sites.ini");
        QFile sites(sitesPath);
        if (!sites.open(QIODevice::WriteOnly))
            return false;
        sites.write("[Sites]\nGame=" + site.address().toUtf8() + "\nGameDomain=127.0.0.1\nCommunity="
                    + site.address().toUtf8() + "/community\nVote=" + site.address().toUtf8() + "/vote\nSearch="
                    + site.address().toUtf8() + "/search?q=\n");
        sites.close();
        qputenv("TARVEL_SITES", sitesPath.toUtf8());
        return true;
    }

    // Boxes and shell requests are recorded, not shown or carried out.
    void installSeams()
    {
        root = qEnvironmentVariable("TARVEL_TEST_ROOT");
        platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest &request) {
            boxes << request;
            return answers.value(request.title, platform::DefaultAnswer(request.style));
        });
        platform::SetShellHandler([this](const platform::ShellRequest &request) {
            shell << request;
            return true;
        });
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

    void clear()
    {
        boxes.clear();
        shell.clear();
        answers.clear();
    }

    GameSiteProcess site;
    QString root;
    QList<platform::MessageBoxRequest> boxes;
    QList<platform::ShellRequest> shell;
    QMap<QString, int> answers; // box title -> answer
};

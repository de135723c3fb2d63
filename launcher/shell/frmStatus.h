#pragma once

#include "launcher/access/LauncherHost.h"

#include "common/gui/StatusForm.h"

#include <QImage>
#include <QStringList>

class QAction;
class QListWidget;
class QMenu;

namespace launcher {

class BrowserLink;
class BrowserPrestart;
class MusicControl;

// The launcher's hidden status hub: runs the start-up after Main, owns the tray icon whose pop-up is
// the launcher's main menu and the link with the game browser, and runs the shut-down when it
// unloads. Never shown.
class frmStatus final : public gui::StatusForm, public LauncherHost
{
    Q_OBJECT

public:
    frmStatus();
    ~frmStatus() override;

    // The icon stored with the hub: the program's icon.
    static QIcon ProgramIcon();

    // The load sequence. A failure in steps 1-9 shows "Error in Form_Load()" and unloads the hub,
    // which ends the launcher; later steps go on regardless.
    void Form_Load();

    // Menu commands.
    void mnuLink_Click(int index);
    void mnuTS_Click();
    void mnuPlayList_Click();
    void mnuBrowserBar_Click();
    void mnuO_Click();
    void mnuOpen_Click();
    void mnuExit_Click();

    BrowserLink *browserLink() const { return m_browserLink; }
    BrowserPrestart *prestart() const { return m_prestart; }
    QMenu *menu() const { return mnuFile; }
    // The steps of the last load that completed, by name, in order.
    const QStringList &completedLoadSteps() const { return m_completedLoadSteps; }
    MusicControl *music() const { return m_music; }
    bool musicSwitch() const;
    bool randomSwitch() const;
    const QString &playListPath() const;

    // LauncherHost: what the login window asks of the hub.
    QImage &ScreenshotPicture() override { return picScreenshot; }
    BrowserLink *Link() override { return m_browserLink; }
    BrowserPrestart *Prestart() override { return m_prestart; }
    void ShowOptions() override { mnuO_Click(); }
    void UnloadHub() override { Unload(); }
    bool MenuOnWindow() override { return TrayRefused(); }
    void PopUpMenu(const QPoint &at) override;

    // Controls of the hidden window.
    QListWidget *lstPlayer = nullptr;
    QImage picScreenshot;

    QMenu *mnuFile = nullptr;
    QMenu *mnuLinks = nullptr;
    QList<QAction *> mnuLink;
    QMenu *mnuU = nullptr;
    QAction *mnuTS = nullptr;
    QAction *mnuPlayList = nullptr;
    QAction *mnuBrowserBar = nullptr;
    QAction *mnuO = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuExit = nullptr;

protected:
    void Form_Unload() override;
    // 515 (double-click) opens, 517 (context click) shows the main menu.
    void trayMouseMessage(int x) override;

private:
    void createMenu();
    void showLauncherWindow();
    void completed(const char *step) { m_completedLoadSteps << QLatin1String(step); }

    BrowserLink *m_browserLink = nullptr;
    BrowserPrestart *m_prestart = nullptr;
    MusicControl *m_music = nullptr;
    QStringList m_completedLoadSteps;
};

} // namespace launcher

#pragma once

#include "common/gui/Form.h"
#include "common/platform/windows/WindowTypes.h"

#include <QImage>
#include <QStringList>

class QAction;
class QListWidget;
class QMenu;
class QTimer;

namespace platform {
class StatusWindow;
}

namespace launcher {

// The launcher's hidden status hub: runs the start-up after Main, owns the tray icon whose pop-up is
// the launcher's main menu, is the launcher's end of the messages with the game browser, and runs
// the shut-down when it unloads. Never shown.
class frmStatus final : public platform::Form
{
    Q_OBJECT

public:
    frmStatus();
    ~frmStatus() override;

    // The hub while it is loaded, else null.
    static frmStatus *Instance();
    // The icon stored with the hub: the program's icon.
    static QIcon ProgramIcon();

    // The load sequence. Steps 1-9 stop at the first failure with "Error in Form_Load()"; later
    // steps go on regardless.
    void Form_Load();

    // Tray icon.
    void AddIcon();
    void DeleteIcon();
    bool IconShown() const { return m_iconShown; }

    // The owner's mouse-move handler: x carries the mouse message that happened over the tray icon.
    void Form_MouseMove(int button, int shift, int x, int y);

    // Messages with the game browser (launcher/messaging).
    void GotMessage(int code);
    void GotData(platform::LPARAM recordAddress, platform::WPARAM code);
    void AddToList(const QString &text);
    void SendBrowser(const QString &text, int code);
    // True when the game browser's status window exists.
    static bool BrowserRunning();

    // Menu commands.
    void mnuLink_Click(int index);
    void mnuTS_Click();
    void mnuPlayList_Click();
    void mnuBrowserBar_Click();
    void mnuO_Click();
    void mnuOpen_Click();
    void mnuExit_Click();

    platform::StatusWindow *statusWindow() const { return m_statusWindow; }
    QMenu *menu() const { return mnuFile; }
    // The steps of the last load that completed, by name, in order.
    const QStringList &completedLoadSteps() const { return m_completedLoadSteps; }
    bool musicSwitch() const { return m_musicSwitch; }
    bool randomSwitch() const { return m_randomSwitch; }
    const QString &playListPath() const { return m_playListPath; }

    // Controls of the hidden window.
    QListWidget *listMessages = nullptr;
    QListWidget *lstPlayer = nullptr;
    QTimer *tmLastHeartbeat = nullptr;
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

private:
    void createMenu();
    void showLauncherWindow();
    // The hub's own window procedure: tray mouse messages reach Form_MouseMove.
    platform::LRESULT ownWindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    void completed(const char *step) { m_completedLoadSteps << QLatin1String(step); }

    platform::StatusWindow *m_statusWindow = nullptr;
    QString m_outgoingText;
    QString m_playListPath;
    QStringList m_completedLoadSteps;
    bool m_iconShown = false;
    bool m_mouseBusy = false;
    bool m_musicSwitch = false;
    bool m_randomSwitch = false;
};

} // namespace launcher

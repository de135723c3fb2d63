#pragma once

#include "common/gui/Form.h"

#include <QMap>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace webbrowser {
class WebBrowser;
}

namespace launcher {

class LauncherHost;

// The login window: log in or create an account on the game site, the site's news below, and the
// buttons Screenshot, Browse, Options and Quit. A fixed tool window; constructing it runs its load
// sequence (news page, title, check boxes, remembered name), and the hub then shows it.
class frmLauncher final : public gui::Form
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 619;
    static constexpr int ClientHeight = 475;

    // host: the hub that shows the window; without one, Screenshot keeps its picture to itself and
    // Options, Quit's hub unload and the game browser are out of reach.
    explicit frmLauncher(LauncherHost *host = nullptr);
    ~frmLauncher() override;

    // Sends a form post to the game browser, or with "Use Internet Explorer" ticked to the desktop's
    // default browser, then unloads the window. Reports "Error in GotoURL()" with the failing step.
    void GotoURL(const QString &strurl, const QString &strPostData);

    // The referrer's key filter: digits, Backspace, Ctrl+C, Ctrl+V and Ctrl+X pass; any other key
    // beeps and becomes 0.
    static int OnlyNumbers(int KeyAscii);

    // The command of a button: 0 Login, 1 Website, 3 Make new account, 4 Screenshot, 5 Browse,
    // 6 Options, 7 Quit.
    void cmdButton_Click(int Index);

    QLabel *Label4 = nullptr;
    QLabel *lbltxtLogin = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lbltxtPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QCheckBox *chkremember = nullptr;
    QCheckBox *chkIE = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbltxtAccountName = nullptr;
    QLineEdit *txtAccountName = nullptr;
    QLabel *lbltxtAccountPassword = nullptr;
    QLineEdit *txtAccountPassword = nullptr;
    QLabel *lbltxtAccountEmail = nullptr;
    QLineEdit *txtAccountEmail = nullptr;
    QLabel *lbltxtReferral = nullptr;
    QLineEdit *txtReferrer = nullptr;
    QFrame *picBox = nullptr;
    webbrowser::WebBrowser *wbrNew = nullptr;
    QLabel *lblCurrentVersion = nullptr;
    // Indexes 0, 1, 3, 4, 5, 6, 7.
    QMap<int, QPushButton *> cmdButton;
    // The hub's menu, only when the desktop has no tray icon to open it from; else null.
    QPushButton *cmdMenu = nullptr;

signals:
    // The news panel has shown its first page (or the engine's page for a failed one): what the
    // player sees first is on the screen.
    void NewsShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Without a tray icon the window is the launcher's last door: closing it ends the launcher.
    void closeEvent(QCloseEvent *event) override;
    // After a request handed to the game browser, the window leaves the screen a moment later and
    // its object (the news panel's page process with it) later still: hiding and tearing down an
    // engine view at once takes the processor from the browser just as it opens the game.
    void DisposeUnloaded() override;

private:
    void createControls();
    void createMenuButton();
    void Form_Load();
    void chkremember_Click();
    void chkIE_Click();
    void wbrNew_NavigateError(const QString &url, int statusCode);
    // "Browse": the install folder in the file manager. Anything but a folder, or no file manager
    // to take it, is a RuntimeError.
    void Browse();
    void LoginRequest();
    void AccountRequest();
    void Quit();

    // A request waits for the game browser: further requests are refused meanwhile.
    LauncherHost *m_host = nullptr;
    bool m_waitingForBrowser = false;
    bool m_menuOnWindow = false;
    bool m_handedOver = false;
    bool m_newsShown = false;
};

} // namespace launcher

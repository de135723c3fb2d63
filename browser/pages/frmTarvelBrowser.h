#pragma once

#include "browser/pages/BrowserWindow.h"

#include <QByteArray>
#include <QPointer>

namespace platform {
class WebBrowser;
}

namespace browser {

// A page window: one page in the HTML engine control, shown as a tab of the frame. It follows its
// page's title, feeds the frame's address box and Back and Forward, shows the load progress and
// closes when the page's script closes it.
class frmTarvelBrowser final : public BrowserWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTarvelBrowser)

public:
    // A new page window, hidden, loaded (it takes PendingUrl); the frame comes first if needed.
    static frmTarvelBrowser *Create();
    // The one page window that the launcher's open-page command uses: created when it is not open,
    // used again while it is.
    static frmTarvelBrowser *DefaultPageWindow();

    ~frmTarvelBrowser() override;

    // Navigates the control with the navigation flags intstuff.
    void Navigate2(const QString &address, int intstuff);
    // The tab became the active one.
    void Form_Activate();
    // Fits the control to the client area.
    void ResizeIt();

    platform::WebBrowser *wbrTarvel = nullptr;

    QString LastURL;
    int LastFlags = 0;
    QString LastHeaders;
    QByteArray LastPostData;
    bool IsPopup = false;
    int PopupWidth = 0;
    int PopupHeight = 0;
    int PopupLeft = 0;
    int PopupTop = 0;

protected:
    void Form_Unload() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    frmTarvelBrowser();
    void Form_Load();
    void wbrTarvel_BeforeNavigate2(platform::WebBrowser *pDisp, const QString &url, int flags,
                                   const QString &targetFrameName, const QByteArray &postData, const QString &headers,
                                   bool &cancel);
    void wbrTarvel_NewWindow2(platform::WebBrowser *&ppDisp, bool &cancel);
    void wbrTarvel_TitleChange(const QString &text);
    void wbrTarvel_ProgressChange(int progress, int progressMax);
    void wbrTarvel_CommandStateChange(int command, bool enable);
    void wbrTarvel_WindowClosing(bool isChildWindow, bool &cancel);
    // Shows the address in the frame's address box (the home page for the game site's pages).
    void showInAddressBox(const QString &address) const;
    // Back or Forward as this page can take them; never on the game site's pages.
    void applyCommandState(int command) const;

    bool m_canGoBack = false;
    bool m_canGoForward = false;
};

} // namespace browser

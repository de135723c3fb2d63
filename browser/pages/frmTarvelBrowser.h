#pragma once

#include "browser/pages/BrowserWindow.h"

#include "common/webbrowser/WebBrowser.h"

#include <QByteArray>
#include <QPointer>

namespace webbrowser {
class PageRecovery;
} // namespace webbrowser

namespace browser {

// A page window: one page in the HTML engine control, shown as a tab of the frame. It follows its
// page's title (its tab's caption) and closes when the page's script closes it; what the frame's
// toolbar shows of it (address, Back and Forward, load progress) it tells through its signals.
class frmTarvelBrowser final : public BrowserWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTarvelBrowser)

public:
    // The one page window that the launcher's open-page command uses: created when it is not open
    // (the command navigates it), used again while it is.
    static frmTarvelBrowser *DefaultPageWindow();

    ~frmTarvelBrowser() override;

    // Navigates the control with the navigation flags intstuff.
    void Navigate2(const QString &address, int intstuff);
    // The tab became the active one: tells the address of its last own navigation and its Back and
    // Forward state again, for the toolbar that now follows it.
    void Form_Activate();
    // Fits the control to the client area.
    void ResizeIt();
    // Loads the page again; on the failure page, the address it stands for.
    void Reload();
    // One zoom step in (1) or out (-1), or back to the normal size (0). The tab keeps its zoom
    // from page to page.
    void StepZoom(int direction);

    webbrowser::WebBrowser *wbrTarvel = nullptr;

    QString LastURL;
    int LastFlags = 0;
    QString LastHeaders;
    QByteArray LastPostData;
    bool IsPopup = false;
    int PopupWidth = 0;
    int PopupHeight = 0;
    int PopupLeft = 0;
    int PopupTop = 0;

signals:
    // The text for the address box: the address, or the game site's home page for the site's pages.
    void AddressChanged(const QString &text);
    // Back or Forward as this page can take them; never on the game site's pages.
    void BackEnabledChanged(bool enabled);
    void ForwardEnabledChanged(bool enabled);
    // The page's load progress, as the engine reports it.
    void ProgressChanged(int progress, int maximum);
    // The window is unloading: its tab goes.
    void Closing();

protected:
    void Form_Unload() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The frame makes page windows.
    friend class frmBrowser;
    explicit frmTarvelBrowser(webbrowser::EngineStart start);
    void Form_Load();
    void wbrTarvel_BeforeNavigate2(webbrowser::WebBrowser *pDisp, const QString &url, int flags,
                                   const QString &targetFrameName, const QByteArray &postData, const QString &headers,
                                   bool &cancel);
    void wbrTarvel_NewWindow2(webbrowser::WebBrowser *&ppDisp, bool &cancel);
    void wbrTarvel_DocumentComplete(webbrowser::WebBrowser *pDisp, const QString &url);
    void wbrTarvel_FileDownload(const QString &url);
    void wbrTarvel_TitleChange(const QString &text);
    void wbrTarvel_ProgressChange(int progress, int progressMax);
    void wbrTarvel_CommandStateChange(int command, bool enable);
    void wbrTarvel_WindowClosing(bool isChildWindow, bool &cancel);
    // Gives the page that starts loading to a new popup window of the size the script asked for.
    void handOverToPopup();
    // Tells Back or Forward (a command-state number) as this page can take it now.
    void announceCommandState(int command);

    bool m_canGoBack = false;
    bool m_canGoForward = false;
    webbrowser::PageRecovery *m_recovery = nullptr;
    qreal m_zoom = 1.0;
};

} // namespace browser

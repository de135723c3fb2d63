#pragma once

#include "browser/pages/BrowserWindow.h"

class QMainWindow;

namespace commandbars {
class CommandBars;
}

namespace webbrowser {
class WebBrowser;
}

namespace browser {

// A popup window: a page that a script opened with a window size, in a small tool window owned by
// the frame (above it, gone with it), its client area exactly that size. A page window hands such
// pages over to it. It has no toolbar and never touches the frame's address box or Back and Forward.
class fpopBrowser final : public BrowserWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fpopBrowser)

public:
    ~fpopBrowser() override;

    // Sizes the client area to w x h pixels, puts the window's outer top-left corner at (l, t) on
    // the screen and shows it.
    void SetWH(int w, int h, int l, int t);

    webbrowser::WebBrowser *wbrTarvel = nullptr;
    commandbars::CommandBars *CommandBars = nullptr;

signals:
    // The page's load progress, as the engine reports it.
    void ProgressChanged(int progress, int maximum);

private:
    // The frame makes popups: owned by it, loaded, hidden until SetWH shows them.
    friend class frmBrowser;
    explicit fpopBrowser(QWidget *owner);
    void Form_Load();
    void wbrTarvel_BeforeNavigate2(webbrowser::WebBrowser *pDisp, const QString &url, int flags,
                                   const QString &targetFrameName, const QByteArray &postData, const QString &headers,
                                   bool &cancel);
    void wbrTarvel_NewWindow2(webbrowser::WebBrowser *&ppDisp, bool &cancel);
    void wbrTarvel_TitleChange(const QString &text);
    void wbrTarvel_WindowClosing(bool isChildWindow, bool &cancel);
    // The "bob" box of an emptied title, at most one at a time.
    void showEmptyTitleBox();

    QMainWindow *m_host = nullptr;
    // A box for an emptied title is waiting to be shown or open.
    bool m_emptyTitleBoxDue = false;
};

} // namespace browser

#pragma once

#include "browser/base/PageFrame.h"

#include "common/webbrowser/WebBrowser.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class QMainWindow;
class QTimer;

namespace commandbars {
class CommandBarControl;
class CommandBars;
class TabWorkspace;
} // namespace commandbars

namespace browser {

class FindBar;
class FrameKeys;
class frmTarvelBrowser;

// The frame: page windows as tabs under the toolbar "Standard". At most one exists; it comes up with
// the first page window or on a launcher command. The toolbar follows the active tab: the frame
// listens to that page window's signals and to no other's, as a tab widget passes on its current
// tab's; every tab's load progress goes to the progress bar.
class frmBrowser final : public PageFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBrowser)

public:
    // The frame, created and loaded when there is none.
    static frmBrowser *Load();
    // The frame while it exists.
    static frmBrowser *Existing();
    // For a browser started ahead: makes the frame and its first page window now, unseen (no
    // window mapped), with the page's engine warmed up. The next Load() shows this frame, and its
    // next NewPage() hands out that page window. Until then the frame does not exist for the rest
    // of the program.
    static void PrepareAhead();

    ~frmBrowser() override;

    // Opens the address in a new page window; form data (URL-encoded form syntax) makes it a post.
    void GotoURL(const QString &strurl, const QString &strPostData);
    // The question of the emptied frame.
    void CheckForms();
    // Takes a new page window in as a tab (hidden until the page shows itself); its tab goes when
    // it unloads.
    void AddPage(frmTarvelBrowser *page);
    frmTarvelBrowser *NewPage(const QString &pendingUrl) override;
    fpopBrowser *NewPopup() override;

    // The address box (combo box 701 of "Standard"), or none before the toolbar exists.
    commandbars::CommandBarControl *AddressBox() const;
    // The page window of the active tab, or none.
    frmTarvelBrowser *ActivePage() const;
    // Refills the address box's suggestions for its text now, when that text has not had them yet.
    void SuggestNow();
    void Restore() override;

    commandbars::TabWorkspace *Workspace = nullptr;
    QString LastAddressText;
    QTimer *tmUrls = nullptr;

protected:
    void Form_Unload() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    frmBrowser();
    // Builds the frame's content (layout, style, tabs, toolbar, keys) without showing it.
    void build();
    // Makes the frame the program's frame and shows it.
    void Form_Load();
    // A page window as a hidden tab, not yet loaded.
    frmTarvelBrowser *makePage(webbrowser::EngineStart start);
    void Form_Resize();
    void CommandBars_Execute(commandbars::CommandBarControl *control);
    void CommandBars_Update(commandbars::CommandBarControl *control);
    void tmUrls_Timer();
    void keepOuterSize();
    // Makes the page the one the toolbar follows (none: no page), dropping the previous one's signals.
    void followPage(frmTarvelBrowser *page);
    void showAddress(const QString &text);
    void enableButton(int id, bool enabled);

    QPointer<frmTarvelBrowser> m_followedPage;
    // The page window made ahead, until NewPage() hands it out.
    QPointer<frmTarvelBrowser> m_pageAhead;
    QList<QMetaObject::Connection> m_followedSignals;

    QMainWindow *m_host = nullptr;
    FindBar *m_findBar = nullptr;
    FrameKeys *m_keys = nullptr;
    // The outer size asked for before the first show, kept once the window's frame is known.
    QSize m_outerSize;
    // Whether the frame was maximised when last shown not minimised.
    bool m_wasMaximised = false;
};

} // namespace browser

#pragma once

#include <QEvent>
#include <QMdiArea>

class QMdiSubWindow;
class QTabBar;

namespace commandbars {

// The tab workspace of a frame: its child windows are shown as closable, movable tabs with their
// titles and icons. A child window stays out of the tab strip until it is shown; a middle click on
// a tab closes that window (the area's own tab strip does). When the current tab's window closes,
// the tab to its right becomes the current one, else the tab to its left.
class TabWorkspace final : public QMdiArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabWorkspace)

public:
    explicit TabWorkspace(QWidget *parent = nullptr);
    ~TabWorkspace() override;

    // Takes the window in as a hidden tab; it appears when the window shows itself.
    QMdiSubWindow *AddWindow(QWidget *window);
    // Takes the window's tab away (the window is closing).
    void RemoveWindow(QWidget *window);
    // The window of the active tab, or none.
    QWidget *ActiveWindow() const;
    // The windows whose tabs are shown, in tab order.
    QList<QWidget *> ShownWindows() const;
    QTabBar *tabBar() const { return m_tabBar; }

signals:
    // A click on the workspace where no tab's window covers it.
    void EmptyAreaClicked();

private:
    class Watcher;
    friend class Watcher;
    // Events of the tab strip, the empty area and the tabs' windows. Kept apart from the area's own
    // event filter, which also sees the whole application's events while the area is shown.
    bool watch(QObject *watched, QEvent *event);

    QMdiSubWindow *subWindowOf(const QWidget *window) const;
    void followWindow(QWidget *window, QEvent::Type type);
    // The tab beside a closing current tab becomes the current one.
    void handOverCurrentTab(QMdiSubWindow *closing);
    void showTab(QMdiSubWindow *subWindow, bool shown);
    bool hasShownTab(QMdiSubWindow *subWindow) const;

    QTabBar *m_tabBar = nullptr;
    QObject *m_watcher = nullptr;
};

} // namespace commandbars

#include "common/commandbars/TabWorkspace.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>

namespace commandbars {

class TabWorkspace::Watcher final : public QObject
{
public:
    explicit Watcher(TabWorkspace *workspace) : QObject(workspace), m_workspace(workspace) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_workspace->watch(watched, event); }

private:
    TabWorkspace *m_workspace;
};

TabWorkspace::TabWorkspace(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setViewMode(QMdiArea::TabbedView);
    setTabsClosable(true);
    setTabsMovable(true);
    setDocumentMode(true);
    m_watcher = new Watcher(this);
    // The area's tab strip closes a tab's window on a middle click by itself.
    m_tabBar = findChild<QTabBar *>();
    if (m_tabBar) {
        // Tabs as wide as their titles (up to the theme's limit), not stretched across the strip.
        m_tabBar->setExpanding(false);
        m_tabBar->setElideMode(Qt::ElideRight);
    }
    viewport()->installEventFilter(m_watcher);
}

TabWorkspace::~TabWorkspace()
{
    // The area's own widgets go after this object has become a plain widget: they must not reach
    // the watcher's calls into it on their way.
    delete m_watcher;
}

QMdiSubWindow *TabWorkspace::AddWindow(QWidget *window)
{
    const bool shown = !window->isHidden();
    QMdiSubWindow *subWindow = addSubWindow(window);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setWindowIcon(window->windowIcon());
    subWindow->setVisible(shown);
    window->installEventFilter(m_watcher);
    subWindow->installEventFilter(m_watcher);
    showTab(subWindow, shown);
    return subWindow;
}

void TabWorkspace::RemoveWindow(QWidget *window)
{
    if (QMdiSubWindow *subWindow = subWindowOf(window)) {
        window->removeEventFilter(m_watcher);
        subWindow->close();
    }
}

QWidget *TabWorkspace::ActiveWindow() const
{
    // The current tab even while the program is not the active application.
    QMdiSubWindow *subWindow = currentSubWindow();
    return subWindow && hasShownTab(subWindow) ? subWindow->widget() : nullptr;
}

QList<QWidget *> TabWorkspace::ShownWindows() const
{
    QList<QWidget *> windows;
    for (QMdiSubWindow *subWindow : subWindowList(QMdiArea::CreationOrder)) {
        if (hasShownTab(subWindow) && subWindow->widget())
            windows.append(subWindow->widget());
    }
    return windows;
}

bool TabWorkspace::hasShownTab(QMdiSubWindow *subWindow) const
{
    // Tabs in the area's list order; the area hides the frames of all tabs but the current one.
    const qsizetype index = subWindowList(QMdiArea::CreationOrder).indexOf(subWindow);
    return m_tabBar && index >= 0 && index < m_tabBar->count() && m_tabBar->isTabVisible(int(index));
}

QMdiSubWindow *TabWorkspace::subWindowOf(const QWidget *window) const
{
    for (QMdiSubWindow *subWindow : subWindowList(QMdiArea::CreationOrder)) {
        if (subWindow->widget() == window)
            return subWindow;
    }
    return nullptr;
}

void TabWorkspace::showTab(QMdiSubWindow *subWindow, bool shown)
{
    // The tab strip follows the area's list of windows (tab moves reorder it too).
    const qsizetype index = subWindowList(QMdiArea::CreationOrder).indexOf(subWindow);
    if (!m_tabBar || index < 0 || index >= m_tabBar->count() || m_tabBar->isTabVisible(int(index)) == shown)
        return;
    m_tabBar->setTabVisible(int(index), shown);
    // The area lays its tab strip out when windows come and go or a tab setting changes, not when a
    // tab is hidden or shown: a strip laid out with no tab shown would stay 0 pixels high.
    const QTabWidget::TabShape shape = tabShape();
    setTabShape(shape == QTabWidget::Rounded ? QTabWidget::Triangular : QTabWidget::Rounded);
    setTabShape(shape);
}

bool TabWorkspace::watch(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched == viewport() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit EmptyAreaClicked();
        break;
    case QEvent::Close:
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(watched))
            handOverCurrentTab(subWindow);
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowIconChange:
        if (auto *window = qobject_cast<QWidget *>(watched))
            followWindow(window, event->type());
        break;
    default:
        break;
    }
    return false;
}

void TabWorkspace::handOverCurrentTab(QMdiSubWindow *closing)
{
    // Left to itself the area makes the window that takes the closing one's place in its list the
    // current one, and after the last tab that is the first: the tab beside it follows instead, the
    // one to its right, else the one to its left. Done before the close, so that the area never
    // passes the current tab through another one.
    if (closing->mdiArea() != this || closing != currentSubWindow())
        return;
    const QList<QMdiSubWindow *> tabs = subWindowList(QMdiArea::CreationOrder);
    const qsizetype index = tabs.indexOf(closing);
    QMdiSubWindow *neighbour = nullptr;
    for (qsizetype i = index + 1; i < tabs.size() && !neighbour; ++i) {
        if (hasShownTab(tabs[i]))
            neighbour = tabs[i];
    }
    for (qsizetype i = index - 1; i >= 0 && !neighbour; --i) {
        if (hasShownTab(tabs[i]))
            neighbour = tabs[i];
    }
    if (neighbour)
        setActiveSubWindow(neighbour);
}

void TabWorkspace::followWindow(QWidget *window, QEvent::Type type)
{
    // Only the windows of this area's tabs.
    auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!subWindow || subWindow->widget() != window || subWindow->mdiArea() != this)
        return;
    // The tab follows what its window says of itself: the area also hides and shows the tabs'
    // frames while it switches between them.
    if (type == QEvent::ShowToParent) {
        // A window that shows itself shows its tab and becomes the current one, filling the area.
        // The area maximises the tab it activates only while it is on the screen itself: a tab first
        // shown in an area not yet shown would keep the small size it was given there.
        subWindow->show();
        showTab(subWindow, true);
        setActiveSubWindow(subWindow);
        if (!subWindow->isMaximized())
            subWindow->showMaximized();
    } else if (type == QEvent::HideToParent) {
        showTab(subWindow, false);
        subWindow->hide();
    } else if (window->testAttribute(Qt::WA_SetWindowIcon)
               && window->windowIcon().cacheKey() != subWindow->windowIcon().cacheKey()) {
        // The window's own icon on its tab (an inherited one comes from the tab itself).
        subWindow->setWindowIcon(window->windowIcon());
    }
}

} // namespace commandbars

#include "TabWorkspace.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>

namespace commandbars {

TabWorkspace::TabWorkspace(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setViewMode(QMdiArea::TabbedView);
    setTabsClosable(true);
    setTabsMovable(true);
    setDocumentMode(true);
    m_tabBar = findChild<QTabBar *>();
    if (m_tabBar)
        m_tabBar->installEventFilter(this);
    viewport()->installEventFilter(this);
}

TabWorkspace::~TabWorkspace() = default;

QMdiSubWindow *TabWorkspace::AddWindow(QWidget *window)
{
    const bool shown = !window->isHidden();
    QMdiSubWindow *subWindow = addSubWindow(window);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    subWindow->setWindowIcon(window->windowIcon());
    subWindow->setVisible(shown);
    window->installEventFilter(this);
    subWindow->installEventFilter(this);
    syncTab(subWindow);
    return subWindow;
}

void TabWorkspace::RemoveWindow(QWidget *window)
{
    if (QMdiSubWindow *subWindow = subWindowOf(window)) {
        window->removeEventFilter(this);
        subWindow->close();
    }
}

QWidget *TabWorkspace::ActiveWindow() const
{
    // The current tab even while the program is not the active application.
    const QMdiSubWindow *subWindow = currentSubWindow();
    return subWindow && !subWindow->isHidden() ? subWindow->widget() : nullptr;
}

QList<QWidget *> TabWorkspace::ShownWindows() const
{
    QList<QWidget *> windows;
    for (const QMdiSubWindow *subWindow : subWindowList(QMdiArea::CreationOrder)) {
        if (!subWindow->isHidden() && subWindow->widget())
            windows.append(subWindow->widget());
    }
    return windows;
}

QMdiSubWindow *TabWorkspace::subWindowOf(const QWidget *window) const
{
    for (QMdiSubWindow *subWindow : subWindowList(QMdiArea::CreationOrder)) {
        if (subWindow->widget() == window)
            return subWindow;
    }
    return nullptr;
}

void TabWorkspace::syncTab(QMdiSubWindow *subWindow)
{
    // The tab strip follows the area's list of windows (tab moves reorder it too).
    const qsizetype index = subWindowList(QMdiArea::CreationOrder).indexOf(subWindow);
    if (m_tabBar && index >= 0 && index < m_tabBar->count())
        m_tabBar->setTabVisible(int(index), !subWindow->isHidden());
}

bool TabWorkspace::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_tabBar && type == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = m_tabBar->tabAt(mouse->position().toPoint());
        if (mouse->button() == Qt::MiddleButton && index >= 0) {
            // Through the tab strip's own request, so the area closes the window of that tab.
            emit m_tabBar->tabCloseRequested(index);
            return true;
        }
    } else if (watched == viewport() && type == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit EmptyAreaClicked();
    } else if (auto *subWindow = qobject_cast<QMdiSubWindow *>(watched)) {
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::ShowToParent || type == QEvent::HideToParent)
            syncTab(subWindow);
    } else if (auto *window = qobject_cast<QWidget *>(watched)) {
        // Only the windows of this area's tabs; the area itself watches other objects too.
        auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        if (subWindow && subWindow->widget() == window && subWindow->mdiArea() == this) {
            if (type == QEvent::ShowToParent) {
                // A window that shows itself shows its tab and becomes the current one.
                subWindow->show();
                setActiveSubWindow(subWindow);
            } else if (type == QEvent::HideToParent) {
                subWindow->hide();
            } else if (type == QEvent::WindowIconChange) {
                subWindow->setWindowIcon(window->windowIcon());
            }
        }
    }
    return QMdiArea::eventFilter(watched, event);
}

} // namespace commandbars

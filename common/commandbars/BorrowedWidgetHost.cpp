#include "common/commandbars/BorrowedWidgetHost.h"

#include <QHBoxLayout>

namespace commandbars {

BorrowedWidgetHost::BorrowedWidgetHost(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

BorrowedWidgetHost::~BorrowedWidgetHost()
{
    // Before QObject deletes the children: the borrowed window is not ours to delete.
    giveBack();
}

void BorrowedWidgetHost::borrow(QWidget *window)
{
    giveBack();
    if (!window)
        return;
    // Still shown by another bar that is going away: it goes home first, so that home stays its
    // real owner.
    if (auto *other = qobject_cast<BorrowedWidgetHost *>(window->parentWidget()); other && other != this)
        other->giveBack();
    m_window = window;
    m_home = window->parentWidget();
    m_hadHome = m_home != nullptr;
    // Visibility as the owner last set it; reparenting would otherwise hide it for good.
    const bool visible = !window->isHidden();
    window->setParent(this);
    layout()->addWidget(window);
    window->setVisible(visible);
    updateGeometry();
}

void BorrowedWidgetHost::giveBack()
{
    if (!m_window)
        return;
    QWidget *window = m_window;
    m_window = nullptr;
    layout()->removeWidget(window);
    window->hide();
    if (m_hadHome && !m_home) {
        // Its owner went first: nobody is left to take it back.
        window->deleteLater();
        return;
    }
    window->setParent(m_home);
    m_home = nullptr;
}

QSize BorrowedWidgetHost::sizeHint() const
{
    // The borrowed window's size even while it is hidden.
    return m_window ? m_window->size() : QSize(0, 0);
}

} // namespace commandbars

#pragma once

#include <QPointer>
#include <QWidget>

namespace commandbars {

// Shows a window that belongs to someone else inside a bar. The window keeps its own visibility
// (the host keeps its size, so the bar does not jump) and goes back to its former parent, hidden,
// when the host is destroyed.
class BorrowedWidgetHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BorrowedWidgetHost)

public:
    explicit BorrowedWidgetHost(QWidget *parent = nullptr);
    ~BorrowedWidgetHost() override;

    void borrow(QWidget *window);
    QWidget *borrowed() const { return m_window; }
    void giveBack();

    QSize sizeHint() const override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_home;
    bool m_hadHome = false;
};

} // namespace commandbars

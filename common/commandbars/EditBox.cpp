#include "common/commandbars/EditBox.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace commandbars {

EditBox::EditBox(QWidget *parent) : QLineEdit(parent) { }

EditBox::~EditBox() = default;

void EditBox::focusInEvent(QFocusEvent *event)
{
    // The focus comes before the press that brought it; the press then places the caret, so the
    // whole text is selected once the button is up.
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void EditBox::focusOutEvent(QFocusEvent *event)
{
    m_selectOnRelease = false;
    QLineEdit::focusOutEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    const bool select = m_selectOnRelease && event->button() == Qt::LeftButton && !hasSelectedText();
    m_selectOnRelease = false;
    if (select)
        selectAll();
}

} // namespace commandbars

#pragma once

#include <QLineEdit>

namespace commandbars {

// The face of an edit box control. Clicking into the box from elsewhere selects its whole text, as
// coming to it with Tab does, so that what is typed next replaces it; a drag that selects part of
// the text, or a click into the box that has the focus already, places the caret as usual.
class EditBox final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditBox)

public:
    explicit EditBox(QWidget *parent = nullptr);
    ~EditBox() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Set by a focus that a mouse press brought, until that press's button is released.
    bool m_selectOnRelease = false;
};

} // namespace commandbars

#include "common/commandbars/ComboBox.h"

#include "common/commandbars/SuggestionList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace commandbars {

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] {
        if (m_listClosing)
            emit confirmed();
    });
    // What is confirmed is no longer being typed.
    connect(this, &ComboBox::confirmed, this, [this] { m_typedText.clear(); });
}

ComboBox::~ComboBox() = default;

void ComboBox::setTextEditable(bool editable)
{
    if (editable == isEditable())
        return;
    QComboBox::setEditable(editable);
    // The list holds suggestions only; nothing completes or inserts by itself.
    if (editable) {
        setCompleter(nullptr);
        lineEdit()->setAccessibleName(accessibleName());
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { m_typedText = text; });
    }
}

template <typename Change>
void ComboBox::keepingText(Change change)
{
    QLineEdit *edit = lineEdit();
    if (!edit) {
        change();
        return;
    }
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionEnd = edit->selectionEnd();
    change();
    if (edit->text() != text)
        edit->setText(text);
    if (selectionStart < 0)
        edit->setCursorPosition(caret);
    else if (caret == selectionStart)
        edit->setSelection(selectionEnd, selectionStart - selectionEnd); // the caret at the selection's start
    else
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
}

void ComboBox::clearList()
{
    // Emptying the list empties the current entry and with it the text.
    keepingText([this] { clear(); });
}

void ComboBox::addListItem(const QString &text)
{
    // The first entry of an empty list becomes the current one, and its text the box's.
    keepingText([this, &text] {
        const bool wasEmpty = count() == 0;
        addItem(text);
        if (wasEmpty && isEditable())
            setCurrentIndex(-1);
    });
}

void ComboBox::dropSuggestions()
{
    // Only for what the user is typing: a text the program put in the box (the page's address) drops
    // nothing.
    if (!isEditable() || m_typedText.isEmpty() || currentText() != m_typedText)
        return;
    if (!m_suggestions) {
        m_suggestions = new SuggestionList(this);
        connect(m_suggestions, &SuggestionList::chosen, this, &ComboBox::confirmed);
    }
    m_suggestions->drop();
}

void ComboBox::showPopup()
{
    if (m_suggestions)
        m_suggestions->hide();
    QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent *event)
{
    if (isEditable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (m_suggestions)
            m_suggestions->hide();
        // Keys typed ahead of the open list reach the box as well as the list: the Enter that chose
        // an entry has been answered already.
        if (!m_listClosing)
            emit confirmed();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_listClosing = true;
    QTimer::singleShot(0, this, [this] { m_listClosing = false; });
}

} // namespace commandbars

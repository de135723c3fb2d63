#pragma once

#include <QComboBox>

namespace commandbars {

class SuggestionList;

// The face of a combo box control. It tells the two ways a user confirms the box, Enter in its text
// and an entry chosen in its open list, from what the toolkit also reports as an activated entry:
// a typed text that equals an entry when the box loses the focus, and arrow keys or the wheel
// stepping through the closed list. Real keys reach the box, not its text field (the field's
// focus goes to the box, which hands it the keys past any filter of the field); keys sent to the
// field itself and left unused by it come on to the box as well.
class ComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComboBox)

public:
    explicit ComboBox(QWidget *parent = nullptr);
    ~ComboBox() override;

    // An editable text over the list, or the list alone.
    void setTextEditable(bool editable);
    // Empties the list; the text, its caret and its selection stay as they are.
    void clearList();
    // Adds an entry to the list; the text, its caret and its selection stay as they are, and no
    // entry becomes the chosen one (Down then steps to the first).
    void addListItem(const QString &text);

    // Drops the list under the box while the user types in it, leaving the keyboard in the text
    // (nothing when the list is empty or the box does not have the keyboard).
    void dropSuggestions();

    // The box's own list closes the dropped one.
    void showPopup() override;

signals:
    // Enter in the text, or an entry chosen in the open list.
    void confirmed();

protected:
    void hidePopup() override;
    // Enter in the text confirms the box and does nothing else.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Runs the change of the list and gives the text field back its text, caret and selection.
    template <typename Change>
    void keepingText(Change change);

    SuggestionList *m_suggestions = nullptr;
    // The text as the user last typed it, until it is confirmed.
    QString m_typedText;
    // Set while the list that has just closed hands over the entry chosen in it (the toolkit
    // reports that entry right after closing the list, in the same turn of the event loop).
    bool m_listClosing = false;
};

} // namespace commandbars

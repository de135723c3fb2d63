#pragma once

#include <QListView>

class QComboBox;

namespace commandbars {

// The list of an editable combo box dropped under it while the user types, as desktop browsers
// show their address suggestions: the keyboard stays in the box's text, so typing goes on, and the
// box's own keys (Down and Up, Enter) step through and confirm the entries it shows. A click on an
// entry chooses it. The list goes when the box loses the keyboard, its window moves or closes,
// Escape is pressed or the list is emptied.
class SuggestionList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuggestionList)

public:
    explicit SuggestionList(QComboBox *box);
    ~SuggestionList() override;

    // Shows the box's entries under it when it has some and the keyboard is in it.
    void drop();

signals:
    // An entry was clicked; the box already shows it as its current entry.
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();
    void followCurrentEntry();

    QComboBox *m_box = nullptr;
    QWidget *m_window = nullptr;
};

} // namespace commandbars

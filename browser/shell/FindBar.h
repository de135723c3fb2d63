#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QWebEnginePage;

namespace browser {

// The frame's find bar under the tabs: the player types what to look for in the active tab's page.
// Enter finds the next place, Shift+Enter the one before, Escape closes the bar and leaves the place
// found selected. Hidden until Open().
class FindBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    // pageOf: the page that the bar searches now (the active tab's), or none.
    explicit FindBar(std::function<QWebEnginePage *()> pageOf, QWidget *parent = nullptr);
    ~FindBar() override;

    // Shows the bar with its text selected and the keyboard in it.
    void Open();
    void Close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void found(int active, int count);
    void showMatches(int active, int count);
    void stopFinding();

    std::function<QWebEnginePage *()> m_pageOf;
    QPointer<QWebEnginePage> m_searched;
    QLineEdit *m_text = nullptr;
    QLabel *m_matches = nullptr;
    // Searches asked of the page whose place has not been told yet.
    int m_pending = 0;
    // Closed while searches were pending: the finding ends once they have moved to their place.
    bool m_stopWhenFound = false;
};

} // namespace browser

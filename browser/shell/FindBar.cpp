/*
 * Runs text search in whichever page the supplied callback names, and counts the searches still in
 * flight. find() starts an asynchronous findText whose result goes to found(). found() either
 * shows the match count or, after Close(), ends the finding once the last pending result is in.
 * Switching pages clears the old page's search and resets the count.
 */
#include "browser/shell/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace browser {

FindBar::FindBar(std::function<QWebEnginePage *()> pageOf, QWidget *parent)
    : QWidget(parent), m_pageOf(std::move(pageOf))
{
    setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    auto *label = new QLabel(QStringLiteral("Find:"), this);
    layout->addWidget(label);
    m_text = new QLineEdit(this);
    label->setBuddy(m_text); // names the box for screen readers
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setClearButtonEnabled(true);
    m_text->setMaximumWidth(260);
    m_text->installEventFilter(this);
    layout->addWidget(m_text);
    m_matches = new QLabel(this);
    layout->addWidget(m_matches);
    layout->addStretch(1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    layout->addWidget(close);
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    // Each change of the text looks for it again from the top.
    connect(m_text, &QLineEdit::textEdited, this, [this] { find(false); });
    hide();
}

FindBar::~FindBar() = default;

void FindBar::Open()
{
    // Reopening cancels a stop that an earlier Close() deferred while results were still pending.
    m_stopWhenFound = false;
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::Close()
{
    hide();
    m_matches->clear();
    // A search asked for just before (Enter, then Escape at once) still moves to its place first.
    if (m_pending > 0)
        m_stopWhenFound = true;
    else
        stopFinding();
    // The keyboard goes back to the page.
    if (QWebEnginePage *page = m_pageOf()) {
        if (QWebEngineView *view = QWebEngineView::forPage(page))
            view->setFocus(Qt::OtherFocusReason);
    }
}

void FindBar::stopFinding()
{
    m_stopWhenFound = false;
    // An empty search ends the finding; the place found stays selected.
    if (m_searched)
        m_searched->findText(QString());
    m_searched = nullptr;
}

void FindBar::find(bool backward)
{
    QWebEnginePage *page = m_pageOf();
    if (!page)
        return;
    // The active tab changed since the last search: the old page's search is cleared and its
    // pending results stop counting.
    if (m_searched && m_searched != page) {
        m_searched->findText(QString());
        m_pending = 0;
    }
    m_searched = page;
    ++m_pending;
    // The result comes back later through the engine; the guard drops it if the bar has been
    // destroyed by then.
    const QPointer<FindBar> self(this);
    page->findText(m_text->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                   [self](const QWebEngineFindTextResult &result) {
                       if (self)
                           self->found(result.activeMatch(), result.numberOfMatches());
                   });
}

void FindBar::found(int active, int count)
{
    // Clamped at zero because results from a page left behind still arrive after the count was
    // reset.
    m_pending = std::max(0, m_pending - 1);
    if (m_stopWhenFound) {
        if (m_pending == 0)
            stopFinding();
        return;
    }
    showMatches(active, count);
}

void FindBar::showMatches(int active, int count)
{
    // With the text cleared, the empty search's result shows nothing rather than Not found.
    if (m_text->text().isEmpty())
        m_matches->clear();
    else if (count == 0)
        m_matches->setText(QStringLiteral("Not found"));
    else
        m_matches->setText(QStringLiteral("%1 of %2").arg(active).arg(count));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_text)
        return QWidget::eventFilter(watched, event);
    const auto isOwnKey = [](const QKeyEvent *key) {
        return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    };
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter belong to the bar while the player types in it, not to the frame's keys.
        if (isOwnKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (isOwnKey(key)) {
            // Escape was handled above, so only Return or Enter get here: plain searches forward,
            // with Shift backward.
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace browser

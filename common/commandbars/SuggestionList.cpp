/*
 * Drops the entries of an editable combo box as a separate frameless window under it, sharing the
 * box's model and column, while the keyboard stays in the box's text. drop() decides whether to
 * show, hooks the box's top-level window, places the list, highlights the box's current entry and
 * adds an application-wide filter for outside clicks, which hideEvent removes again on every way
 * of hiding. The shared eventFilter closes the list on Escape, focus loss, outside presses and
 * window moves. Model changes re-place or hide it, and a click on an entry hands the row back to
 * the box.
 */
#include "common/commandbars/SuggestionList.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace commandbars {

SuggestionList::SuggestionList(QComboBox *box) : QListView(box), m_box(box)
{
    // A window of its own that never takes the keyboard: the keys stay with the box's text.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("suggestions"));
    setAccessibleName(box->accessibleName());
    setModel(box->model());
    setModelColumn(box->modelColumn());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);

    box->installEventFilter(this);
    if (QLineEdit *edit = box->lineEdit())
        edit->installEventFilter(this);
    // Keeps the highlight in step with the box's current entry, so Down and Up in the box move it.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { followCurrentEntry(); });
    // A refill empties the list and fills it again in one go: only what is left after it counts.
    const auto refilled = [this] {
        // Deferred to the event loop: a clear followed by adding 3 entries leaves count 0 at
        // rowsRemoved, but 3 by the time the timer runs, so the list is re-placed rather than
        // hidden.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible())
                return;
            if (m_box->count() == 0)
                hide();
            else
                place();
        });
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, refilled);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, refilled);
    connect(model(), &QAbstractItemModel::modelReset, this, refilled);
}

SuggestionList::~SuggestionList() = default;

void SuggestionList::drop()
{
    QLineEdit *edit = m_box->lineEdit();
    // The keyboard may sit on the box itself or on its line edit.
    const bool typing = m_box->hasFocus() || (edit && edit->hasFocus());
    if (m_box->count() == 0 || !m_box->isVisible() || !typing) {
        hide();
        return;
    }
    // The box's window is watched only while the list is shown (it may change when the bar moves).
    if (m_window != m_box->window()) {
        if (m_window)
            m_window->removeEventFilter(this);
        // Hooked so that a move, resize or deactivation of that window reaches eventFilter.
        m_window = m_box->window();
        m_window->installEventFilter(this);
    }
    // Placed before show, so the list never appears at a stale size or position.
    place();
    followCurrentEntry();
    show();
    raise();
    // A click anywhere else closes the list, as a press outside any drop-down does.
    qApp->installEventFilter(this);
}

void SuggestionList::place()
{
    // Example: 20 entries, 10 visible items, rows of 18 pixels and a 1-pixel frame give 10 * 18 +
    // 2 = 182 pixels.
    const int rows = qMin(m_box->count(), qMax(1, m_box->maxVisibleItems()));
    const int height = rows * qMax(1, sizeHintForRow(0)) + 2 * frameWidth();
    const int width = m_box->width();
    QPoint at = m_box->mapToGlobal(QPoint(0, m_box->height()));
    if (const QScreen *screen = m_box->screen()) {
        const QRect area = screen->availableGeometry();
        // Above the box when there is no room under it.
        if (at.y() + height > area.bottom() + 1)
            at.setY(m_box->mapToGlobal(QPoint(0, 0)).y() - height);
        // Keeps the list within the screen horizontally. With an area of 0..1919, a width of 300
        // and the box at x 1800, the list goes to 1620; a list wider than the area starts at its
        // left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - width)));
    }
    setGeometry(QRect(at, QSize(width, height)));
}

void SuggestionList::followCurrentEntry()
{
    const int row = m_box->currentIndex();
    // The box has no current entry, so nothing is highlighted.
    if (row < 0) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex entry = model()->index(row, m_box->modelColumn(), m_box->rootModelIndex());
    setCurrentIndex(entry);
    scrollTo(entry);
}

bool SuggestionList::eventFilter(QObject *watched, QEvent *event)
{
    // While hidden, the hooks stay installed but pass every event through.
    if (!isVisible())
        return QListView::eventFilter(watched, event);
    const bool inBox = watched == m_box || watched == m_box->lineEdit();
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (inBox && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Escape closes the list before anything else the window does with it.
            event->accept();
            // The list is hidden only on the press. Hiding on the override would make the
            // following KeyPress pass the early return above and reach the box.
            if (event->type() == QEvent::KeyPress)
                hide();
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (inBox)
            hide();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // With the application filter, presses on any object arrive here; objects that are not
        // widgets give null and are ignored.
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool mine = widget == this || isAncestorOf(widget) || widget == m_box || m_box->isAncestorOf(widget);
        if (widget && !mine)
            hide();
        break;
    }
    // The list is a window of its own and would otherwise be left behind where the box was.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        if (watched == m_window || watched == m_box)
            hide();
        break;
    default:
        break;
    }
    return QListView::eventFilter(watched, event);
}

void SuggestionList::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QListView::hideEvent(event);
}

void SuggestionList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex entry = indexAt(event->position().toPoint());
    // Other buttons and clicks on empty space keep the list's default handling.
    if (event->button() != Qt::LeftButton || !entry.isValid()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // The box takes the row only after the list is hidden, and chosen comes last, when the box
    // already shows the entry.
    hide();
    m_box->setCurrentIndex(entry.row());
    emit chosen();
}

} // namespace commandbars

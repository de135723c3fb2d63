/*
 * A list widget for the player window. It accepts only drops that carry local files and passes
 * their paths on through FilesDropped. It reports double-clicks and the Delete key as signals for
 * its window to act on.
 */
#include "launcher/music/PlayerList.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace launcher {

namespace {

bool offersFiles(const QMimeData *data)
{
    // A drop with at least one local file is accepted; dropEvent then passes on only the local
    // ones.
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

} // namespace

PlayerList::PlayerList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    // Drop events arrive at the viewport, so it must accept drops as well as the widget.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

int PlayerList::ListIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    // With single selection, the first selected item is the only one.
    return selected.isEmpty() ? -1 : row(selected.first());
}

void PlayerList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void PlayerList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete is consumed here and not passed to the base class.
        emit KeyDown(46);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PlayerList::dragEnterEvent(QDragEnterEvent *event)
{
    if (offersFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PlayerList::dragMoveEvent(QDragMoveEvent *event)
{
    if (offersFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PlayerList::dropEvent(QDropEvent *event)
{
    if (!offersFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    emit FilesDropped(paths);
}

} // namespace launcher

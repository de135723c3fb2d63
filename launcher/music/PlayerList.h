#pragma once

#include <QListWidget>
#include <QStringList>

namespace launcher {

// The player window's list: tells its window of double-clicks (also where no entry is), of the Delete
// key and of files dropped on it, and takes only drops that offer files.
class PlayerList final : public QListWidget
{
    Q_OBJECT

public:
    explicit PlayerList(QWidget *parent = nullptr);

    // The index of the selected entry, -1 when none is selected.
    int ListIndex() const;

signals:
    void DblClick();
    void KeyDown(int keyCode);
    // The local paths of the dropped files, in the order given.
    void FilesDropped(const QStringList &paths);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace launcher

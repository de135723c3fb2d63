#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QMdiSubWindow;

namespace browser {

class FindBar;
class frmBrowser;

// The keys a player of desktop browsers expects in the frame, wherever the keyboard is in it (the
// page, the toolbar's boxes): tabs (close, next, previous), the address box, reload and stop,
// Back and Forward as the toolbar's buttons allow them, the tab's zoom, and the find bar. Down and Up
// in the address box step into the suggestions for what is typed in it now.
class FrameKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameKeys)

public:
    FrameKeys(frmBrowser *frame, FindBar *findBar);

    // A tab's system menu closes it with Ctrl+W as well; two shortcuts for one key cancel each
    // other out, so the frame's keys leave the menu.
    void TakeKeysFrom(QMdiSubWindow *tab) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bind(const QKeySequence &keys, std::function<void()> action);
    void closeTab();
    void stepTab(int direction);
    void focusAddressBox();
    void history(int buttonId);

    frmBrowser *m_frame = nullptr;
    FindBar *m_findBar = nullptr;
    QList<QKeySequence> m_keys;
};

} // namespace browser

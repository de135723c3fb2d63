#include "browser/shell/FrameKeys.h"

#include "browser/pages/frmTarvelBrowser.h"
#include "browser/shell/FindBar.h"
#include "browser/shell/StandardToolbar.h"
#include "browser/shell/frmBrowser.h"

#include "common/basic/RuntimeError.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/commandbars/TabWorkspace.h"
#include "common/webbrowser/WebBrowser.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>

namespace browser {

FrameKeys::FrameKeys(frmBrowser *frame, FindBar *findBar) : QObject(frame), m_frame(frame), m_findBar(findBar)
{
    const auto onPage = [this](void (*action)(frmTarvelBrowser *)) {
        return [this, action] {
            if (frmTarvelBrowser *page = m_frame->ActivePage())
                action(page);
        };
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { closeTab(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { stepTab(1); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { stepTab(-1); });
    // Shift+Tab reaches the program as Backtab.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { stepTab(-1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { focusAddressBox(); });
    bind(QKeySequence(Qt::Key_F6), [this] { focusAddressBox(); });
    bind(QKeySequence(Qt::Key_F5), onPage([](frmTarvelBrowser *page) { page->Reload(); }));
    bind(QKeySequence(Qt::CTRL | Qt::Key_R), onPage([](frmTarvelBrowser *page) { page->Reload(); }));
    bind(QKeySequence(Qt::Key_Escape), onPage([](frmTarvelBrowser *page) { page->wbrTarvel->Stop(); }));
    bind(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { history(ControlId::Back); });
    bind(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { history(ControlId::Forward); });
    // Plus is a shifted key on most keyboards: Ctrl with the key under it zooms in as well.
    for (const int key : {Qt::Key_Plus, Qt::Key_Equal})
        bind(QKeySequence(Qt::CTRL | key), onPage([](frmTarvelBrowser *page) { page->StepZoom(1); }));
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), onPage([](frmTarvelBrowser *page) { page->StepZoom(-1); }));
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), onPage([](frmTarvelBrowser *page) { page->StepZoom(0); }));
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_findBar->Open(); });
    // The box and the line it edits: the keys reach whichever has the keyboard.
    if (commandbars::CommandBarControl *box = m_frame->AddressBox()) {
        if (QWidget *widget = box->widget()) {
            widget->installEventFilter(this);
            for (QLineEdit *edit : widget->findChildren<QLineEdit *>())
                edit->installEventFilter(this);
        }
    }
}

bool FrameKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The suggestions are refilled after a pause in the typing; a player who types and steps down at
    // once steps into those of what was typed, not into the list of the text before.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up)
            m_frame->SuggestNow();
    }
    return QObject::eventFilter(watched, event);
}

void FrameKeys::bind(const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, m_frame);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
    m_keys.append(keys);
}

void FrameKeys::TakeKeysFrom(QMdiSubWindow *tab) const
{
    QMenu *menu = tab ? tab->systemMenu() : nullptr;
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        QList<QKeySequence> kept = action->shortcuts();
        kept.removeIf([this](const QKeySequence &keys) { return m_keys.contains(keys); });
        if (kept.size() != action->shortcuts().size())
            action->setShortcuts(kept);
    }
}

void FrameKeys::closeTab()
{
    // As the tab's close button does.
    if (m_frame->ActivePage() && m_frame->Workspace)
        m_frame->Workspace->closeActiveSubWindow();
}

void FrameKeys::stepTab(int direction)
{
    QTabBar *tabs = m_frame->Workspace ? m_frame->Workspace->tabBar() : nullptr;
    if (!tabs || tabs->count() == 0)
        return;
    // The next shown tab that way, round from the end to the start; hidden tabs are passed over.
    const int count = tabs->count();
    for (int step = 1, index = tabs->currentIndex(); step < count; ++step) {
        index = ((index + direction) % count + count) % count;
        if (tabs->isTabVisible(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

void FrameKeys::focusAddressBox()
{
    commandbars::CommandBarControl *box = m_frame->AddressBox();
    QWidget *widget = box ? box->widget() : nullptr;
    if (!widget)
        return;
    widget->setFocus(Qt::ShortcutFocusReason);
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (!edit)
        edit = widget->findChild<QLineEdit *>();
    if (edit)
        edit->selectAll();
}

void FrameKeys::history(int buttonId)
{
    // The toolbar's button says whether the step may be taken (never on the game site's pages).
    commandbars::CommandBarControl *button = m_frame->CommandBars->FindControl(commandbars::xtpControlButton, buttonId);
    frmTarvelBrowser *page = m_frame->ActivePage();
    if (!button || !button->Enabled() || !page)
        return;
    try {
        buttonId == ControlId::Back ? page->wbrTarvel->GoBack() : page->wbrTarvel->GoForward();
    } catch (const basic::RuntimeError &) {
    }
}

} // namespace browser

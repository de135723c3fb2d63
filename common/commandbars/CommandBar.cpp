/*
 * Holds one bar's controls in the order they were added and speaks for the widget that shows them:
 * visibility is read from and set on that widget, and lookups walk the controls and, depth first,
 * each popup's own bar.
 */
#include "common/commandbars/CommandBar.h"

#include "common/commandbars/CommandBarControl.h"

#include <QWidget>

namespace commandbars {

CommandBar::CommandBar(CommandBars *root, Kind kind, const QString &title, QWidget *face, QObject *parent)
    : QObject(parent), m_root(root), m_kind(kind), m_title(title), m_face(face)
{
}

CommandBar::~CommandBar() = default;

bool CommandBar::Visible() const
{
    // The face is held weakly, so once that widget is destroyed the bar reads as hidden and
    // SetVisible does nothing.
    if (!m_face)
        return false;
    // A bar keeps its own visibility while its window is hidden; a popup's list is visible only while
    // it is open.
    return m_kind == Kind::Popup ? m_face->isVisible() : !m_face->isHidden();
}

void CommandBar::SetVisible(bool visible)
{
    if (m_face)
        m_face->setVisible(visible);
}

CommandBarControl *CommandBar::Add(XTPControlType type, int id, const QString &caption)
{
    auto *control = new CommandBarControl(this, type, id, caption);
    m_controls.append(control);
    return control;
}

CommandBarControl *CommandBar::FindControl(XTPControlType type, int id) const
{
    for (CommandBarControl *control : m_controls) {
        if (control->Id() == id && (type == xtpControlAny || control->Type() == type))
            return control;
        if (const CommandBar *popup = control->PopupBar()) {
            if (CommandBarControl *found = popup->FindControl(type, id))
                return found;
        }
    }
    return nullptr;
}

} // namespace commandbars

/*
 * Builds and drives the toolkit presentation of one control. By type, the constructor makes a
 * plain action, a menu with its own popup bar, or a widget wrapped in a widget action, then adds a
 * hidden separator and that action to the parent bar's face. Setters keep the state in fields and
 * push it to the action or widget, while the text and list getters read the live box. Clicks,
 * Enter and box choices reach the root as Execute.
 */
#include "common/commandbars/CommandBarControl.h"

#include "common/commandbars/BorrowedWidgetHost.h"
#include "common/commandbars/ComboBox.h"
#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBars.h"
#include "common/commandbars/EditBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace commandbars {
namespace {

// "&New" is shown as "New" where no mnemonic can be drawn (tips).
QString withoutMnemonic(QString caption)
{
    // A doubled ampersand stands for a literal one, so it is parked as a control character while
    // single ampersands are removed; for example "Save && &Quit" comes out as "Save & Quit".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Style sheet selectors do not see a changed dynamic property until the style is applied again,
// which this unpolish and polish pair does.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

CommandBarControl::CommandBarControl(commandbars::CommandBar *parentBar, XTPControlType type, int id,
                                     const QString &caption)
    : QObject(parentBar), m_parentBar(parentBar), m_type(type), m_id(id), m_caption(caption)
{
    createPresentation();
}

CommandBarControl::~CommandBarControl() = default;

CommandBars *CommandBarControl::Root() const
{
    return m_parentBar->Root();
}

void CommandBarControl::createPresentation()
{
    QWidget *widget = nullptr;
    switch (m_type) {
    case xtpControlPopup: {
        // The menu is a child of the bar's face and shows through its menuAction. The popup bar, a
        // child of this control, lists the popup's controls, and the root raises their Update just
        // before the menu opens.
        auto *menu = new QMenu(m_parentBar->face());
        menu->setTitle(m_caption);
        m_popupBar = new commandbars::CommandBar(Root(), commandbars::CommandBar::Kind::Popup, m_caption, menu, this);
        m_action = menu->menuAction();
        connect(menu, &QMenu::aboutToShow, this, [this] { Root()->raiseUpdates(m_popupBar); });
        break;
    }
    case xtpControlComboBox: {
        // Box widgets start without a parent; the QWidgetAction made below takes them as its
        // default widget and owns them.
        m_combo = new ComboBox;
        connect(m_combo, &ComboBox::confirmed, this, [this] { raiseExecute(); });
        widget = m_combo;
        break;
    }
    case xtpControlEdit:
        m_edit = new EditBox;
        connect(m_edit, &QLineEdit::returnPressed, this, [this] { raiseExecute(); });
        widget = m_edit;
        break;
    case xtpControlLabel:
        widget = new QLabel(withoutMnemonic(m_caption));
        break;
    case xtpControlCustom:
        m_host = new BorrowedWidgetHost;
        widget = m_host;
        break;
    case xtpControlButton:
    case xtpControlAny:
    default:
        m_action = new QAction(m_caption, this);
        // On a checkable action the click has already toggled the check, so applyChecked puts back
        // the stored state before Execute is raised.
        connect(m_action, &QAction::triggered, this, [this] {
            applyChecked(); // a click shows what the program says, not a toggle of its own
            raiseExecute();
        });
        break;
    }
    if (widget) {
        widget->setObjectName(QStringLiteral("control%1").arg(m_id));
        // A box is named by its caption, as a label beside it would name it, for screen readers.
        widget->setAccessibleName(withoutMnemonic(m_caption));
        if (m_combo)
            m_combo->setAccessibleName(withoutMnemonic(m_caption));
        auto *action = new QWidgetAction(this);
        action->setDefaultWidget(widget);
        action->setText(m_caption);
        m_widget = widget;
        m_action = action;
    }
    // Each control has its own separator, hidden until SetBeginGroup. It is added just before the
    // control's action, so it always sits in front of it.
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_separator->setVisible(false);
    addToFace(m_separator);
    addToFace(m_action);
    // This must follow addToFace, because the tool bar makes the button only when the action is
    // added. InstantPopup lets a plain click open the menu.
    if (m_type == xtpControlPopup) {
        if (auto *toolBar = qobject_cast<QToolBar *>(m_parentBar->face())) {
            if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(m_action)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
    }
    SetToolTipText(withoutMnemonic(m_caption));
    refreshIcon();
}

void CommandBarControl::addToFace(QAction *action)
{
    if (QWidget *face = m_parentBar->face())
        face->addAction(action);
}

void CommandBarControl::raiseExecute()
{
    Root()->raiseExecute(this);
}

void CommandBarControl::SetCaption(const QString &caption)
{
    m_caption = caption;
    m_action->setText(caption);
    if (auto *label = qobject_cast<QLabel *>(m_widget.data()))
        label->setText(withoutMnemonic(caption));
    if (m_popupBar)
        static_cast<QMenu *>(m_popupBar->face())->setTitle(caption);
}

QString CommandBarControl::ToolTipText() const
{
    return m_toolTip;
}

void CommandBarControl::SetToolTipText(const QString &text)
{
    m_toolTip = text;
    m_action->setToolTip(text);
    if (m_widget)
        m_widget->setToolTip(text);
}

void CommandBarControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_action->setEnabled(enabled);
}

void CommandBarControl::SetChecked(bool checked)
{
    m_checked = checked;
    applyChecked();
}

void CommandBarControl::applyChecked()
{
    // Boxes show the check as a dynamic property and are repolished only when it changes. An
    // action turns checkable on the first true and stays so; false then unchecks it but leaves it
    // checkable.
    if (m_widget) {
        // Combo and edit boxes show it through the theme sheet ([checked="true"]).
        if (m_widget->property("checked").toBool() != m_checked) {
            m_widget->setProperty("checked", m_checked);
            repolish(m_widget);
        }
        return;
    }
    if (m_checked)
        m_action->setCheckable(true);
    m_action->setChecked(m_checked);
}

void CommandBarControl::SetBeginGroup(bool beginGroup)
{
    m_beginGroup = beginGroup;
    m_separator->setVisible(beginGroup && m_action->isVisible());
}

void CommandBarControl::SetWidth(int width)
{
    m_width = width;
    applyWidth();
}

void CommandBarControl::applyWidth()
{
    if (!m_widget)
        return;
    // A positive width fixes the widget; 0 or less clears both bounds, so the widget takes its
    // natural width again.
    if (m_width > 0)
        m_widget->setFixedWidth(m_width);
    else
        m_widget->setMinimumWidth(0), m_widget->setMaximumWidth(QWIDGETSIZE_MAX);
}

bool CommandBarControl::Visible() const
{
    return m_action->isVisible() && m_parentBar->Visible();
}

void CommandBarControl::SetVisible(bool visible)
{
    m_action->setVisible(visible);
    m_separator->setVisible(visible && m_beginGroup);
}

QString CommandBarControl::Text() const
{
    if (m_combo)
        return m_combo->currentText();
    if (m_edit)
        return m_edit->text();
    return m_caption;
}

void CommandBarControl::SetText(const QString &text)
{
    // The text a box already shows stays as it is, and so do its caret and selection.
    if ((m_combo || m_edit) && Text() == text)
        return;
    if (m_combo) {
        // An editable box simply takes the text. A non-editable one can only select the entry with
        // that text, and it keeps its current entry when none matches.
        if (m_combo->isEditable())
            m_combo->setEditText(text);
        else
            m_combo->setCurrentText(text);
    } else if (m_edit) {
        m_edit->setText(text);
    } else {
        SetCaption(text);
    }
}

void CommandBarControl::SetDropDownListStyle(bool on)
{
    m_dropDownListStyle = on;
    if (m_combo)
        m_combo->setTextEditable(on);
}

void CommandBarControl::AddItem(const QString &text)
{
    if (m_combo)
        m_combo->addListItem(text);
}

void CommandBarControl::ResetContent()
{
    if (m_combo)
        m_combo->clearList();
}

int CommandBarControl::ListCount() const
{
    return m_combo ? m_combo->count() : 0;
}

QString CommandBarControl::List(int index) const
{
    return m_combo ? m_combo->itemText(index) : QString();
}

int CommandBarControl::ListIndex() const
{
    // An editable box can show a typed text while an entry stays current, so the index counts only
    // when the text equals that entry's; for example entry 2 "abc" under the text "abd" gives -1.
    if (!m_combo || m_combo->currentIndex() < 0 || m_combo->currentText() != m_combo->itemText(m_combo->currentIndex()))
        return -1;
    return m_combo->currentIndex();
}

void CommandBarControl::DropDownList()
{
    if (m_combo)
        m_combo->dropSuggestions();
}

void CommandBarControl::SetHandle(QWidget *window)
{
    if (m_host)
        m_host->borrow(window);
}

QWidget *CommandBarControl::Handle() const
{
    return m_host ? m_host->borrowed() : nullptr;
}

void CommandBarControl::refreshIcon()
{
    // Only buttons and popups carry images. An id with no loaded image gets a null icon, which
    // turns its tool bar button to text only.
    if (m_type != xtpControlButton && m_type != xtpControlPopup)
        return;
    const QIcon icon = Root()->Icon(m_id);
    m_action->setIcon(icon);
    // Buttons with an image show the image (the caption is the tip); the others their caption.
    if (auto *toolBar = qobject_cast<QToolBar *>(m_parentBar->face())) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(m_action)))
            button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
}

} // namespace commandbars

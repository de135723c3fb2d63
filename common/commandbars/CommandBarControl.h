#pragma once

#include "common/commandbars/CommandBarsTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;

namespace commandbars {

class CommandBar;
class CommandBars;
class BorrowedWidgetHost;
class ComboBox;

// One control of a bar: a button, a popup with its own bar, a combo box, an edit box, a label or a
// custom control that shows a window of someone else. Its state (enabled, checked, text) is the
// program's to set; a click never changes it by itself.
class CommandBarControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandBarControl)

public:
    CommandBarControl(CommandBar *parentBar, XTPControlType type, int id, const QString &caption);
    ~CommandBarControl() override;

    XTPControlType Type() const { return m_type; }
    int Id() const { return m_id; }
    CommandBar *Parent() const { return m_parentBar; }
    CommandBars *Root() const;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString ToolTipText() const;
    void SetToolTipText(const QString &text);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // Draws a separator before the control.
    bool BeginGroup() const { return m_beginGroup; }
    void SetBeginGroup(bool beginGroup);
    // Width in pixels of a combo, edit or custom control; 0 is the natural width.
    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const;
    void SetVisible(bool visible);

    // The text of a combo or edit box. Setting the text it already has leaves its caret and
    // selection where the user put them.
    QString Text() const;
    void SetText(const QString &text);
    // Combo box: an editable text with the drop-down list.
    bool DropDownListStyle() const { return m_dropDownListStyle; }
    void SetDropDownListStyle(bool on);
    void AddItem(const QString &text);
    // Empties the list; an editable box keeps its text, caret and selection.
    void ResetContent();
    int ListCount() const;
    QString List(int index) const;
    // The list's entry the box shows, -1 for none (a typed text).
    int ListIndex() const;
    // Combo box: drops its list under the box while the user types in it, as suggestions: the
    // keyboard stays in the text, Down and Up step through the entries, Enter or a click takes one.
    void DropDownList();

    // Custom control: shows the given window inside the bar. The window is only borrowed: when the
    // bar goes away it returns to its former parent.
    void SetHandle(QWidget *window);
    QWidget *Handle() const;

    // Popup: the bar of its own controls.
    commandbars::CommandBar *PopupBar() const { return m_popupBar; }

    // The action that stands for the control in its bar's widget.
    QAction *action() const { return m_action; }
    // The widget that shows a combo, edit, label or custom control.
    QWidget *widget() const { return m_widget; }

    // Called by the bars when the image list changes.
    void refreshIcon();

private:
    void createPresentation();
    void addToFace(QAction *action);
    void raiseExecute();
    void applyWidth();
    void applyChecked();
    void placeSeparator();

    commandbars::CommandBar *m_parentBar = nullptr;
    XTPControlType m_type = xtpControlButton;
    int m_id = 0;
    QString m_caption;
    QString m_toolTip;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_beginGroup = false;
    bool m_dropDownListStyle = false;
    int m_width = 0;

    QAction *m_action = nullptr;
    QAction *m_separator = nullptr;
    QPointer<QWidget> m_widget;
    ComboBox *m_combo = nullptr;
    QLineEdit *m_edit = nullptr;
    BorrowedWidgetHost *m_host = nullptr;
    commandbars::CommandBar *m_popupBar = nullptr;
};

} // namespace commandbars

#pragma once

#include "common/commandbars/CommandBarsTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace commandbars {

class CommandBars;
class CommandBarControl;

// A bar of controls: the built-in menu bar, a toolbar, or the list of a popup control. The bar
// lives in a widget of the toolkit (a menu bar, a tool bar or a menu) that shows its controls.
class CommandBar final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandBar)

public:
    enum class Kind { MenuBar, ToolBar, Popup };

    // The bar takes the widget as its face; the widget is owned by whoever shows it.
    CommandBar(CommandBars *root, Kind kind, const QString &title, QWidget *face, QObject *parent);
    ~CommandBar() override;

    Kind kind() const { return m_kind; }
    QString Title() const { return m_title; }
    CommandBars *Root() const { return m_root; }
    QWidget *face() const { return m_face; }

    bool Visible() const;
    void SetVisible(bool visible);

    // Appends a control at the end of the bar.
    CommandBarControl *Add(XTPControlType type, int id, const QString &caption);
    const QList<CommandBarControl *> &Controls() const { return m_controls; }
    int Count() const { return int(m_controls.size()); }

    // The first control of that kind (xtpControlAny: any kind) and id on this bar or in its popups.
    CommandBarControl *FindControl(XTPControlType type, int id) const;

private:
    CommandBars *m_root = nullptr;
    Kind m_kind = Kind::ToolBar;
    QString m_title;
    QPointer<QWidget> m_face;
    QList<CommandBarControl *> m_controls;
};

} // namespace commandbars

#pragma once

#include "common/commandbars/CommandBarsTypes.h"
#include "common/commandbars/TabWorkspace.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

class QPixmap;
class QShortcut;
class QTimer;

namespace commandbars {

class CommandBar;
class CommandBarControl;

// The command bars of one main window: the built-in menu bar (first), the added tool bars, their
// controls, key bindings, the toolbar images, the tab workspace and the theme. It raises Execute
// when a control is used and, every 100 ms while the window is shown, Update for each shown control.
class CommandBars final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandBars)

public:
    explicit CommandBars(QMainWindow *window);
    ~CommandBars() override;

    QMainWindow *window() const { return m_window; }

    // The built-in menu bar.
    CommandBar *ActiveMenuBar() const { return m_bars.first(); }
    // Adds a tool bar; it becomes the last of the bars.
    CommandBar *Add(const QString &name, XTPBarPosition position);
    int Count() const { return int(m_bars.size()); }
    // Bars are numbered from 1; the menu bar is the first.
    CommandBar *Item(int index) const;

    // The first control of that kind (xtpControlAny: any kind) and id, in every bar.
    CommandBarControl *FindControl(XTPControlType type, int id) const;

    // The key (flags FCONTROL, FSHIFT, FALT and a virtual key code such as 'N') raises Execute for
    // the command's control.
    void AddKeyBinding(int flags, int key, int command);

    // Cuts the strip into 16 x 16 images: image n goes to the n-th id (0: none). Pixels of the mask
    // colour are transparent.
    void LoadImages(const QPixmap &strip, const QList<int> &ids, const QColor &maskColour);
    QIcon Icon(int id) const { return m_icons.value(id); }

    // Shows the page windows as tabs (the workspace is the window's central area).
    TabWorkspace *ShowTabWorkspace(bool show);
    TabWorkspace *Workspace() const { return m_workspace; }

    // Theme: the look of every bar and of the window frame.
    int VisualTheme() const { return m_visualTheme; }
    void SetVisualTheme(int theme);
    bool Office2007Frame() const { return m_office2007Frame; }
    void EnableOffice2007Frame(bool enable);
    // The program-wide theme resource (a style sheet file) that every command bar of the program
    // takes its look from; empty: the built-in look. Takes effect at RefreshMetrics.
    static void SetGlobalResourceFile(const QString &path);
    static QString GlobalResourceFile();
    // Reads the resource file again and redraws every command bar of the program.
    void RefreshMetrics();
    // Lays out and redraws these bars with the theme in effect.
    void RecalcLayout();
    // The style sheet these bars show now (empty: the toolkit's own look).
    QString StyleSheetInEffect() const;

    // A bar option: 32 x 32 pixel images on the tool bars instead of 16 x 16.
    bool LargeIcons() const { return m_largeIcons; }
    void SetLargeIcons(bool large);

    // Called by controls and popups.
    void raiseExecute(CommandBarControl *control);
    void raiseUpdates(CommandBar *bar);

signals:
    void Execute(commandbars::CommandBarControl *control);
    void Update(commandbars::CommandBarControl *control);

private:
    void updateShownControls();
    CommandBarControl *commandControl(int command);
    void applyLook();

    QPointer<QMainWindow> m_window;
    QList<CommandBar *> m_bars;
    QHash<int, QIcon> m_icons;
    QHash<int, CommandBarControl *> m_commandControls;
    QPointer<TabWorkspace> m_workspace;
    QTimer *m_updateTimer = nullptr;
    int m_visualTheme = xtpThemeOffice2007;
    bool m_office2007Frame = false;
    bool m_largeIcons = false;
};

} // namespace commandbars

/*
 * Ties the bars of one main window to the program. The constructor wraps the window's menu bar as
 * the first bar and starts a 100 ms timer that raises Update for controls on shown bars and in
 * open popups; controls and key bindings raise Execute. A program-wide record lists every instance
 * and holds the theme sheet, so RefreshMetrics reads the file once and restyles every window.
 */
#include "common/commandbars/CommandBars.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/TabWorkspace.h"

#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace commandbars {
namespace {

constexpr int UpdateIntervalMs = 100;
constexpr qint64 LargestSheet = 1024 * 1024;

struct ProgramWideTheme
{
    QString resourceFile;
    QString sheet; // the resource file's text as last read; empty: the built-in look
    QList<CommandBars *> instances;
};

ProgramWideTheme &programWide()
{
    static ProgramWideTheme theme;
    return theme;
}

// A theme file that is missing, cannot be opened or is larger than LargestSheet reads as empty,
// and an empty sheet falls back to the built-in look.
QString readSheet(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestSheet)
        return {};
    return QString::fromUtf8(file.readAll());
}

const QString &builtInSheet()
{
    // The sheet is read once from the program's resources and cached for the rest of the run. If
    // it cannot be opened it stays empty, and the toolkit's own look shows.
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/commandbars/Office2007Blue.qss"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return sheet;
}

Qt::ToolBarArea areaFor(XTPBarPosition position)
{
    switch (position) {
    case xtpBarBottom:
        return Qt::BottomToolBarArea;
    case xtpBarLeft:
        return Qt::LeftToolBarArea;
    case xtpBarRight:
        return Qt::RightToolBarArea;
    case xtpBarTop:
    default:
        return Qt::TopToolBarArea;
    }
}

QKeySequence sequenceFor(int flags, int key)
{
    // The flag bits become Qt modifiers added to the key code; for example FCONTROL with 'N' gives
    // Ctrl+N.
    int modifiers = 0;
    if (flags & FCONTROL)
        modifiers |= Qt::CTRL;
    if (flags & FSHIFT)
        modifiers |= Qt::SHIFT;
    if (flags & FALT)
        modifiers |= Qt::ALT;
    // Virtual key codes of letters and digits are their upper-case characters, as Qt's keys are.
    return QKeySequence(modifiers | key);
}

} // namespace

CommandBars::CommandBars(QMainWindow *window) : QObject(window), m_window(window)
{
    QMenuBar *menuBar = window->menuBar();
    m_bars.append(new CommandBar(this, CommandBar::Kind::MenuBar, QStringLiteral("Menu Bar"), menuBar, this));
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(UpdateIntervalMs);
    connect(m_updateTimer, &QTimer::timeout, this, &CommandBars::updateShownControls);
    m_updateTimer->start();
    programWide().instances.append(this);
}

CommandBars::~CommandBars()
{
    programWide().instances.removeOne(this);
}

CommandBar *CommandBars::Add(const QString &name, XTPBarPosition position)
{
    auto *toolBar = new QToolBar(name, m_window);
    toolBar->setObjectName(name);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // A new tool bar takes the current icon size, which is twice ImageSize when large icons are
    // on.
    toolBar->setIconSize(m_largeIcons ? QSize(2 * ImageSize, 2 * ImageSize) : QSize(ImageSize, ImageSize));
    m_window->addToolBar(areaFor(position), toolBar);
    // Shown now: added to a window already on screen, Qt would show it only later from the event loop,
    // and a command run before that would find the bar hidden.
    toolBar->show();
    auto *bar = new CommandBar(this, CommandBar::Kind::ToolBar, name, toolBar, this);
    m_bars.append(bar);
    return bar;
}

CommandBar *CommandBars::Item(int index) const
{
    // Item(1) is the menu bar and Item(Count()) is the last tool bar; 0, negative numbers and
    // numbers past Count give null.
    return index >= 1 && index <= m_bars.size() ? m_bars.at(index - 1) : nullptr;
}

CommandBarControl *CommandBars::FindControl(XTPControlType type, int id) const
{
    for (const CommandBar *bar : m_bars) {
        if (CommandBarControl *control = bar->FindControl(type, id))
            return control;
    }
    return nullptr;
}

void CommandBars::AddKeyBinding(int flags, int key, int command)
{
    auto *shortcut = new QShortcut(sequenceFor(flags, key), m_window);
    shortcut->setContext(Qt::WindowShortcut);
    // The command is looked up when the key is pressed, so a control added after the binding still
    // gets it.
    connect(shortcut, &QShortcut::activated, this, [this, command] {
        if (CommandBarControl *control = commandControl(command))
            raiseExecute(control);
    });
}

CommandBarControl *CommandBars::commandControl(int command)
{
    if (CommandBarControl *control = FindControl(xtpControlAny, command))
        return control;
    // A command with no control of its own: a hidden button of the menu bar stands for it.
    CommandBarControl *&standIn = m_commandControls[command];
    if (!standIn) {
        standIn = ActiveMenuBar()->Add(xtpControlButton, command, QString());
        standIn->SetVisible(false);
    }
    return standIn;
}

void CommandBars::LoadImages(const QPixmap &strip, const QList<int> &ids, const QColor &maskColour)
{
    for (int n = 0; n < ids.size(); ++n) {
        // Image n is the n-th square from the strip's left. A zero id, or a square past the right
        // edge, is skipped: with 16-pixel images a strip 40 pixels wide serves only the first two
        // ids, since (2 + 1) * 16 = 48 > 40.
        if (ids[n] == 0 || (n + 1) * ImageSize > strip.width())
            continue;
        QPixmap image = strip.copy(n * ImageSize, 0, ImageSize, ImageSize);
        image.setMask(image.createMaskFromColor(maskColour, Qt::MaskInColor));
        m_icons.insert(ids[n], QIcon(image));
    }
    for (CommandBar *bar : std::as_const(m_bars)) {
        for (CommandBarControl *control : bar->Controls()) {
            control->refreshIcon();
            if (CommandBar *popup = control->PopupBar()) {
                for (CommandBarControl *item : popup->Controls())
                    item->refreshIcon();
            }
        }
    }
}

TabWorkspace *CommandBars::ShowTabWorkspace(bool show)
{
    // The workspace is made on the first show and becomes the window's central widget. Hiding only
    // hides it, and the pointer stays null until the first show.
    if (show && !m_workspace) {
        m_workspace = new TabWorkspace(m_window);
        m_window->setCentralWidget(m_workspace);
    }
    if (m_workspace)
        m_workspace->setVisible(show);
    return m_workspace;
}

void CommandBars::SetVisualTheme(int theme)
{
    m_visualTheme = theme;
}

void CommandBars::EnableOffice2007Frame(bool enable)
{
    m_office2007Frame = enable;
}

void CommandBars::SetGlobalResourceFile(const QString &path)
{
    programWide().resourceFile = path;
}

QString CommandBars::GlobalResourceFile()
{
    return programWide().resourceFile;
}

void CommandBars::RefreshMetrics()
{
    ProgramWideTheme &theme = programWide();
    theme.sheet = readSheet(theme.resourceFile);
    for (CommandBars *bars : std::as_const(theme.instances))
        bars->applyLook();
}

void CommandBars::RecalcLayout()
{
    applyLook();
    if (m_window)
        m_window->updateGeometry();
}

QString CommandBars::StyleSheetInEffect() const
{
    // Only the Office 2007 theme has a sheet, and an empty program-wide sheet falls back to the
    // built-in one.
    if (m_visualTheme != xtpThemeOffice2007)
        return {};
    const QString &sheet = programWide().sheet;
    return sheet.isEmpty() ? builtInSheet() : sheet;
}

void CommandBars::applyLook()
{
    if (!m_window)
        return;
    const QString sheet = StyleSheetInEffect();
    // The sheet draws the themed frame around the client area only when it is switched on.
    if (m_window->property("office2007Frame").toBool() != m_office2007Frame) {
        m_window->setProperty("office2007Frame", m_office2007Frame);
        m_window->style()->unpolish(m_window);
        m_window->style()->polish(m_window);
    }
    if (m_window->styleSheet() != sheet)
        m_window->setStyleSheet(sheet);
}

void CommandBars::SetLargeIcons(bool large)
{
    m_largeIcons = large;
    const int size = large ? 2 * ImageSize : ImageSize;
    for (CommandBar *bar : std::as_const(m_bars)) {
        if (auto *toolBar = qobject_cast<QToolBar *>(bar->face()))
            toolBar->setIconSize(QSize(size, size));
    }
}

void CommandBars::raiseExecute(CommandBarControl *control)
{
    emit Execute(control);
}

void CommandBars::raiseUpdates(CommandBar *bar)
{
    // A handler may close the window and with it these bars.
    const QPointer<CommandBars> alive(this);
    const QList<CommandBarControl *> controls = bar->Controls();
    for (CommandBarControl *control : controls) {
        if (!alive)
            return;
        // Hidden controls on a menu bar or tool bar get no Update, but every control of a popup
        // does, because a popup's controls are asked before the menu shows them.
        if (control->Visible() || bar->kind() == CommandBar::Kind::Popup)
            emit Update(control);
    }
}

void CommandBars::updateShownControls()
{
    // Nothing happens while the window is hidden. Bars whose face is hidden are skipped, and a
    // popup's bar is updated here only while its menu is open; closed menus get their Update from
    // aboutToShow.
    if (!m_window || !m_window->isVisible())
        return;
    const QPointer<CommandBars> alive(this);
    const QList<CommandBar *> bars = m_bars;
    for (CommandBar *bar : bars) {
        if (!alive)
            return;
        if (!bar->face() || !bar->face()->isVisible())
            continue;
        raiseUpdates(bar);
        for (CommandBarControl *control : bar->Controls()) {
            CommandBar *popup = control->PopupBar();
            if (alive && popup && popup->Visible())
                raiseUpdates(popup);
        }
    }
}

} // namespace commandbars

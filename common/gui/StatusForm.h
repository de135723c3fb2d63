#pragma once

#include "common/gui/BasTray.h"
#include "common/gui/Form.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/WindowTypes.h"

#include <QString>

class QListWidget;

namespace gui {

// A program's hidden status window: a form that is never shown, published under its title so the
// other program finds it, the owner of the tray icon, and the receiver of the icon's mouse messages.
// Both programs' frmStatus derive from it and say what the tray's mouse actions do. Being the
// program's first window, it also has the settings store tell its problems through the program's
// box routine.
class StatusForm : public gui::Form
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusForm)

public:
    // tray: how the icon is drawn and how its boxes are shown; its owner is this window.
    StatusForm(const QString &formName, const QString &title, BasTray::TrayHost tray);
    ~StatusForm() override;

    // The program's status window while it is loaded, or none.
    static StatusForm *Loaded();

    platform::StatusWindow *statusWindow() const { return m_statusWindow; }

    // The message lists of the status windows record what arrives; nothing reads them, so only the
    // latest lines are kept: at most MaxMessageLines lines of MaxMessageCharacters in all.
    static constexpr int MaxMessageLines = 500;
    static constexpr qsizetype MaxMessageCharacters = 1024 * 1024;
    // Appends the line and drops the oldest lines beyond those bounds (the new line always stays).
    static void AddMessageLine(QListWidget *list, const QString &line);

    // True when other programs can reach this window at its endpoint. Otherwise says so in a box
    // through the program's box routine (which path, what is wrong) and gives false: the program's
    // load then ends the program rather than run where nobody can command it.
    bool EndpointListens() const;

    // Adds the tray icon once; a refused add still counts as shown (the refusal is reported).
    void AddIcon();
    void DeleteIcon();
    bool IconShown() const { return m_iconShown; }
    // True once the desktop refused the icon (no notification area): the tray's menu cannot be
    // reached there, so the program's windows offer it instead.
    bool TrayRefused() const { return m_trayRefused; }

    // The owner's mouse-move handler: x carries the mouse message that happened over the tray icon.
    // An event that arrives while another is being handled (a menu is open) is dropped.
    void Form_MouseMove(int x);
    bool MouseBusy() const { return m_mouseBusy; }

protected:
    // What the program does with a tray mouse message (515 double-click, 517 context click).
    virtual void trayMouseMessage(int x) = 0;
    // Shows a box the way the program shows its boxes.
    int showMessage(const QString &prompt, int style, const QString &title) const;

private:
    platform::LRESULT ownWindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

    platform::StatusWindow *m_statusWindow = nullptr;
    BasTray::TrayHost m_tray;
    bool m_iconShown = false;
    bool m_trayRefused = false;
    bool m_mouseBusy = false;
};

} // namespace gui

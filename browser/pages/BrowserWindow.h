#pragma once

#include "common/gui/Form.h"

#include <QString>

#include <optional>

namespace browser {

// A window that shows a page: a page window (a tab) or a popup window.
class BrowserWindow : public gui::Form
{
    Q_OBJECT

public:
    using gui::Form::Form;

    // The address of the window's last own navigation, set when it starts.
    QString Tag;
    // The target frame name of that navigation.
    QString FrameName;
    // Opened by a page (window.open, a link into a new window): such windows are counted, and a page
    // gets no more of them while MaxPageWindows are open.
    bool OpenedByPage = false;

    // The page of this window asks for a new window. False once MaxPageWindows windows opened by
    // pages are open: the window is refused without a word to the player, and the message log
    // says so once for each page address that asks.
    bool MayOpenWindow();

private:
    // The page address whose refusal the log holds.
    std::optional<QString> m_refusalLoggedFor;
};

// How many windows opened by pages may be open at once.
constexpr int MaxPageWindows = 20;

// The windows opened by pages that are open now (popups and tabs, shown or not yet).
int PageWindowCount();

// True for page and popup windows, false for the frame and the status window: how the windows that
// walk all loaded forms tell the ones that show pages.
bool IsBrowser(const gui::Form *form);

// Before an own navigation into a named target: closes the first other page or popup window that
// carries that name (the status window is never looked at); the window that hosts the navigation
// stays, and the search stops there too.
void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host);

} // namespace browser

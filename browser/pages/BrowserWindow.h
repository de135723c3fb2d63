#pragma once

#include "common/gui/Form.h"

#include <QString>

namespace browser {

// A window that shows a page: a page window (a tab) or a popup window.
class BrowserWindow : public platform::Form
{
    Q_OBJECT

public:
    using platform::Form::Form;

    // The address of the window's last own navigation, set when it starts.
    QString Tag;
    // The target frame name of that navigation.
    QString FrameName;
};

// True for page and popup windows, false for the frame and the status window: how the windows that
// walk all loaded forms tell the ones that show pages.
bool IsBrowser(const platform::Form *form);

// Before an own navigation into a named target: closes the first other page or popup window that
// carries that name (the status window is never looked at); the window that hosts the navigation
// stays, and the search stops there too.
void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host);

} // namespace browser

#pragma once

#include "browser/shell/BrowserForm.h"

#include <QString>

namespace browser {

// A window that shows a page: a page window (a tab) or a popup window.
class BrowserWindow : public BrowserForm
{
    Q_OBJECT

public:
    using BrowserForm::BrowserForm;

    bool IsBrowser() const override { return true; }
    QString FrameNameOf() const override { return FrameName; }

    // The address of the window's last own navigation, set when it starts.
    QString Tag;
    // The target frame name of that navigation.
    QString FrameName;
};

// Before an own navigation into a named target: closes the first other page or popup window that
// carries that name (the status window is never looked at); the window that hosts the navigation
// stays, and the search stops there too.
void CloseWindowOfFrameName(const QString &targetFrameName, const BrowserWindow *host);

} // namespace browser

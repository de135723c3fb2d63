#pragma once

#include "common/gui/Form.h"

#include <QList>
#include <QString>

namespace browser {

// A window of the browser. Every one answers IsBrowser(): true for page and popup windows, false
// for the frame and the status window.
class BrowserForm : public platform::Form
{
    Q_OBJECT

public:
    using platform::Form::Form;

    virtual bool IsBrowser() const = 0;
    // The target frame name of a page or popup window's last own navigation; empty for the others.
    virtual QString FrameNameOf() const { return {}; }
};

// The open windows of the browser, oldest first (the status window is the first).
QList<BrowserForm *> OpenForms();

// Closes the open windows from the last opened back to the second opened, except the one given.
void UnloadAllButFirst(const BrowserForm *except = nullptr);

} // namespace browser

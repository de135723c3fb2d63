#pragma once

#include "common/gui/Form.h"

namespace commandbars {
class CommandBars;
}

namespace browser {

class fpopBrowser;
class frmTarvelBrowser;

// The frame as the windows below it see it. The frame sits at the top of the program and makes the
// page windows; the pages and the status window reach it through Frame() and this class only, so
// that nothing below the frame includes it.
class PageFrame : public gui::Form
{
public:
    using gui::Form::Form;

    // A new page window as a hidden tab, loaded. It opens pendingUrl: an address, SkipMarker (its
    // maker navigates it) or empty (it chooses by itself).
    virtual frmTarvelBrowser *NewPage(const QString &pendingUrl) = 0;
    // A new popup window over the frame, loaded.
    virtual fpopBrowser *NewPopup() = 0;
    // Shows the frame again as the player last saw it, normal or maximised, out of the task bar or
    // from where wait mode hid it when minimised.
    virtual void Restore() = 0;

    commandbars::CommandBars *CommandBars = nullptr;
};

// The frame, created and loaded when there is none. The frame's own code defines it.
PageFrame *Frame();

} // namespace browser

#pragma once

#include "common/gui/StatusForm.h"

#include <memory>

class QAction;
class QListWidget;
class QMenu;

namespace gui {
class PictureBox;
}

namespace browser {

class StatusEndpoint;

// The browser's hidden status window "Tarvel Status Bar": the first window of the program, the
// owner of the tray icon and its menu, and the holder of the page-load ProgressBar that the
// toolbar shows (its PageProgress draws it).
class frmStatus final : public gui::StatusForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStatus)

public:
    // Creates and loads the status window; nullptr when it could not load (its endpoint cannot
    // listen: the user has been told and the program ends).
    static frmStatus *Load();
    // The status window while it is loaded.
    static frmStatus *Current();

    ~frmStatus() override;

    // "Open": show the frame (maximised if it exists) and make sure a page window is open.
    void mnuOpen_Click();
    // "Exit": close every window from the last opened back to the second, then this one.
    void mnuExit_Click();

    // The browser's end of the messages with the launcher.
    StatusEndpoint *endpoint() const { return m_endpoint.get(); }

    QListWidget *listMessages = nullptr;
    gui::PictureBox *ProgressBar = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuExit = nullptr;

protected:
    void Form_Unload() override;
    // 517 (right button released) shows mnuFile; anything else, the left double-click too, does nothing.
    void trayMouseMessage(int x) override;

private:
    frmStatus();
    void Form_Load();

    std::unique_ptr<StatusEndpoint> m_endpoint;
};

} // namespace browser

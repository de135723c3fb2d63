#pragma once

#include "browser/shell/BrowserForm.h"

#include "common/platform/windows/WindowTypes.h"

#include <QPointer>

class QAction;
class QListWidget;
class QMenu;

namespace gui {
class PictureBox;
}
namespace platform {
class StatusWindow;
}

namespace browser {

// The browser's hidden status window "Tarvel Status Bar": the first window of the program, the
// owner of the tray icon and its menu, and the holder of the page-load ProgressBar that the
// toolbar shows.
class frmStatus final : public BrowserForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStatus)

public:
    // Creates and loads the status window.
    static frmStatus *Load();
    // The status window while it is loaded.
    static frmStatus *Current();
    // Its ProgressBar, or none when the window is gone.
    static gui::PictureBox *ProgressBarOf();

    ~frmStatus() override;

    bool IsBrowser() const override { return false; }

    void AddIcon();
    void DeleteIcon();
    // "Open": show the frame (maximised if it exists) and make sure a page window is open.
    void mnuOpen_Click();
    // "Exit": close every window from the last opened back to the second, then this one.
    void mnuExit_Click();
    // The tray icon's mouse actions arrive as x: 517 (right button released) shows mnuFile.
    void Form_MouseMove(int x);

    platform::StatusWindow *window() const { return m_window; }

    QListWidget *listMessages = nullptr;
    gui::PictureBox *ProgressBar = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuExit = nullptr;
    bool IconShown = false;
    bool MouseBusy = false;

protected:
    void Form_Unload() override;

private:
    frmStatus();
    void Form_Load();
    platform::LRESULT ownWindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

    platform::StatusWindow *m_window = nullptr;
};

} // namespace browser

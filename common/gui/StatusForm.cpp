#include "common/gui/StatusForm.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/platform/windows/StatusWindow.h"

namespace gui {

StatusForm::StatusForm(const QString &formName, const QString &title, BasTray::TrayHost tray)
    : platform::Form(formName), m_tray(std::move(tray))
{
    setWindowTitle(title);
    m_statusWindow = new platform::StatusWindow(
        title,
        [this](platform::StatusWindow &, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
            return ownWindowProc(message, wParam, lParam);
        },
        this);
    m_tray.owner = m_statusWindow;
}

StatusForm::~StatusForm() = default;

StatusForm *StatusForm::Loaded()
{
    for (platform::Form *form : platform::Form::Forms()) {
        if (auto *status = qobject_cast<StatusForm *>(form))
            return status;
    }
    return nullptr;
}

void StatusForm::AddIcon()
{
    if (m_iconShown)
        return;
    // Set before the attempt: a refused add still counts as shown.
    m_iconShown = true;
    BasTray::SetHost(m_tray);
    BasTray::AddIconToTray();
}

void StatusForm::DeleteIcon()
{
    m_iconShown = false;
    BasTray::DeleteIconFromTray();
}

int StatusForm::showMessage(const QString &prompt, int style, const QString &title) const
{
    return m_tray.showMessage ? m_tray.showMessage(prompt, style, title)
                              : platform::ShowMessageBox(prompt, style, title);
}

platform::LRESULT StatusForm::ownWindowProc(platform::UINT message, platform::WPARAM, platform::LPARAM lParam)
{
    // The window's scale is pixels: the tray's mouse message arrives unchanged as x.
    if (message == platform::WM_MOUSEMOVE)
        Form_MouseMove(int(lParam));
    return 0;
}

void StatusForm::Form_MouseMove(int x)
{
    if (m_mouseBusy)
        return;
    m_mouseBusy = true;
    try {
        trayMouseMessage(x);
    } catch (const platform::RuntimeError &error) {
        showMessage(platform::ErrText(error), platform::MB_ICONSTOP, QStringLiteral("Error in Form_MouseMove()"));
    }
    m_mouseBusy = false;
}

} // namespace gui

/*
 * Runs a program's hidden status window: the constructor creates a platform StatusWindow whose
 * window procedure forwards to ownWindowProc, which passes WM_MOUSEMOVE to Form_MouseMove and from
 * there to the subclass's trayMouseMessage. The tray host is stored with this window as its owner
 * and handed to BasTray when the icon is added. The host's box routine, when it has one, replaces
 * the standard message box both for showMessage and for the settings store's problem reports.
 * Loaded looks the form up among the loaded forms, and EndpointListens reports a window that could
 * not be published.
 */
#include "common/gui/StatusForm.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/platform/store/Settings.h"
#include "common/platform/windows/StatusWindow.h"

#include <QListWidget>

namespace gui {
namespace {

const QString EndpointFailureTitle = QStringLiteral("Failed to Load");

} // namespace

StatusForm::StatusForm(const QString &formName, const QString &title, BasTray::TrayHost tray)
    : gui::Form(formName), m_tray(std::move(tray))
{
    setWindowTitle(title);
    m_statusWindow = new platform::StatusWindow(
        title,
        [this](platform::StatusWindow &, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
            return ownWindowProc(message, wParam, lParam);
        },
        this);
    // Set after m_tray has been moved in, so the host that AddIcon later passes to BasTray names
    // this window as owner.
    m_tray.owner = m_statusWindow;
    // A settings file that cannot be read is told like every other box of the program, once.
    platform::SetSettingsReporter([show = m_tray.showMessage](const QString &prompt) {
        if (show)
            show(prompt, gui::MB_ICONEXCLAMATION, platform::SettingsProblemTitle);
        else
            gui::ShowMessageBox(prompt, gui::MB_ICONEXCLAMATION, platform::SettingsProblemTitle);
    });
}

void StatusForm::AddMessageLine(QListWidget *list, const QString &line)
{
    list->addItem(line);
    qsizetype characters = 0;
    for (int i = 0; i < list->count(); ++i)
        characters += list->item(i)->text().size();
    // count() > 1 keeps the new line even when it alone is longer than MaxMessageCharacters.
    while (list->count() > 1 && (list->count() > MaxMessageLines || characters > MaxMessageCharacters)) {
        QListWidgetItem *const oldest = list->takeItem(0);
        characters -= oldest->text().size();
        delete oldest;
    }
}

bool StatusForm::EndpointListens() const
{
    if (m_statusWindow->isPublished())
        return true;
    showMessage(QStringLiteral("The status window \"") + m_statusWindow->title()
                    + QStringLiteral("\" cannot be reached by other programs at \"") + m_statusWindow->endpointPath()
                    + QStringLiteral("\":\r\n") + m_statusWindow->publishError()
                    + QStringLiteral("\r\n\r\nThe program ends."),
                gui::MB_ICONSTOP, EndpointFailureTitle);
    return false;
}

StatusForm::~StatusForm() = default;

StatusForm *StatusForm::Loaded()
{
    for (gui::Form *form : gui::Form::Forms()) {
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
    m_trayRefused = !BasTray::AddIconToTray();
}

void StatusForm::DeleteIcon()
{
    m_iconShown = false;
    BasTray::DeleteIconFromTray();
}

int StatusForm::showMessage(const QString &prompt, int style, const QString &title) const
{
    return m_tray.showMessage ? m_tray.showMessage(prompt, style, title) : gui::ShowMessageBox(prompt, style, title);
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
    // Cleared only after the handler and its catch have run, so events arriving during a nested
    // loop such as an open menu are dropped.
    m_mouseBusy = true;
    try {
        trayMouseMessage(x);
    } catch (const basic::RuntimeError &error) {
        // Shown through the program's own box routine, titled with this handler's name.
        showMessage(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in Form_MouseMove()"));
    }
    m_mouseBusy = false;
}

} // namespace gui

// The hub's end of the messages with the game browser.
#include <shell/frmStatus.h>

#include "modShared.h"

#include <platform/MessageBox.h>
#include <platform/RuntimeError.h>

#include <QAction>
#include <QListWidget>
#include <QTimer>

namespace launcher {

bool frmStatus::BrowserRunning()
{
    // The browser's window is found through the window-message transport.
    return false;
}

void frmStatus::GotMessage(int code)
{
    switch (code) {
    case 400:
        mnuBrowserBar->setChecked(true);
        break;
    case 401:
        mnuBrowserBar->setChecked(false);
        break;
    default:
        break;
    }
}

void frmStatus::GotData(platform::LPARAM recordAddress, platform::WPARAM)
{
    const auto *record = reinterpret_cast<const platform::COPYDATASTRUCT *>(recordAddress);
    if (!record)
        return;
    const QString text = QString::fromUtf16(static_cast<const char16_t *>(record->lpData), record->cbData / 2);
    AddToList(text);
}

void frmStatus::AddToList(const QString &text)
{
    listMessages->addItem(text);
}

void frmStatus::SendBrowser(const QString &text, int)
{
    m_outgoingText = text;
    platform::ShowMessageBox(QStringLiteral("The target windows could not be found. Make sure you have the client "
                                            "window running and try again."),
                             platform::MB_ICONINFORMATION, QStringLiteral("Send message failure..."));
}

} // namespace launcher

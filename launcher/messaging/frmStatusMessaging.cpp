// The hub's end of the messages with the game browser.
#include "launcher/messaging/modShared.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>
#include "common/gui/MessageBox.h"
#include "common/basic/RuntimeError.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"
#include "launcher/shell/frmStatus.h"

namespace launcher {

bool frmStatus::BrowserRunning()
{
    return !platform::FindWindow(protocol::BrowserStatusTitle).isNull();
}

void frmStatus::GotMessage(int code)
{
    switch (code) {
    case protocol::MessageCode::Heartbeat: {
        const platform::WindowHandle browser = platform::FindWindow(protocol::BrowserStatusTitle);
        if (browser.isNull())
            return;
        tmLastHeartbeat->stop();
        platform::SendMessage(browser, modShared::GetProtocolMessageId(), protocol::MessageCode::Heartbeat, 0);
        tmLastHeartbeat->start(); // a new 3000 ms count
        break;
    }
    case protocol::MessageCode::ToolbarHidden:
        mnuBrowserBar->setChecked(true);
        break;
    case protocol::MessageCode::ToolbarShown:
        mnuBrowserBar->setChecked(false);
        break;
    default: // the browser's acknowledgement 11 among them
        break;
    }
}

void frmStatus::GotData(platform::LPARAM recordAddress, platform::WPARAM)
{
    // The data kind and the code are not looked at; the text is taken as it came.
    const auto *record = reinterpret_cast<const platform::COPYDATASTRUCT *>(recordAddress);
    if (!record)
        return;
    AddToList(protocol::DecodeCopyDataText(*record));
}

void frmStatus::AddToList(const QString &text)
{
    try {
        if (!listMessages)
            throw platform::RuntimeError(platform::ErrObjectRequired, QStringLiteral("Object required"));
        listMessages->addItem(text);
    } catch (const platform::RuntimeError &error) {
        platform::ShowMessageBox(QStringLiteral("Zenta Encountered an Error, the error code is ZNT2100 (")
                + QString::number(error.number()) + QStringLiteral(")\r\n") + error.description(),
            platform::MB_ICONSTOP, QStringLiteral("Error in AddToList()"));
    }
}

void frmStatus::SendBrowser(const QString &text, int code)
{
    // Kept at the hub for as long as the send lasts.
    m_outgoingText = text;
    const platform::WindowHandle browser = platform::FindWindow(protocol::BrowserStatusTitle);
    if (!browser.isNull()) {
        const protocol::CopyDataRecord record(m_outgoingText);
        const platform::SendResult sent
            = platform::TrySendMessage(browser, platform::WM_COPYDATA, code, record.lParam());
        switch (sent.status) {
        case platform::SendStatus::Delivered:
        case platform::SendStatus::Failed: // it took the message and closed (code 9 ends the browser)
            return;
        case platform::SendStatus::BadMessage:
            throw platform::RuntimeError(
                platform::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        case platform::SendStatus::NoWindow:
        case platform::SendStatus::TimedOut: // a browser that does not answer counts as gone
            break;
        }
    }
    platform::ShowMessageBox(protocol::TargetMissingText, platform::MB_ICONINFORMATION, protocol::SendFailureTitle);
}

} // namespace launcher

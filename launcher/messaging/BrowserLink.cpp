/*
 * The launcher's side of the browser protocol. Hook puts the protocol hook on the hub's status
 * window, which then hands registered messages to GotMessage and copy-data records to GotData.
 * GotMessage answers heartbeats and reports toolbar state through toolbarStateAnswered. GotData
 * decodes the text into the hidden message list through AddToList. SendBrowser goes the other way:
 * it finds the browser's status window by its title and sends it the text as WM_COPYDATA.
 */
#include "launcher/messaging/BrowserLink.h"

#include "common/protocol/ProtocolMessage.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/gui/StatusForm.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"

#include <QListWidget>
#include <QTimer>

namespace launcher {

BrowserLink::BrowserLink(platform::StatusWindow &window, QWidget *hub) : QObject(hub), m_window(window)
{
    // The list is parented to the hub and the timer to this link, so Qt deletes them with their
    // owners.
    listMessages = new QListWidget(hub);
    listMessages->setFont(QFont(QStringLiteral("Tahoma"), 8));
    listMessages->hide();
    tmLastHeartbeat = new QTimer(this);
    // Only the interval is set here; the count first starts when a heartbeat is answered.
    tmLastHeartbeat->setInterval(3000);
}

void BrowserLink::Hook()
{
    m_hook.HookStatusWindow(m_window, *this);
}

void BrowserLink::Unhook()
{
    m_hook.UnhookStatusWindow();
}

bool BrowserLink::BrowserRunning()
{
    return !platform::FindWindow(protocol::BrowserStatusTitle).isNull();
}

void BrowserLink::GotMessage(platform::WPARAM code, platform::LPARAM)
{
    switch (code) {
    case protocol::MessageCode::Heartbeat: {
        // The browser is looked up again on each heartbeat. Without its window, the heartbeat goes
        // unanswered and the timer keeps its current count.
        const platform::WindowHandle browser = platform::FindWindow(protocol::BrowserStatusTitle);
        if (browser.isNull())
            return;
        tmLastHeartbeat->stop();
        platform::SendMessage(browser, protocol::GetProtocolMessageId(), protocol::MessageCode::Heartbeat, 0);
        // Restarting after the reply makes the count run from the answered heartbeat.
        tmLastHeartbeat->start(); // a new 3000 ms count
        break;
    }
    case protocol::MessageCode::ToolbarHidden:
        emit toolbarStateAnswered(true);
        break;
    case protocol::MessageCode::ToolbarShown:
        emit toolbarStateAnswered(false);
        break;
    default: // the browser's acknowledgement 11 among them
        break;
    }
}

void BrowserLink::GotData(platform::WPARAM, platform::LPARAM recordAddress)
{
    // The data kind and the code are not looked at; the text is taken as it came.
    const auto *record = reinterpret_cast<const platform::COPYDATASTRUCT *>(recordAddress);
    // A zero address is ignored rather than dereferenced.
    if (!record)
        return;
    AddToList(protocol::DecodeCopyDataText(*record));
}

void BrowserLink::AddToList(const QString &text)
{
    try {
        // listMessages is a public field; if it has been set to null, the error becomes a stop box
        // instead of leaving this method.
        if (!listMessages)
            throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
        gui::StatusForm::AddMessageLine(listMessages, text);
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(QStringLiteral("Zenta Encountered an Error, the error code is ZNT2100 (")
                                + QString::number(error.number()) + QStringLiteral(")\r\n") + error.description(),
                            gui::MB_ICONSTOP, QStringLiteral("Error in AddToList()"));
    }
}

bool BrowserLink::SendBrowser(const QString &text, int code)
{
    m_outgoingText = text;
    const platform::WindowHandle browser = platform::FindWindow(protocol::BrowserStatusTitle);
    if (!browser.isNull()) {
        const protocol::CopyDataRecord record(m_outgoingText);
        const platform::SendResult sent = platform::TrySendMessage(browser, platform::WM_COPYDATA, code,
                                                                   record.lParam());
        switch (sent.status) {
        case platform::SendStatus::Delivered: // the browser answers even code 9 before it ends
            return true;
        case platform::SendStatus::BadMessage:
            // This is the only outcome that throws, so callers of SendBrowser must be ready for a
            // RuntimeError.
            throw basic::RuntimeError(basic::ErrInvalidProcedureCall,
                                      QStringLiteral("Invalid procedure call or argument"));
        case platform::SendStatus::NoWindow:
        case platform::SendStatus::TimedOut:
        case platform::SendStatus::Failed:
            // A browser that gave no answer did not take the message (it drops what arrives after
            // its sender gave up): as for a browser that is gone.
            break;
        }
    }
    // This is reached when no window has the browser's title or the send got no answer.
    gui::ShowMessageBox(protocol::TargetMissingText, gui::MB_ICONINFORMATION, protocol::SendFailureTitle);
    return false;
}

} // namespace launcher

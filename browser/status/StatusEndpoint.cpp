/*
 * Carries out the launcher's commands in the browser. Once HookStatusWindow has hooked the status
 * window, plain messages reach GotMessage and copy-data messages reach GotData. GotData decodes
 * and trims the text, then hands it to the helper for its code. Helpers throw RuntimeError on bad
 * input, and GotData turns each such error into one report. Answers go back through basServer;
 * caption and icon changes are kept in basExplorer's shared state, where the tray also reads them.
 */
#include "browser/status/StatusEndpoint.h"

#include "browser/base/PageFrame.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/status/basServer.h"
#include "browser/status/frmStatus.h"

#include "common/basic/BasicText.h"
#include "common/basic/RuntimeError.h"
#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBars.h"
#include "common/gui/WindowIcon.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"
#include "common/webbrowser/PostData.h"
#include "common/webbrowser/WebBrowser.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QUrl>

namespace browser {
namespace {

// Position in the frame's CommandBars collection that toggleToolbar flips; a missing bar there is
// reported as subscript out of range.
constexpr int StandardToolbarIndex = 2;
// The most bytes StrFromPtr reads, so that a block with no 0 byte is not read further than this.
constexpr int StrFromPtrLimit = 256;
// Together these flags fetch the page neither from nor into the cache and add no history entry.
constexpr int NoCacheFlags = webbrowser::navNoHistory | webbrowser::navNoReadFromCache | webbrowser::navNoWriteToCache;

// Only web pages are opened for the launcher: a file or a script address in its command would let
// whoever can send to the status window reach the user's files or run script in the game's pages.
bool IsWebAddress(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

StatusEndpoint::StatusEndpoint(frmStatus &status) : m_status(status) { }

void StatusEndpoint::HookStatusWindow()
{
    // Passes itself as the receiver, so the messages the hook catches arrive in GotMessage and
    // GotData.
    m_hook.HookStatusWindow(*m_status.statusWindow(), *this);
}

void StatusEndpoint::UnhookStatusWindow()
{
    m_hook.UnhookStatusWindow();
}

void StatusEndpoint::GotMessage(platform::WPARAM code, platform::LPARAM)
{
    switch (code) {
    case protocol::MessageCode::Echo:
        // The second parameter would be an address in the sender's memory: it is never read here.
        gui::StatusForm::AddMessageLine(m_status.listMessages, QStringLiteral("Message recieved! (")
                                                                   + QString::number(code) + QStringLiteral(") : x")
                                                                   + StrFromPtr(nullptr) + QStringLiteral("y"));
        basServer::SendResponse(protocol::MessageCode::Echo);
        break;
    case protocol::MessageCode::Close:
        m_status.Unload();
        break;
    default:
        gui::StatusForm::AddMessageLine(m_status.listMessages,
                                        QStringLiteral("Message recieved! Value : ") + QString::number(code));
        basServer::SendResponse(protocol::MessageCode::Acknowledge);
        break;
    }
}

void StatusEndpoint::GotData(platform::WPARAM code, platform::LPARAM recordAddress)
{
    try {
        gui::StatusForm::AddMessageLine(m_status.listMessages, QStringLiteral("Data recieved! (")
                                                                   + QString::number(code) + QStringLiteral(") : "));
        // For a copy-data message the second parameter is the address of its record; a null one is
        // reported instead of being read.
        const auto *record = reinterpret_cast<const platform::COPYDATASTRUCT *>(recordAddress);
        if (!record)
            throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
        const QString text = basic::TrimBlanks(protocol::DecodeCopyDataText(*record));
        switch (code) {
        case protocol::CopyDataCode::Restore:
            m_status.mnuOpen_Click();
            break;
        case protocol::CopyDataCode::Exit:
            m_status.mnuExit_Click();
            break;
        case protocol::CopyDataCode::CaptionAndIcon:
            setCaptionAndIcon(text);
            break;
        case protocol::CopyDataCode::OpenPage:
            openPage(text);
            break;
        case protocol::CopyDataCode::ToggleToolbar:
            toggleToolbar();
            break;
        default:
            gui::StatusForm::AddMessageLine(m_status.listMessages, text);
            break;
        }
    } catch (const basic::RuntimeError &error) {
        modStuff::ReportError(error, QStringLiteral("Error in GotData"));
    }
}

void StatusEndpoint::setCaptionAndIcon(const QString &text)
{
    // The text holds two fields, the caption first and then the icon path.
    const QString caption = protocol::FieldPiece(text, 0);
    const QString icon = protocol::FieldPiece(text, 1);
    // Stored as well as set on the frame, because the tray tip reads CaptionText.
    basExplorer::CaptionText = caption;
    PageFrame *frame = Frame();
    frame->setWindowTitle(caption);
    SetBrowserIcon(frame, icon);
}

void StatusEndpoint::openPage(const QString &text)
{
    const QString address = protocol::FieldPiece(text, 0);
    const QString formData = protocol::FieldPiece(text, 1);
    // Checked before the post data is built, so a refused address never brings up a form-data box.
    if (!IsWebAddress(address))
        throw basic::RuntimeError(basic::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    QByteArray postData;
    webbrowser::BuildPostData(postData, formData, [](const QString &prompt, int style, const QString &title) {
        modStuff::MsgBox(prompt, style, title);
    });
    // A default page window made for this command is navigated here, not by its own load first.
    QPointer<frmTarvelBrowser> page = frmTarvelBrowser::DefaultPageWindow();
    if (!page)
        throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
    page->wbrTarvel->Navigate2(address, NoCacheFlags, QString(), postData, webbrowser::FormPostHeader);
    // The QPointer turns null if the window was deleted during Navigate2, so only a window that
    // still exists is shown.
    if (page)
        page->show();
}

void StatusEndpoint::toggleToolbar()
{
    PageFrame *frame = Frame();
    commandbars::CommandBar *toolbar = frame->CommandBars->Item(StandardToolbarIndex);
    if (!toolbar)
        throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // Visible is read again after the change, so the launcher is told the new state, shown or
    // hidden.
    toolbar->SetVisible(!toolbar->Visible());
    basServer::SendResponse(toolbar->Visible() ? protocol::MessageCode::ToolbarShown
                                               : protocol::MessageCode::ToolbarHidden);
}

QString StatusEndpoint::StrFromPtr(const char *address)
{
    QString text;
    if (!address)
        return text;
    // Stops at the first 0 byte or at the limit; for example, bytes 'a','b',0xC3,0 read as "ab?".
    for (int i = 0; i < StrFromPtrLimit && address[i] != 0; ++i) {
        const auto byte = static_cast<unsigned char>(address[i]);
        text += byte < 0x80 ? QChar(byte) : QChar(u'?');
    }
    return text;
}

void StatusEndpoint::SetBrowserIcon(QWidget *window, const QString &path)
{
    // Cleared first, so a missing or non-file path leaves IconPath empty rather than keeping the
    // previous icon.
    basExplorer::IconPath.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    basExplorer::IconPath = path;
    gui::SetWindowIcon(window, path, 0);
}

} // namespace browser

#pragma once

#include "common/protocol/ProtocolHook.h"

#include <QString>

class QWidget;

namespace browser {

class frmStatus;

// The browser's end of the messages with the launcher, owned by the status window: carries out the
// launcher's commands (open a page, caption and icon, "Skinny Mode", Open, Exit) and answers them.
class StatusEndpoint final : public protocol::ProtocolReceiver
{
public:
    explicit StatusEndpoint(frmStatus &status);
    StatusEndpoint(const StatusEndpoint &) = delete;
    StatusEndpoint &operator=(const StatusEndpoint &) = delete;

    void HookStatusWindow();
    void UnhookStatusWindow();
    bool IsHooked() const { return m_hook.isHooked(); }

    // 100 is logged and echoed, 200 closes the status window, any other code is logged and answered
    // with 11.
    void GotMessage(platform::WPARAM code, platform::LPARAM lParam) override;
    // 5 Open, 9 Exit, 10 caption and icon, 12 open a page as a form post, 400 "Skinny Mode"; other
    // codes log their text. A failure shows "Error in GotData".
    void GotData(platform::WPARAM code, platform::LPARAM recordAddress) override;

    // The bytes at the address up to a 0 byte or 256 bytes, one character each (ASCII; any other
    // byte reads as "?"). A null address reads as empty.
    static QString StrFromPtr(const char *address);
    // IconPath becomes the path when it names an existing file (else empty); the window and the
    // top-most window of its owner chain then take the file's first icon.
    static void SetBrowserIcon(QWidget *window, const QString &path);

private:
    void openPage(const QString &text);
    void setCaptionAndIcon(const QString &text);
    void toggleToolbar();

    frmStatus &m_status;
    protocol::ProtocolHook m_hook;
};

} // namespace browser

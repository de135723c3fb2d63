#pragma once

#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/WindowTypes.h"
#include "common/protocol/ProtocolHook.h"

#include <QObject>
#include <QString>

class QListWidget;
class QTimer;
class QWidget;

namespace launcher {

// The launcher's end of the messages with the game browser, owned by the hub: what the browser
// sends to the hub's status window, and what the launcher sends to the browser's.
class BrowserLink final : public QObject, public protocol::ProtocolReceiver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserLink)

public:
    // hub: the hidden window that holds the link's hidden controls.
    BrowserLink(platform::StatusWindow &window, QWidget *hub);

    // Puts the protocol's window procedure in front of the status window's own, and takes it away.
    void Hook();
    void Unhook();
    bool IsHooked() const { return m_hook.isHooked(); }

    // The registered message: 55 is the heartbeat (answered with 55 when the browser runs), 400 and
    // 401 are the browser's answers to "Skinny Mode".
    void GotMessage(platform::WPARAM code, platform::LPARAM lParam = 0) override;
    // A copy-data record: its text goes to listMessages as it came.
    void GotData(platform::WPARAM code, platform::LPARAM recordAddress) override;
    void AddToList(const QString &text);
    // Sends the text with the code to "Tarvel Status Bar"; a missing or hung browser, or one that
    // closed without an answer, gets the information box. The text is kept here for as long as the
    // send lasts. True when the browser took it.
    bool SendBrowser(const QString &text, int code);
    // True when the game browser's status window exists.
    static bool BrowserRunning();

    // Hidden controls: the copy-data texts that arrived (the latest of them, within the status
    // windows' message list bounds), and the heartbeat's 3000 ms count.
    QListWidget *listMessages = nullptr;
    QTimer *tmLastHeartbeat = nullptr;

signals:
    // The browser's toolbar is now hidden (true) or shown: the "Skinny Mode" check mark follows it.
    void toolbarStateAnswered(bool hidden);

private:
    platform::StatusWindow &m_window;
    protocol::ProtocolHook m_hook;
    QString m_outgoingText;
};

} // namespace launcher

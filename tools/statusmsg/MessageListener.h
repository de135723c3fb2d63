#pragma once

#include "tools/statusmsg/StatusMsgOptions.h"

#include "common/platform/windows/StatusWindow.h"
#include <QObject>
#include <cstdio>
#include <memory>

namespace statusmsg {

// A status window that prints every message it receives, one line each, and answers the codes of
// its rules with registered messages from inside the handling, as the game browser does.
class MessageListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageListener)

public:
    MessageListener(const Options &options, std::FILE *out, std::FILE *log);

    bool isListening() const { return m_window->isPublished(); }
    QString error() const { return m_window->publishError(); }

signals:
    // Emitted once the message count of --count is reached.
    void finished();

private:
    platform::LRESULT handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
    void answer(std::int32_t code);

    Options m_options;
    std::FILE *m_out = nullptr;
    std::FILE *m_log = nullptr;
    QList<int> m_nextReply; // per rule
    int m_received = 0;
    std::unique_ptr<platform::StatusWindow> m_window;
};

} // namespace statusmsg

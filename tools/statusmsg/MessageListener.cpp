/*
 * Runs a status window whose handler logs each incoming message to m_out and may answer it.
 * Per-rule reply indexes (m_nextReply) persist between messages, so each rule's replies are used
 * in rotation. When a positive count is reached, finished is queued for the event loop rather than
 * emitted inside the window procedure.
 */
#include "tools/statusmsg/MessageListener.h"

#include "tools/statusmsg/MessageLine.h"

#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include <QTimer>

namespace statusmsg {

// One reply index per rule, all starting at 0.
MessageListener::MessageListener(const Options &options, std::FILE *out, std::FILE *log)
    : m_options(options), m_out(out), m_log(log), m_nextReply(int(options.answers.size()), 0)
{
    // m_window is declared last, so it is destroyed first, and its callback cannot run after
    // m_options and the other members are gone.
    m_window = std::make_unique<platform::StatusWindow>(
        m_options.title, [this](platform::StatusWindow &, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam) { return handle(message, wParam, lParam); });
}

platform::LRESULT MessageListener::handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Printed before any answer goes out, so the lines follow the order in which messages arrived.
    const QByteArray line = DescribeMessage(message, wParam, lParam).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_out);
    std::fflush(m_out);

    answer(std::int32_t(wParam));

    // A count of 0 never finishes. The zero-delay timer fires only once control is back in the
    // event loop, after this handler has returned its result.
    if (m_options.count > 0 && ++m_received == m_options.count)
        QTimer::singleShot(0, this, &MessageListener::finished); // after the answer has gone back
    return m_options.result;
}

void MessageListener::answer(std::int32_t code)
{
    for (qsizetype i = 0; i < m_options.answers.size(); ++i) {
        const AnswerRule &rule = m_options.answers.at(i);
        if (rule.code != code)
            continue;
        // Replies rotate: with "400=400,401", code 400 is answered with 400, then 401, then 400
        // again. replies is never empty, because an empty reply fails to parse.
        const std::int32_t reply = rule.replies.at(m_nextReply[i]);
        m_nextReply[i] = (m_nextReply[i] + 1) % int(rule.replies.size());
        const platform::SendResult sent = platform::TrySendMessage(
            platform::FindWindow(m_options.answerTo), platform::RegisterWindowMessage(protocol::TestMessageName), reply,
            0);
        std::fprintf(m_log, "statusmsg: answered %d to \"%s\": %s\n", reply, qPrintable(m_options.answerTo),
                     qPrintable(platform::SendStatusText(sent.status)));
        std::fflush(m_log);
        // Only the first rule with a matching code answers, so a later rule for the same code is
        // never used.
        return;
    }
}

} // namespace statusmsg

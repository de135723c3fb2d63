/*
 * Sends messages to status windows by title. A window of this process is called directly. Another
 * program's window is reached by connecting to the title's endpoint, writing one encoded frame and
 * reading the four-byte reply, all within a deadline. Every wait goes through
 * WindowServer::WaitServing, so messages for this process's own windows are handled meanwhile. A
 * send made from such a handler is held to the enclosing send's deadline through a per-thread
 * stack.
 */
#include "common/platform/windows/WindowMessages.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowFrame.h"
#include "common/platform/windows/WindowServer.h"

#include <QHash>
#include <cerrno>
#include <limits>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace platform {
namespace {

using Clock = WindowServer::Clock;

// While a full backlog makes the peer refuse for now, the connection is tried again this often.
constexpr std::chrono::milliseconds BusyRetry {5};

// The deadlines of the sends in progress on this thread, outermost first. A send made while another
// waits (a message handled during that wait sends in turn) ends by the outer one's deadline, so that
// the outer send still keeps its own bound.
thread_local std::vector<Clock::time_point> sendDeadlines;

class SendInProgress final
{
public:
    // Example: an outer send due at t+5000 ms handles a message at t+3000 that sends with a 5000
    // ms bound; its deadline becomes min(t+8000, t+5000) = t+5000.
    explicit SendInProgress(Clock::time_point wanted)
        : m_deadline(sendDeadlines.empty() ? wanted : std::min(wanted, sendDeadlines.back()))
    {
        sendDeadlines.push_back(m_deadline);
    }
    ~SendInProgress() { sendDeadlines.pop_back(); }
    SendInProgress(const SendInProgress &) = delete;
    SendInProgress &operator=(const SendInProgress &) = delete;

    Clock::time_point deadline() const { return m_deadline; }

private:
    Clock::time_point m_deadline;
};

bool fitsInt32(std::intptr_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::optional<WindowFrame> frameFor(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A value outside the signed 32-bit range cannot fit the frame's four-byte field, so the
    // caller reports BadMessage.
    if (!IsWireMessage(message) || !fitsInt32(wParam))
        return std::nullopt;
    WindowFrame frame;
    frame.message = message;
    frame.wParam = std::int32_t(wParam);
    if (message != WM_COPYDATA) {
        if (!fitsInt32(lParam))
            return std::nullopt;
        frame.lParam = std::int32_t(lParam);
        return frame;
    }
    const auto *record = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    // An empty record may have a null lpData. The size limits match those ParseWindowFrame
    // enforces at the receiver.
    if (!record || !fitsInt32(record->dwData) || record->cbData > MaxCopyDataBytes || record->cbData % 2 != 0
        || (record->cbData > 0 && !record->lpData))
        return std::nullopt;
    frame.lParam = std::int32_t(record->dwData);
    frame.data = QByteArray(static_cast<const char *>(record->lpData), qsizetype(record->cbData));
    return frame;
}

SendStatus connectWithin(const QByteArray &path, SocketHandle &socket, Clock::time_point deadline)
{
    for (;;) {
        switch (ConnectToEndpoint(path, socket)) {
        case ConnectOutcome::Connected:
            return SendStatus::Delivered;
        case ConnectOutcome::NoListener:
            return SendStatus::NoWindow;
        case ConnectOutcome::Refused:
            return SendStatus::Failed;
        // A full backlog means a live listener, so the connection is retried every 5 ms until the
        // deadline.
        case ConnectOutcome::Busy:
            break;
        }
        if (Clock::now() >= deadline)
            return SendStatus::TimedOut;
        // With fd -1 there is no socket of its own to wait for, so the call only serves incoming
        // messages until the sooner of the deadline and the next retry.
        WindowServer::instance().WaitServing(-1, 0, std::min(deadline, Clock::now() + BusyRetry));
    }
}

// The endpoint path of a title, its folder checked once per runtime folder: once it has been found
// private and ours, nobody else can replace it.
QByteArray endpointPath(const QString &title)
{
    static QByteArray checkedFor;
    static QHash<QString, QByteArray> paths;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A changed XDG_RUNTIME_DIR names another folder, not yet checked, so every cached path is
    // dropped.
    if (runtime != checkedFor) {
        paths.clear();
        checkedFor = runtime;
    }
    const auto found = paths.constFind(title);
    if (found != paths.constEnd())
        return *found;
    const QByteArray path = WindowEndpointPath(title);
    // Clearing once more than 64 titles are held keeps the cache at no more than 65 entries.
    if (paths.size() > 64)
        paths.clear();
    paths.insert(title, path);
    return path;
}

SendResult sendOverWire(const QString &title, const QByteArray &request, Clock::time_point deadline)
{
    // No frame goes out that could not be answered in time: a sender that gives up has lost it.
    if (Clock::now() >= deadline)
        return {SendStatus::TimedOut, 0};
    QByteArray path;
    try {
        // A refused folder, or a title no endpoint can have, means no window can exist under it.
        path = endpointPath(title);
    } catch (const basic::RuntimeError &) {
        return {SendStatus::NoWindow, 0};
    }
    SocketHandle socket;
    const SendStatus connected = connectWithin(path, socket, deadline);
    if (connected != SendStatus::Delivered)
        return {connected, 0};

    WindowServer &server = WindowServer::instance();
    qsizetype sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL makes a peer that already closed give an EPIPE error, which ends as Failed,
        // instead of a signal to this process.
        const ssize_t wrote = ::send(socket.fd(), request.constData() + sent, std::size_t(request.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return {SendStatus::Failed, 0};
        // Zero means the deadline passed before the socket became writable; a write of 0 bytes
        // also waits here.
        if (server.WaitServing(socket.fd(), POLLOUT, deadline) == 0)
            return {SendStatus::TimedOut, 0};
    }

    char reply[FrameReplySize];
    std::size_t received = 0;
    // The answer cannot be there yet: wait first, then read.
    if (server.WaitServing(socket.fd(), POLLIN, deadline) == 0)
        return {SendStatus::TimedOut, 0};
    while (received < sizeof reply) {
        const ssize_t got = ::recv(socket.fd(), reply + received, sizeof reply - received, MSG_DONTWAIT);
        if (got > 0) {
            received += std::size_t(got);
            continue;
        }
        // End of stream before four bytes: the peer closed without answering.
        if (got == 0)
            return {SendStatus::Failed, 0};
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return {SendStatus::Failed, 0};
        if (server.WaitServing(socket.fd(), POLLIN, deadline) == 0)
            return {SendStatus::TimedOut, 0};
    }
    // Exactly four bytes arrived, so ParseFrameReply always has a value here.
    return {SendStatus::Delivered, LRESULT(*ParseFrameReply(reply, sizeof reply))};
}

} // namespace

WindowHandle FindWindow(const QString &title)
{
    WindowHandle handle;
    handle.m_title = title;
    if (StatusWindow *window = StatusWindow::FindLocal(title)) {
        handle.m_local = window;
        handle.m_isLocal = true;
        handle.m_found = true;
        return handle;
    }
    try {
        SocketHandle probe;
        // Busy counts as found, since a full backlog still means a program listens there. The
        // probe connection closes when probe leaves this block.
        const ConnectOutcome outcome = ConnectToEndpoint(endpointPath(title), probe);
        handle.m_found = outcome == ConnectOutcome::Connected || outcome == ConnectOutcome::Busy;
    } catch (const basic::RuntimeError &) {
        handle.m_found = false; // no usable runtime folder, or a title no endpoint can have
    }
    return handle;
}

UINT RegisterWindowMessage(const QString &name)
{
    if (name.isEmpty())
        return 0;
    std::uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    // hash % 0x4000 is at most 0x3FFF, so every nonempty name maps into 0xC000..0xFFFF, the range
    // IsRegisteredMessage accepts.
    return FirstRegisteredMessage + hash % 0x4000;
}

QString SendStatusText(SendStatus status)
{
    switch (status) {
    case SendStatus::Delivered:
        return QStringLiteral("delivered");
    case SendStatus::NoWindow:
        return QStringLiteral("no such window");
    case SendStatus::TimedOut:
        return QStringLiteral("no answer in time");
    case SendStatus::Failed:
        return QStringLiteral("the window closed the connection without an answer");
    case SendStatus::BadMessage:
        return QStringLiteral("the message cannot be sent to another program");
    }
    return {};
}

SendResult TrySendMessage(const WindowHandle &window, UINT message, WPARAM wParam, LPARAM lParam,
                          std::chrono::milliseconds bound)
{
    if (window.isNull())
        return {SendStatus::NoWindow, 0};
    if (window.isLocal()) {
        StatusWindow *const local = window.local();
        // The QPointer is null once the window was destroyed after FindWindow.
        if (!local)
            return {SendStatus::NoWindow, 0};
        // A local window gets any message, unchecked and without a bound.
        return {SendStatus::Delivered, local->Dispatch(message, wParam, lParam)};
    }
    const std::optional<WindowFrame> frame = frameFor(message, wParam, lParam);
    if (!frame)
        return {SendStatus::BadMessage, 0};
    // The deadline stays on this thread's stack until sendOverWire returns, so sends from messages
    // handled meanwhile inherit it.
    const SendInProgress send(Clock::now() + bound);
    return sendOverWire(window.title(), EncodeWindowFrame(*frame), send.deadline());
}

LRESULT SendMessage(const WindowHandle &window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A failed send yields SendResult's default result, 0.
    return TrySendMessage(window, message, wParam, lParam).result;
}

} // namespace platform

#include "common/platform/windows/WindowServer.h"

#include "common/platform/windows/StatusWindow.h"

#include <QSocketNotifier>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <sys/socket.h>

namespace platform {
namespace {

// A notifier goes before its descriptor is closed, and never from inside its own signal.
struct NotifierDeleter
{
    void operator()(QSocketNotifier *notifier) const
    {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
};
using NotifierPtr = std::unique_ptr<QSocketNotifier, NotifierDeleter>;

constexpr std::size_t ReadChunk = 64 * 1024;
// Connections taken from an endpoint's backlog in one go.
constexpr int AcceptBatch = 16;

// True while the sender still holds its end of the connection, waiting for the answer. A sender
// that closed it (it gave up, or never waited) is reported as a hang-up whatever is asked for.
bool senderStillWaits(int fd)
{
    pollfd probe {fd, 0, 0};
    return ::poll(&probe, 1, 0) == 0 || (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

} // namespace

// Members are destroyed in reverse order: the notifier before the socket it watches.
struct WindowServer::Listener
{
    StatusWindow *window = nullptr;
    std::unique_ptr<WindowEndpoint> endpoint;
    NotifierPtr notifier;
};

struct WindowServer::Incoming
{
    explicit Incoming(std::size_t &serverPendingBytes) : pendingBytes(serverPendingBytes) { }
    ~Incoming() { pendingBytes -= frameSize; }
    Incoming(const Incoming &) = delete;
    Incoming &operator=(const Incoming &) = delete;

    SocketHandle socket;
    QPointer<StatusWindow> window;
    QByteArray buffer;
    Clock::time_point deadline;
    NotifierPtr notifier;
    std::size_t &pendingBytes;
    std::size_t frameSize = 0; // counted in pendingBytes once the header tells it
};

WindowServer &WindowServer::instance()
{
    // Never destroyed: it may be used until the very end, after the application object is gone.
    static WindowServer *const server = [] {
        auto *created = new WindowServer;
        // At exit the files of windows still open go, so that no stale file is left behind.
        std::atexit([] {
            for (auto &listener : WindowServer::instance().m_listeners) {
                (void)listener->notifier.release();
                listener->endpoint.reset();
            }
        });
        return created;
    }();
    return *server;
}

WindowServer::WindowServer()
{
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] { dropExpired(); });
}

WindowServer::~WindowServer() = default;

void WindowServer::Publish(StatusWindow *window, std::unique_ptr<WindowEndpoint> endpoint)
{
    auto listener = std::make_unique<Listener>();
    listener->window = window;
    listener->notifier.reset(new QSocketNotifier(endpoint->fd(), QSocketNotifier::Read));
    listener->notifier->setEnabled(canDispatch());
    const int fd = endpoint->fd();
    connect(listener->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { serveFd(fd); });
    listener->endpoint = std::move(endpoint);
    m_listeners.push_back(std::move(listener));
}

void WindowServer::Withdraw(StatusWindow *window)
{
    std::erase_if(m_listeners, [window](const auto &listener) { return listener->window == window; });
    std::erase_if(m_incoming,
                  [window](const auto &incoming) { return !incoming->window || incoming->window == window; });
    rearmDeadlineTimer();
}

bool WindowServer::IsPublished(const StatusWindow *window) const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [window](const auto &listener) { return listener->window == window; });
}

short WindowServer::WaitServing(int fd, short events, Clock::time_point deadline)
{
    std::vector<pollfd> fds;
    for (;;) {
        // Deep inside nested messages only our own answer is awaited; the endpoints wait for later.
        const bool serving = canDispatch();
        if (serving)
            dropExpired();
        fds.clear();
        fds.push_back(pollfd {fd, events, 0}); // a negative fd is ignored by poll
        if (serving)
            appendPollFds(fds);
        const Clock::time_point wake = serving ? std::min(deadline, nextDeadline()) : deadline;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
        const int ready = ::poll(fds.data(), fds.size(), int(std::clamp<long long>(wait, 0, 60000)));
        if (ready < 0 && errno != EINTR)
            return 0;
        const short mine = fds.front().revents;
        if (ready > 0) {
            // Messages sent to us while we wait are handled before our own send goes on.
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents != 0)
                    serveFd(fds[i].fd);
            }
        }
        if (fd >= 0 && mine != 0)
            return mine;
        if (Clock::now() >= deadline)
            return 0;
    }
}

void WindowServer::serveFd(int fd)
{
    if (!canDispatch())
        return;
    for (const auto &listener : m_listeners) {
        if (listener->endpoint->fd() == fd) {
            acceptOn(listener->window);
            return;
        }
    }
    for (const auto &incoming : m_incoming) {
        if (incoming->socket.fd() == fd) {
            readFrom(incoming.get());
            return;
        }
    }
}

void WindowServer::acceptOn(StatusWindow *window)
{
    // A few at a time: under a stream of connections the caller (an event loop, or a send that
    // waits for its answer) must get its turn. A message handled below may also nest as deep as
    // allowed: the rest then waits in the backlog.
    for (int batch = 0; batch < AcceptBatch && canDispatch(); ++batch) {
        // Looked up each time: a message handled below may close the window.
        const auto listener = std::find_if(m_listeners.begin(), m_listeners.end(),
                                           [window](const auto &entry) { return entry->window == window; });
        if (listener == m_listeners.end())
            return;
        SocketHandle socket = (*listener)->endpoint->Accept();
        if (!socket.isValid())
            return;
        if (!makeRoom(1, 0))
            continue; // closed: every pending connection is still young

        auto incoming = std::make_unique<Incoming>(m_pendingBytes);
        incoming->socket = std::move(socket);
        incoming->window = window;
        incoming->deadline = Clock::now() + FrameTimeout;
        Incoming *const raw = incoming.get();
        m_incoming.push_back(std::move(incoming));
        // The frame usually follows the connection at once: read it without another wake-up, and
        // watch the connection only when the frame is not whole yet.
        if (readFrom(raw))
            watch(raw);
    }
}

bool WindowServer::makeRoom(std::size_t connections, std::size_t bytes, const Incoming *keep)
{
    // A frame comes whole within milliseconds from a working sender: a connection that has waited
    // longer is the least likely to bring one. One that is still young is never closed for room,
    // or a stream of new connections could close each working one before its frame is read.
    const Clock::time_point stalledIfBefore = Clock::now() + FrameTimeout - StallTime;
    bool closed = false;
    while (m_incoming.size() + connections > MaxPendingConnections || m_pendingBytes + bytes > MaxPendingBytes) {
        auto oldest = m_incoming.end();
        for (auto it = m_incoming.begin(); it != m_incoming.end(); ++it) {
            if (it->get() != keep && (*it)->deadline <= stalledIfBefore
                && (oldest == m_incoming.end() || (*it)->deadline < (*oldest)->deadline))
                oldest = it;
        }
        if (oldest == m_incoming.end())
            break;
        m_incoming.erase(oldest);
        closed = true;
    }
    if (closed)
        rearmDeadlineTimer();
    return m_incoming.size() + connections <= MaxPendingConnections && m_pendingBytes + bytes <= MaxPendingBytes;
}

void WindowServer::watch(Incoming *incoming)
{
    const int fd = incoming->socket.fd();
    incoming->notifier.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
    incoming->notifier->setEnabled(canDispatch());
    connect(incoming->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { serveFd(fd); });
    rearmDeadlineTimer();
}

bool WindowServer::readFrom(Incoming *incoming)
{
    QByteArray &buffer = incoming->buffer;
    for (;;) {
        const FrameParse parse = ParseWindowFrame(buffer.constData(), std::size_t(buffer.size()));
        if (parse.state == FrameState::Malformed) {
            takeIncoming(incoming);
            return false;
        }
        if (parse.state == FrameState::Complete) {
            deliver(takeIncoming(incoming), parse.frame);
            return false;
        }
        const auto have = std::size_t(buffer.size());
        if (parse.size != 0 && incoming->frameSize == 0) {
            // The frame's bytes are counted against the limit before they are read.
            if (!makeRoom(0, parse.size, incoming)) {
                takeIncoming(incoming);
                return false;
            }
            incoming->frameSize = parse.size;
            m_pendingBytes += parse.size;
            buffer.reserve(qsizetype(parse.size));
        }
        const std::size_t want = std::min(ReadChunk, (parse.size != 0 ? parse.size : FrameHeaderSize) - have);
        buffer.resize(qsizetype(have + want));
        const ssize_t got = ::recv(incoming->socket.fd(), buffer.data() + have, want, 0);
        buffer.resize(qsizetype(have + std::size_t(std::max<ssize_t>(got, 0))));
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        takeIncoming(incoming); // the peer closed before its frame was whole
        return false;
    }
}

void WindowServer::deliver(std::unique_ptr<Incoming> incoming, const WindowFrame &frame)
{
    if (!incoming)
        return;
    incoming->notifier.reset();
    StatusWindow *const window = incoming->window;
    if (!window)
        return; // a closed window answers nothing
    // Checked right before the call: a sender that has gone counts the message as lost, so it must
    // not take effect now.
    if (!senderStillWaits(incoming->socket.fd()))
        return;
    LRESULT result = 0;
    if (++m_dispatchDepth == MaxDispatchDepth)
        pause();
    try {
        if (frame.message == WM_COPYDATA) {
            // The receiver reads the text during the call; the bytes live until it returns.
            COPYDATASTRUCT record;
            record.dwData = frame.lParam;
            record.cbData = std::uint32_t(frame.data.size());
            record.lpData = frame.data.constData();
            result = window->Dispatch(WM_COPYDATA, frame.wParam, reinterpret_cast<LPARAM>(&record));
        } else {
            result = window->Dispatch(frame.message, frame.wParam, frame.lParam);
        }
    } catch (const std::exception &error) {
        // A handler's failure must not take the program down with it; the sender still gets 0.
        const QString title = incoming->window ? incoming->window->title() : QString();
        qWarning("Window \"%s\": message 0x%x failed: %s", qPrintable(title), frame.message, error.what());
    }
    if (m_dispatchDepth-- == MaxDispatchDepth)
        resume();
    const QByteArray reply = EncodeFrameReply(static_cast<std::int32_t>(result));
    // A fresh connection has room for four bytes; a sender that gave up already just misses them.
    (void)::send(incoming->socket.fd(), reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::unique_ptr<WindowServer::Incoming> WindowServer::takeIncoming(Incoming *incoming)
{
    const auto found = std::find_if(m_incoming.begin(), m_incoming.end(),
                                    [incoming](const auto &entry) { return entry.get() == incoming; });
    if (found == m_incoming.end())
        return nullptr;
    std::unique_ptr<Incoming> taken = std::move(*found);
    m_incoming.erase(found);
    if (taken->notifier)
        rearmDeadlineTimer();
    return taken;
}

void WindowServer::dropExpired()
{
    if (m_pausedSince)
        return;
    const Clock::time_point now = Clock::now();
    std::erase_if(m_incoming, [now](const auto &incoming) { return incoming->deadline <= now; });
    rearmDeadlineTimer();
}

void WindowServer::rearmDeadlineTimer()
{
    if (m_incoming.empty() || m_pausedSince) {
        m_deadlineTimer.stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextDeadline() - Clock::now()).count();
    m_deadlineTimer.start(int(std::max<long long>(wait, 0)));
}

void WindowServer::pause()
{
    m_pausedSince = Clock::now();
    m_deadlineTimer.stop();
    for (const auto &listener : m_listeners)
        listener->notifier->setEnabled(false);
    for (const auto &incoming : m_incoming) {
        if (incoming->notifier)
            incoming->notifier->setEnabled(false);
    }
}

void WindowServer::resume()
{
    if (!m_pausedSince)
        return;
    // A sender is not to blame for the time we did not read: its frame's clock resumes where it was.
    const Clock::duration paused = Clock::now() - *m_pausedSince;
    m_pausedSince.reset();
    for (const auto &incoming : m_incoming) {
        incoming->deadline += paused;
        if (incoming->notifier)
            incoming->notifier->setEnabled(true);
    }
    for (const auto &listener : m_listeners)
        listener->notifier->setEnabled(true);
    rearmDeadlineTimer();
}

void WindowServer::appendPollFds(std::vector<pollfd> &fds) const
{
    for (const auto &listener : m_listeners)
        fds.push_back(pollfd {listener->endpoint->fd(), POLLIN, 0});
    for (const auto &incoming : m_incoming)
        fds.push_back(pollfd {incoming->socket.fd(), POLLIN, 0});
}

WindowServer::Clock::time_point WindowServer::nextDeadline() const
{
    Clock::time_point next = Clock::time_point::max();
    for (const auto &incoming : m_incoming)
        next = std::min(next, incoming->deadline);
    return next;
}

} // namespace platform

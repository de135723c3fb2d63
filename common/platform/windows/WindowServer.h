#pragma once

#include "common/platform/windows/WindowEndpoint.h"
#include "common/platform/windows/WindowFrame.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct pollfd;

namespace platform {

class StatusWindow;

// Serves the endpoints of this process's status windows on the window thread: accepts connections,
// reads their frames (each within FrameTimeout, else dropped), hands each message to its window's
// procedure and writes the result back. It runs from the Qt event loop, and from WaitServing while a
// send of this process waits for its reply, so that messages sent to our windows are still handled
// then, and nothing else is.
//
// A frame is handed on only while its sender still waits for the answer: one whose sender has hung
// up (it gave up, or never meant to wait) is dropped, so that no message arrives after its sender
// counted it as lost. A procedure may send in turn and so serve again from inside a message; that
// nesting stops at MaxDispatchDepth messages in handling, after which the endpoints wait until the
// innermost message is done.
class WindowServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowServer)

public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds FrameTimeout {2000};
    // Connections waiting for their frames, and the bytes of those frames together. A working
    // sender's frame arrives within milliseconds; room for a new connection or frame beyond these
    // limits is made by closing the connection that has waited longest, once it has waited
    // StallTime, else the newcomer is closed. So idle or slow connections lock nobody out, and
    // the memory they take stays bounded.
    static constexpr std::size_t MaxPendingConnections = 256;
    static constexpr std::size_t MaxPendingBytes = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds StallTime {100};
    // Messages in handling at once, one inside the other's send.
    static constexpr int MaxDispatchDepth = 4;

    static WindowServer &instance();

    // Starts serving the window's endpoint (the server takes it); Withdraw closes it and every
    // connection still on its way to the window.
    void Publish(StatusWindow *window, std::unique_ptr<WindowEndpoint> endpoint);
    void Withdraw(StatusWindow *window);
    bool IsPublished(const StatusWindow *window) const;

    // Waits until fd (or nothing, with -1) is ready for events or the deadline passes, serving this
    // process's status windows meanwhile (unless MaxDispatchDepth messages are in handling). Returns
    // the fd's revents, 0 at the deadline.
    short WaitServing(int fd, short events, Clock::time_point deadline);

    // Messages in handling right now, one inside the other.
    int DispatchDepth() const { return m_dispatchDepth; }

private:
    struct Listener;
    struct Incoming;

    WindowServer();
    ~WindowServer() override;

    bool canDispatch() const { return m_dispatchDepth < MaxDispatchDepth; }
    void serveFd(int fd);
    void acceptOn(StatusWindow *window);
    // Closes stalled connections, longest waiting first, until `connections` more connections and
    // `bytes` more frame bytes fit (never `keep`); false when they cannot.
    bool makeRoom(std::size_t connections, std::size_t bytes, const Incoming *keep = nullptr);
    // Reads what has arrived; true while the frame is still incomplete.
    bool readFrom(Incoming *incoming);
    void watch(Incoming *incoming);
    void deliver(std::unique_ptr<Incoming> incoming, const WindowFrame &frame);
    std::unique_ptr<Incoming> takeIncoming(Incoming *incoming);
    void dropExpired();
    void rearmDeadlineTimer();
    // While no message can be handed on, the endpoints are not watched and the frames' clocks stop.
    void pause();
    void resume();
    void appendPollFds(std::vector<pollfd> &fds) const;
    Clock::time_point nextDeadline() const;

    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<std::unique_ptr<Incoming>> m_incoming;
    QTimer m_deadlineTimer;
    int m_dispatchDepth = 0;
    std::size_t m_pendingBytes = 0; // the frame sizes of the pending connections, once known
    // While no message can be handed on: since when. The frames' time does not run meanwhile.
    std::optional<Clock::time_point> m_pausedSince;
};

} // namespace platform

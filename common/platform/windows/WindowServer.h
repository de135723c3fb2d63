#pragma once

#include "common/platform/windows/WindowEndpoint.h"
#include "common/platform/windows/WindowFrame.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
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
class WindowServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowServer)

public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds FrameTimeout { 2000 };
    // Connections waiting for their frame; more are closed at once.
    static constexpr std::size_t MaxPendingConnections = 64;

    static WindowServer &instance();

    // Starts serving the window's endpoint (the server takes it); Withdraw closes it and every
    // connection still on its way to the window.
    void Publish(StatusWindow *window, std::unique_ptr<WindowEndpoint> endpoint);
    void Withdraw(StatusWindow *window);
    bool IsPublished(const StatusWindow *window) const;

    // Waits until fd (or nothing, with -1) is ready for events or the deadline passes, serving this
    // process's status windows meanwhile. Returns the fd's revents, 0 at the deadline.
    short WaitServing(int fd, short events, Clock::time_point deadline);

private:
    struct Listener;
    struct Incoming;

    WindowServer();
    ~WindowServer() override;

    void serveFd(int fd);
    void acceptOn(StatusWindow *window);
    // Reads what has arrived; true while the frame is still incomplete.
    bool readFrom(Incoming *incoming);
    void watch(Incoming *incoming);
    void deliver(std::unique_ptr<Incoming> incoming, const WindowFrame &frame);
    std::unique_ptr<Incoming> takeIncoming(Incoming *incoming);
    void dropExpired();
    void rearmDeadlineTimer();
    void appendPollFds(std::vector<pollfd> &fds) const;
    Clock::time_point nextDeadline() const;

    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<std::unique_ptr<Incoming>> m_incoming;
    QTimer m_deadlineTimer;
};

} // namespace platform

/*
 * Watches one process for its end. It prefers a process descriptor, whose QSocketNotifier fires
 * once the process ends; without one it polls kill(pid, 0) every PollIntervalMs. Both paths lead
 * to end(), which stops further notices and emits ended(). m_watching stays false when neither
 * path could start.
 */
#include "common/platform/shell/ProcessEndWatch.h"

#include "common/platform/shell/ProcessDescriptor.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace platform {
namespace {

// Without process descriptors (a kernel before 5.3) the number is asked after now and then.
constexpr int PollIntervalMs = 500;

} // namespace

ProcessEndWatch::ProcessEndWatch(qint64 pid, QObject *parent) : QObject(parent)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return;
    m_pidFd = OpenProcessDescriptor(pid);
    if (m_pidFd >= 0) {
        // Readable once the process has ended, reaped or not.
        m_notifier = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ProcessEndWatch::end);
        m_watching = true;
        return;
    }
    // ESRCH from the descriptor call means the process is gone. Any other failure, such as ENOSYS,
    // is checked once with kill(). When the number is gone, m_watching stays false and no timer is
    // made.
    if (errno == ESRCH || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return;
    m_poll = new QTimer(this);
    m_poll->setInterval(PollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, [this, pid] {
        // Only ESRCH counts as ended: EPERM means the process exists but belongs to someone else.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            end();
    });
    m_poll->start();
    m_watching = true;
}

ProcessEndWatch::~ProcessEndWatch()
{
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // descriptor.
    delete m_notifier;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

void ProcessEndWatch::end()
{
    // A descriptor of an ended process stays readable, so the notifier would keep firing and
    // ended() would come again.
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    emit ended();
}

} // namespace platform

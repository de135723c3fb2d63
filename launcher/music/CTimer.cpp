#include "launcher/music/CTimer.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace launcher {

CTimer::CTimer() = default;

CTimer::~CTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void CTimer::SetEnabled(bool newEnabled)
{
    if (m_enabled && m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_enabled = newEnabled;
    // Precise: a coarse timer may drift by 5 %, seconds over a track's length.
    if (m_interval > 0 && newEnabled)
        m_timerId = startTimer(m_interval, Qt::PreciseTimer);
}

void CTimer::SetInterval(int newInterval)
{
    if (newInterval < 0)
        return;
    m_interval = newInterval;
    SetEnabled(m_enabled);
}

void CTimer::RaiseTimer()
{
    emit Timer();
}

void CTimer::timerEvent(QTimerEvent *event)
{
    if (m_timerId == 0 || event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // The counted reference that keeps this timer alive while its listener runs.
    std::shared_ptr<CTimer> self = weak_from_this().lock();
    RaiseTimer();
    if (self && self.use_count() == 1) {
        // Every owner let go while the listener ran: no tick follows, and the timer ends as soon as
        // this tick's delivery is over rather than inside it.
        SetEnabled(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [last = std::move(self)] {}, Qt::QueuedConnection);
    }
}

} // namespace launcher

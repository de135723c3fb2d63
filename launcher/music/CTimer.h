#pragma once

#include <QObject>

#include <memory>

namespace launcher {

// An interval timer without a window of its own: set Interval and Enabled, and Timer is raised every
// Interval milliseconds on the thread that made it (the window thread) until it is disabled or ends.
// Owners hold it in a shared_ptr (std::make_shared): while a listener of Timer runs, the timer holds
// a reference to itself, so a listener that lets go of the owner's reference (or of the owner) does
// not pull the timer out from under the tick; it then ends right after the listener returns.
class CTimer final : public QObject, public std::enable_shared_from_this<CTimer>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTimer)

public:
    CTimer();
    ~CTimer() override;

    // Whether the timer runs; false for a new one. Writing stops a running timer and, with true and
    // an Interval above 0, starts it again, counting from now.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool newEnabled);

    // Milliseconds; 0 for a new timer. A negative value is ignored; any other is stored and Enabled
    // written again with its value, which restarts a running timer with the new interval.
    int Interval() const { return m_interval; }
    void SetInterval(int newInterval);

    // Raises Timer. Only the tick calls it.
    void RaiseTimer();

signals:
    void Timer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool m_enabled = false;
    int m_interval = 0;
    int m_timerId = 0; // the running system timer, 0 when none
};

} // namespace launcher

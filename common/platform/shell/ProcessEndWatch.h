#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace platform {

// Tells when a process of the user's ends, a child or not. A process descriptor follows that very
// process: a later one that gets the same number is never taken for it.
class ProcessEndWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessEndWatch)

public:
    explicit ProcessEndWatch(qint64 pid, QObject *parent = nullptr);
    ~ProcessEndWatch() override;

    // False when the process had ended before the watch began (or is no process number at all):
    // ended() then never comes.
    bool watching() const { return m_watching; }

signals:
    // Once, as the event loop runs after the process has ended.
    void ended();

private:
    void end();

    int m_pidFd = -1;
    bool m_watching = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};

} // namespace platform

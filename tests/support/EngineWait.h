#pragma once

// Waiting in tests that drive the HTML engine. QTest::qWaitFor and the QTRY_ macros process events
// in short bursts between sleeps, which starves the engine (a page then takes seconds to finish);
// a real event loop lets it run at its own pace.

#include <QEventLoop>
#include <QTimer>

template <typename Predicate>
bool waitUntil(Predicate done, int timeoutMs = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

// Lets the event loop run for a while.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

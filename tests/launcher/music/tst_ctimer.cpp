// The interval timer: ticks every Interval while Enabled, restarts on writes, ignores negative
// intervals, and survives a listener that lets go of it during a tick.
#include "launcher/music/CTimer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using launcher::CTimer;

class tst_CTimer : public QObject
{
    Q_OBJECT

private slots:
    void newTimer_isDisabledWithIntervalZero()
    {
        CTimer timer;
        QCOMPARE(timer.Enabled(), false);
        QCOMPARE(timer.Interval(), 0);
    }

    void intervalZero_neverTicks()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.SetEnabled(true);
        QCOMPARE(timer.Enabled(), true);
        QTest::qWait(300);
        QCOMPARE(ticks.size(), 0);
    }

    void enabled_ticksEveryInterval_untilDisabled()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.SetInterval(100);
        QCOMPARE(ticks.size(), 0);
        timer.SetEnabled(true);
        QTest::qWait(1050);
        QVERIFY2(ticks.size() >= 5 && ticks.size() <= 11, qPrintable(QString::number(ticks.size())));
        timer.SetEnabled(false);
        const qsizetype stopped = ticks.size();
        QTest::qWait(300);
        QCOMPARE(ticks.size(), stopped);
    }

    // Writing Interval (or Enabled true) to a running timer counts the interval again from then.
    void write_restartsTheCount_data()
    {
        QTest::addColumn<bool>("writeInterval");
        QTest::newRow("Interval") << true;
        QTest::newRow("Enabled true") << false;
    }

    void write_restartsTheCount()
    {
        QFETCH(bool, writeInterval);
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.SetInterval(600);
        timer.SetEnabled(true);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(300);
        if (writeInterval)
            timer.SetInterval(600);
        else
            timer.SetEnabled(true);
        QVERIFY(ticks.wait(3000));
        // 900 ms after the start, not 600.
        QVERIFY2(clock.elapsed() >= 850, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(timer.Interval(), 600);
        QCOMPARE(timer.Enabled(), true);
    }

    void negativeInterval_isIgnoredEntirely()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.SetInterval(600);
        timer.SetEnabled(true);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(300);
        timer.SetInterval(-1);
        QCOMPARE(timer.Interval(), 600);
        QCOMPARE(timer.Enabled(), true);
        QVERIFY(ticks.wait(3000));
        // Not restarted: the tick comes 600 ms after the start, not 900 ms.
        QVERIFY2(clock.elapsed() < 850, qPrintable(QString::number(clock.elapsed())));
    }

    void negativeInterval_onANewTimer_neverTicks()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.SetInterval(-1000);
        timer.SetEnabled(true);
        QCOMPARE(timer.Interval(), 0);
        QTest::qWait(300);
        QCOMPARE(ticks.size(), 0);
    }

    void raiseTimer_raisesTheEventAtOnce()
    {
        CTimer timer;
        QSignalSpy ticks(&timer, &CTimer::Timer);
        timer.RaiseTimer();
        QCOMPARE(ticks.size(), 1);
    }

    // An owner whose listener lets go of the timer (or of the owner itself) inside Timer: the tick
    // completes, no further tick follows, and the timer ends.
    void listenerReleasingTheOwnersReference_endsTheTimerSafely()
    {
        struct Owner
        {
            std::shared_ptr<CTimer> Timer1;
        };
        auto owner = std::make_unique<Owner>();
        owner->Timer1 = std::make_shared<CTimer>();
        const QPointer<CTimer> watch = owner->Timer1.get();
        int ticks = 0;
        connect(owner->Timer1.get(), &CTimer::Timer, this, [&] {
            ++ticks;
            owner.reset(); // the owner and its reference go
        });
        watch->SetInterval(50);
        watch->SetEnabled(true);
        QTRY_COMPARE(ticks, 1);
        QTRY_VERIFY(watch.isNull());
        QTest::qWait(200);
        QCOMPARE(ticks, 1);
    }

    void replacingTheTimer_stopsTheOldOne()
    {
        auto first = std::make_shared<CTimer>();
        QSignalSpy ticks(first.get(), &CTimer::Timer);
        first->SetInterval(50);
        first->SetEnabled(true);
        QVERIFY(ticks.wait(1000));
        const QPointer<CTimer> old = first.get();
        first = std::make_shared<CTimer>();
        QVERIFY(old.isNull());
    }
};

QTEST_GUILESS_MAIN(tst_CTimer)
#include "tst_ctimer.moc"

// Timers on the injected clock: the product clock runs them on a QTimer, the
// test clock on its own time, in order, each timeout once.

#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include "helpers/clock_timer.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Which timer fired, and when on the clock.
struct TimerLog {
    QStringList fired;
    void follow(ClockTimer& timer, const QString& name)
    {
        QObject::connect(&timer, &ClockTimer::timeout, [this, name] {
            fired << QStringLiteral("%1@%2").arg(name).arg(Clock::current().monotonicMs() - 1000000);
        });
    }
};

} // namespace

class TestClockTimer : public QObject {
    Q_OBJECT
private slots:
    // Every timeout the advanced time covers, in order of time, a repeating
    // timer once per period; nothing before its time.
    void advanceFiresEveryTimeoutInOrder()
    {
        testsupport::FakeClock clock;
        ClockTimer poll, debounce;
        TimerLog log;
        log.follow(poll, QStringLiteral("poll"));
        log.follow(debounce, QStringLiteral("debounce"));
        debounce.setSingleShot(true);
        poll.start(100);
        debounce.start(250);
        clock.advance(99);
        QVERIFY(log.fired.isEmpty());
        clock.advance(301);
        QCOMPARE(log.fired, QStringList({"poll@100", "poll@200", "debounce@250", "poll@300", "poll@400"}));
        QVERIFY(poll.isActive());
        QVERIFY(!debounce.isActive());
        QCOMPARE(clock.msToNextTimeout(), 100);
    }

    // Stopped, restarted or deleted, a timer fires as its last start says.
    void stopRestartAndDelete()
    {
        testsupport::FakeClock clock;
        TimerLog log;
        ClockTimer debounce;
        debounce.setSingleShot(true);
        log.follow(debounce, QStringLiteral("save"));
        debounce.start(200);
        clock.advance(150);
        debounce.start(200); // another drop: the save waits again
        clock.advance(150);
        QVERIFY(log.fired.isEmpty());
        clock.advance(50);
        QCOMPARE(log.fired, QStringList({"save@350"}));

        auto gone = std::make_unique<ClockTimer>();
        log.follow(*gone, QStringLiteral("gone"));
        gone->start(10);
        ClockTimer stopped;
        log.follow(stopped, QStringLiteral("stopped"));
        stopped.start(10);
        stopped.stop();
        gone.reset();
        clock.advance(100);
        QCOMPARE(log.fired, QStringList({"save@350"}));
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A timeout may start, stop or delete timers, itself too.
    void timeoutsChangeTimers()
    {
        testsupport::FakeClock clock;
        TimerLog log;
        auto owner = std::make_unique<QObject>();
        ClockTimer::singleShot(50, owner.get(), [&] { owner.reset(); });
        QPointer<QObject> watched = owner.get();
        ClockTimer::singleShot(60, watched, [&] { log.fired << QStringLiteral("after its context went"); });
        ClockTimer chained;
        chained.setSingleShot(true);
        connect(&chained, &ClockTimer::timeout, [&] {
            log.fired << QStringLiteral("chained@%1").arg(Clock::current().monotonicMs() - 1000000);
            if (log.fired.size() < 3)
                chained.start(30);
        });
        chained.start(30);
        clock.advance(1000);
        QVERIFY(!watched);
        QCOMPARE(log.fired, QStringList({"chained@30", "chained@60", "chained@90"}));
    }

    // No delay: the event loop runs it, as in the product.
    void zeroDelayRunsOnTheEventLoop()
    {
        testsupport::FakeClock clock;
        int ran = 0;
        ClockTimer::singleShot(0, [&] { ++ran; });
        QCOMPARE(ran, 0);
        QVERIFY(clock.settle());
        QCOMPARE(ran, 1);

        // One that never settles stops the clock instead of being skipped.
        ClockTimer busy;
        busy.start(0);
        clock.setSettleLimit(50);
        QVERIFY(!clock.settle(50));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, clock.advance(10));
        QCOMPARE(clock.monotonicMs(), 1000000);
        busy.stop();
        clock.advance(10);
        QCOMPARE(clock.monotonicMs(), 1000010);
    }

    // A test clock that goes hands its timers over to the real one, due as
    // they were; without a test clock a timer is a QTimer.
    void handedOverToTheRealClock()
    {
        ClockTimer sweep;
        sweep.setSingleShot(true);
        int fired = 0;
        connect(&sweep, &ClockTimer::timeout, [&] { ++fired; });
        {
            testsupport::FakeClock clock;
            sweep.start(100000);
            clock.advance(99990);
        }
        QVERIFY(sweep.isActive());
        QVERIFY(testsupport::spinUntil([&] { return fired == 1; }));
        QVERIFY(!sweep.isActive());
    }
};

OVENLARK_TEST(TestClockTimer)
#include "tst_clock_timer.moc"

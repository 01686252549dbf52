/*
 * Exercises the coroutine helpers: withTimeout, spawnDetached, runQueued and SharedTask. Small
 * coroutines wait on delayMs or on a Release signal and count their completions through a
 * shared_ptr, so the count can be read outside the coroutine frame. testsupport::runTask returns a
 * task's result or rethrows its error. spinUntil turns the event loop until a condition holds,
 * which lets tests watch work that goes on after the caller has stopped waiting.
 */
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "helpers/app_logger.h"
#include "helpers/async.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Increments finished only after the delay, so a test can tell whether the work ran to its end.
QCoro::Task<int> slowValue(int ms, int value, std::shared_ptr<int> finished)
{
    co_await delayMs(ms);
    ++*finished;
    co_return value;
}

// Work that ends only when the test says so.
class Release : public QObject {
    Q_OBJECT
public:
    // Emits opened at once, resuming any heldValue suspended on it.
    void open() { emit opened(); }
signals:
    void opened();
};

QCoro::Task<int> heldValue(Release* release, int value, std::shared_ptr<int> finished)
{
    // Suspends until the next emission of opened, so the work ends only when the test calls
    // open().
    co_await qCoro(release, &Release::opened);
    ++*finished;
    co_return value;
}

QCoro::Task<int> slowFailure(int ms)
{
    co_await delayMs(ms);
    throw std::runtime_error("backend went away");
}

QCoro::Task<void> failsLater(int ms)
{
    co_await delayMs(ms);
    throw std::runtime_error("escaped after a wait");
}

QCoro::Task<void> failsAtOnce()
{
    // The unreachable co_return makes this a coroutine, so the throw is captured by the task
    // instead of escaping the call itself.
    throw std::runtime_error("escaped at once");
    co_return;
}

// Each call awaits the shared task inside its own task, so many awaiters can be outstanding at
// once.
QCoro::Task<int> awaitShared(SharedTask<int> shared) { co_return co_await shared.get(); }

QCoro::Task<QString> slowText(int ms, std::shared_ptr<int> runs)
{
    co_await delayMs(ms);
    ++*runs;
    co_return QStringLiteral("https://cdn.example/a.png");
}

QCoro::Task<QString> awaitSharedText(SharedTask<QString> shared) { co_return co_await shared.get(); }

// Jobs of runQueued that count how many run at once; job `failAt` fails.
struct QueueProbe {
    // running and most measure concurrency; started records the index of each job in the order it
    // began.
    int running = 0;
    int most = 0;
    QList<qsizetype> started;
    qsizetype failAt = -1;
};

QCoro::Task<void> probedJob(std::shared_ptr<QueueProbe> probe, qsizetype index)
{
    probe->started << index;
    // A failing job throws before raising running, so running still returns to 0.
    if (index == probe->failAt)
        throw std::runtime_error("job failed");
    probe->most = std::max(probe->most, ++probe->running);
    // Delays of 5, 10 and 15 ms make jobs finish out of order, while their starts must stay in
    // order.
    co_await delayMs(5 + int(index % 3) * 5);
    --probe->running;
}

QByteArray logText(const testsupport::TempHome& home)
{
    // The log file under the temporary home; if it is missing, the test reads an empty log.
    QFile f(home.filePath(QStringLiteral(".quorvel_admin/logs/quorvel-admin.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void withTimeoutRaisesAndTheWorkGoesOn()
    {
        auto finished = std::make_shared<int>(0);
        Release release;
        bool timedOut = false;
        try {
            // The 30 ms limit expires while heldValue is still suspended on its Release.
            testsupport::runTask(withTimeout(heldValue(&release, 7, finished), 30));
        } catch (const TimeoutError& e) {
            timedOut = true;
            QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("timeout"), Qt::CaseInsensitive));
        }
        QVERIFY(timedOut);
        QCOMPARE(*finished, 0);
        // The work was not cancelled by the timeout: it completes after open().
        release.open();
        QVERIFY(testsupport::spinUntil([&] { return *finished == 1; }));
    }

    void withTimeoutPassesResultsAndErrorsThrough()
    {
        auto finished = std::make_shared<int>(0);
        // The 2000 ms limit is far above the 5 ms work, so the result passes through unchanged.
        QCOMPARE(testsupport::runTask(withTimeout(slowValue(5, 42, finished), 2000)), 42);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testsupport::runTask(withTimeout(slowFailure(5), 2000)));
        try {
            testsupport::runTask(withTimeout(slowFailure(5), 2000));
        } catch (const TimeoutError&) {
            QFAIL("the work's own error must not turn into a time-out");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("backend went away"));
        }
    }

    void spawnDetachedLogsEscapedErrors_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("after a wait") << false;
        QTest::newRow("before the first wait") << true;
    }
    void spawnDetachedLogsEscapedErrors()
    {
        QFETCH(bool, atOnce);
        testsupport::TempHome home;
        spawnDetached(atOnce ? failsAtOnce() : failsLater(10));
        bool tick = false;
        // A 60 ms timer gives both variants time to fail and be logged before the log is read.
        QTimer::singleShot(60, [&] { tick = true; });
        QVERIFY(testsupport::spinUntil([&] { return tick; }));
        const QByteArray log = logText(home);
        // The log holds the header, then a line naming the escaped error.
        QVERIFY2(log.contains("Unhandled application error\nerror: escaped "), log.constData());
        QCOMPARE(log.count("Unhandled application error"), qsizetype(1));
    }

    void runQueuedKeepsAtMostSoManyInFlight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<int>("failAt");    // -1: none
        QTest::addColumn<int>("stopAfter"); // keepGoing answers false once so many have started; -1: never
        QTest::addColumn<int>("started");
        QTest::addColumn<int>("most");
        QTest::newRow("twenty, four at a time") << 20 << 4 << -1 << -1 << 20 << 4;
        QTest::newRow("fewer jobs than the limit") << 3 << 4 << -1 << -1 << 3 << 3;
        QTest::newRow("none") << 0 << 4 << -1 << -1 << 0 << 0;
        // Jobs 0 and 1 run (most 2); job 2 throws on start, so 3 started and no further job
        // begins.
        QTest::newRow("a failure starts nothing more") << 20 << 4 << 2 << -1 << 3 << 2;
        // keepGoing turns false once 6 have started, while at most 4 ever run at once.
        QTest::newRow("stopped from outside") << 20 << 4 << -1 << 6 << 6 << 4;
    }
    void runQueuedKeepsAtMostSoManyInFlight()
    {
        QFETCH(int, count);
        QFETCH(int, inFlight);
        QFETCH(int, failAt);
        QFETCH(int, stopAfter);
        auto probe = std::make_shared<QueueProbe>();
        probe->failAt = failAt;
        std::function<QCoro::Task<void>(qsizetype)> job = [probe](qsizetype i) { return probedJob(probe, i); };
        std::function<bool()> keepGoing;
        // Left empty for -1, which the rows treat as never stopping.
        if (stopAfter >= 0)
            keepGoing = [probe, stopAfter] { return probe->started.size() < stopAfter; };
        bool failed = false;
        try {
            testsupport::runTask(runQueued(count, inFlight, std::move(job), std::move(keepGoing)));
        } catch (const std::runtime_error& e) {
            failed = QString::fromUtf8(e.what()) == QLatin1String("job failed");
        }
        QCOMPARE(failed, failAt >= 0);
        // Every started job had ended before runQueued returned or threw.
        QCOMPARE(probe->running, 0); // every started job ended first
        QTEST(int(probe->started.size()), "started");
        QTEST(probe->most, "most");
        for (qsizetype i = 0; i < probe->started.size(); ++i)
            QCOMPARE(probe->started[i], i); // in order
    }

    void sharedTaskServesManyAwaitersWithOneRun()
    {
        auto runs = std::make_shared<int>(0);
        SharedTask<int> shared(slowValue(30, 42, runs));
        std::vector<SharedTask<int>> waiters;
        for (int i = 0; i < 10; ++i)
            waiters.emplace_back(awaitShared(shared));
        QVERIFY(testsupport::spinUntil([&] {
            return std::all_of(waiters.begin(), waiters.end(), [](const auto& w) { return w.isDone(); });
        }));
        for (const auto& w : waiters)
            QCOMPARE(w.resultNow(), 42);
        // Ten awaiters were served by a single run of slowValue.
        QCOMPARE(*runs, 1);
        // Late callers get the kept result without a new run.
        QCOMPARE(testsupport::runTask(shared.get()), 42);
        QCOMPARE(*runs, 1);
    }

    void sharedTaskGivesEveryAwaiterItsOwnCopy()
    {
        // A value that a move would empty: every awaiter must still see it.
        auto runs = std::make_shared<int>(0);
        // A QString would be left empty if moved out to the first awaiter; each awaiter must get
        // its own copy.
        SharedTask<QString> shared(slowText(20, runs));
        std::vector<SharedTask<QString>> waiters;
        for (int i = 0; i < 4; ++i)
            waiters.emplace_back(awaitSharedText(shared));
        QVERIFY(testsupport::spinUntil([&] { return waiters.back().isDone(); }));
        for (const auto& w : waiters)
            QCOMPARE(w.resultNow(), QStringLiteral("https://cdn.example/a.png"));
        // A late get with a 1000 ms limit returns the kept value without a new run.
        QCOMPARE(testsupport::runTask(shared.get(1000)), QStringLiteral("https://cdn.example/a.png"));
        QCOMPARE(shared.resultNow(), QStringLiteral("https://cdn.example/a.png"));
        QCOMPARE(*runs, 1);
    }

    void sharedTaskGivesEveryAwaiterTheSameError()
    {
        SharedTask<int> shared(slowFailure(20));
        std::vector<SharedTask<int>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back(awaitShared(shared));
        QVERIFY(testsupport::spinUntil([&] { return waiters.back().isDone(); }));
        for (const auto& w : waiters)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.resultNow());
    }

    void limitedAwaiterLeavesOthersWaiting()
    {
        auto runs = std::make_shared<int>(0);
        Release release;
        SharedTask<int> shared(heldValue(&release, 5, runs));
        SharedTask<int> patient(awaitShared(shared));
        // The 20 ms limit applies to this caller only: it throws TimeoutError while patient keeps
        // waiting.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, testsupport::runTask(shared.get(20)));
        QVERIFY(!patient.isDone());
        release.open();
        QVERIFY(testsupport::spinUntil([&] { return patient.isDone(); }));
        QCOMPARE(patient.resultNow(), 5);
        // Releasing once delivers 5 to patient from the single run.
        QCOMPARE(*runs, 1);
    }
};
OVENLARK_TEST(TestAsync)

#include "tst_async.moc"

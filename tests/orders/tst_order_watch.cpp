#include "orders/orders_fixture.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"
#include "services/order_service.h"

#include <QTest>

#include <algorithm>

using orderstest::OrdersWorld;
using testsupport::FakeClock;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

// What one watch delivered, in order: "list:<n>" or "error:<status>".
struct Recorder {
    QStringList events;
    QList<qint64> at; // ms on the clock since the recorder was made
    qint64 start = Clock::current().monotonicMs();

    explicit Recorder(OrderWatch& watch)
    {
        QObject::connect(&watch, &OrderWatch::ordersReceived, [this](const QList<Json>& rows) {
            events << QStringLiteral("list:%1").arg(rows.size());
            at << Clock::current().monotonicMs() - start;
        });
        QObject::connect(&watch, &OrderWatch::errorOccurred, [this](std::exception_ptr error) {
            QString text = QStringLiteral("error:?");
            try {
                std::rethrow_exception(error);
            } catch (const AdminApiException& e) {
                text = QStringLiteral("error:%1").arg(e.statusCode().value_or(0));
            } catch (...) {
            }
            events << text;
            at << Clock::current().monotonicMs() - start;
        });
    }
};

std::unique_ptr<OrderWatch> watchNew()
{
    return OrderService::instance().watchOrders(seed::branchId, AdminOrderBucket::newOrders, AdminOrderTimeFilter::all);
}

} // namespace

class TestOrderWatch : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // The first list comes at once, long before the period; then one per
    // period, never bunched up.
    void firstAtOnceThenEveryPeriod()
    {
        OrdersWorld world;
        world.orders.seed();
        FakeClock clock;
        const int period = Timings::current().orderWatchPeriodMs;
        auto watch = watchNew();
        Recorder rec(*watch);
        QVERIFY(spinUntil([&] { return !rec.events.isEmpty(); }, 2000));
        QCOMPARE(rec.events.first(), QStringLiteral("list:2"));
        QCOMPARE(rec.at.first(), 0); // before any time passed
        clock.advance(period - 1);
        QCOMPARE(world.listRequests(), 1); // nothing more until the period ends
        QCOMPARE(rec.events.size(), 1);

        // Each period that passes brings exactly one list, at its end.
        for (int n = 2; n <= 4; ++n) {
            clock.advance(n == 2 ? 1 : period);
            QVERIFY(spinUntil([&] { return rec.events.size() == n; }));
            QCOMPARE(world.listRequests(), n);
            QCOMPARE(rec.at.last(), qint64(n - 1) * period);
        }
        watch->stop();
        QCOMPARE(rec.events.count(QStringLiteral("list:2")), rec.events.size());
    }

    // A fetch slower than the period is never overlapped by the next one:
    // ticks during a fetch are dropped.
    void slowFetchNeverOverlaps()
    {
        OrdersWorld world;
        Timings::current().orderWatchPeriodMs = 40;
        int received = 0;
        int delivered = 0;
        int maxOutstanding = 0;
        world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest&) {
            ++received;
            maxOutstanding = qMax(maxOutstanding, received - delivered);
            return FakeResponse::json(200, {{"content", Json::array({Json{{"id", "o-1"}}})}}).after(200);
        });
        auto watch = watchNew();
        connect(watch.get(), &OrderWatch::ordersReceived, [&] { ++delivered; });
        QVERIFY(spinUntil([&] { return delivered >= 3; }, 5000));
        watch->stop();
        QCOMPARE(maxOutstanding, 1);
        QVERIFY(received <= delivered + 1);
    }

    // A failure is an error event; polling goes on and lists follow.
    void errorThenLists()
    {
        OrdersWorld world;
        world.orders.seed();
        Timings::current().orderWatchPeriodMs = 60;
        world.backend.onSequence("GET", "/api/v1/admin/orders",
            {FakeResponse::json(500, {{"message", "Database unavailable"}}),
                FakeResponse::json(200, {{"content", Json::array({Json{{"id", "o-1"}}})}})});
        auto watch = watchNew();
        Recorder rec(*watch);
        QVERIFY(spinUntil([&] { return rec.events.size() >= 3; }, 5000));
        watch->stop();
        QCOMPARE(rec.events.mid(0, 3), QStringList({"error:500", "list:1", "list:1"}));
    }

    // Stopped or destroyed, a watch never asks again, even when it goes
    // while a fetch is running; a stopped watch drops that fetch's list.
    void noRequestAfterStop_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<bool>("duringFetch");
        QTest::newRow("stop") << false << false;
        QTest::newRow("stop during a fetch") << false << true;
        QTest::newRow("destroy") << true << false;
        QTest::newRow("destroy during a fetch") << true << true;
    }
    void noRequestAfterStop()
    {
        QFETCH(bool, destroy);
        QFETCH(bool, duringFetch);
        OrdersWorld world;
        world.orders.seed();
        FakeClock clock;
        Timings::current().orderWatchPeriodMs = 50;
        testsupport::FakeGate answer; // the fetch stays in flight until the watch is stopped
        if (duringFetch) {
            world.backend.on("GET", "/api/v1/admin/orders", [answer](const FakeRequest&) {
                return FakeResponse::json(200, {{"content", Json::array()}}).held(answer);
            });
        }
        auto watch = watchNew();
        Recorder rec(*watch);
        if (duringFetch) {
            QVERIFY(spinUntil([&] { return world.listRequests() == 1; }));
            QVERIFY(watch->isFetching());
        } else {
            QVERIFY(spinUntil([&] { return rec.events.size() == 1; }));
            clock.advance(50);
            QVERIFY(spinUntil([&] { return rec.events.size() == 2; }));
        }
        const int eventsBefore = rec.events.size();
        const int requestsBefore = world.listRequests();
        if (destroy)
            watch.reset();
        else
            watch->stop();
        answer.release();
        // The fetch running at the stop ends (cut off or answered) and
        // delivers nothing; no period brings another.
        QVERIFY(spinUntil([&] {
            const auto lists = world.backend.requestsTo("GET", "/api/v1/admin/orders");
            return std::all_of(lists.begin(), lists.end(), [](const FakeRequest& r) { return r.answered || r.aborted; });
        }));
        clock.advance(10 * Timings::current().orderWatchPeriodMs);
        QCOMPARE(world.listRequests(), requestsBefore);
        QCOMPARE(rec.events.size(), eventsBefore);
        if (!destroy) {
            watch->start(); // a stopped watch stays stopped
            clock.advance(10 * Timings::current().orderWatchPeriodMs);
            QCOMPARE(world.listRequests(), requestsBefore);
        }
    }

    // Without a session the watch still lists (empty) and asks nothing.
    void withoutTokenEmptyLists()
    {
        OrdersWorld world(false);
        Timings::current().orderWatchPeriodMs = 50;
        auto watch = watchNew();
        Recorder rec(*watch);
        QVERIFY(spinUntil([&] { return rec.events.size() >= 2; }));
        QCOMPARE(rec.events.first(), QStringLiteral("list:0"));
        QCOMPARE(world.listRequests(), 0);
    }
};

OVENLARK_TEST(TestOrderWatch)
#include "tst_order_watch.moc"

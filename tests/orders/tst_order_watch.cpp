#include "orders/orders_fixture.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"
#include "services/order_service.h"

#include <QElapsedTimer>
#include <QTest>

using orderstest::OrdersWorld;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::spin;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

// What one watch delivered, in order: "list:<n>" or "error:<status>".
struct Recorder {
    QStringList events;
    QList<qint64> at; // ms since the recorder was made
    QElapsedTimer clock;

    explicit Recorder(OrderWatch& watch)
    {
        clock.start();
        QObject::connect(&watch, &OrderWatch::ordersReceived, [this](const QList<Json>& rows) {
            events << QStringLiteral("list:%1").arg(rows.size());
            at << clock.elapsed();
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
            at << clock.elapsed();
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

    // The first list comes at once, long before the period; then one per period.
    void firstAtOnceThenEveryPeriod()
    {
        OrdersWorld world;
        world.orders.seed();
        Timings::current().orderWatchPeriodMs = 5000;
        auto watch = watchNew();
        Recorder rec(*watch);
        QVERIFY(spinUntil([&] { return !rec.events.isEmpty(); }, 2000));
        QCOMPARE(rec.events.first(), QStringLiteral("list:2"));
        QVERIFY2(rec.at.first() < 2000, qPrintable(QString::number(rec.at.first())));
        spin(200);
        QCOMPARE(rec.events.size(), 1); // nothing more until the period ends
        watch.reset();

        Timings::current().orderWatchPeriodMs = 120;
        QElapsedTimer running;
        running.start();
        watch = watchNew();
        Recorder fast(*watch);
        QVERIFY(spinUntil([&] { return fast.events.size() >= 4; }, 3000));
        watch->stop();
        const qint64 elapsed = running.elapsed();
        // Never bunched up: the first list at once, then at most one per
        // period that has passed (a busy machine makes ticks late, so this
        // holds however the answers are delayed; a coarse timer may fire up to
        // 5 % early, which the bound allows).
        const int lists = int(fast.events.size());
        QVERIFY2(lists <= int(elapsed / (120 * 0.95)) + 1, qPrintable(QStringLiteral("%1 lists in %2 ms").arg(lists).arg(elapsed)));
        QVERIFY(fast.events.count(QStringLiteral("list:2")) == fast.events.size());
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
        Timings::current().orderWatchPeriodMs = 50;
        if (duringFetch) {
            world.backend.on("GET", "/api/v1/admin/orders", [](const FakeRequest&) {
                return FakeResponse::json(200, {{"content", Json::array()}}).after(150);
            });
        }
        auto watch = watchNew();
        Recorder rec(*watch);
        if (duringFetch) {
            QVERIFY(spinUntil([&] { return world.listRequests() == 1; }));
            QVERIFY(watch->isFetching());
        } else {
            QVERIFY(spinUntil([&] { return rec.events.size() >= 2; }));
        }
        const int eventsBefore = rec.events.size();
        if (destroy)
            watch.reset();
        else
            watch->stop();
        // A request sent just before the stop may reach the backend a little
        // later on a loaded machine: count from the first quiet moment (three
        // periods without a request) on.
        int requestsBefore = world.listRequests();
        for (int seen = -1; seen != requestsBefore;) {
            seen = requestsBefore;
            spin(150);
            requestsBefore = world.listRequests();
        }
        spin(400);
        QCOMPARE(world.listRequests(), requestsBefore);
        QCOMPARE(rec.events.size(), eventsBefore);
        if (!destroy) {
            watch->start(); // a stopped watch stays stopped
            spin(150);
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

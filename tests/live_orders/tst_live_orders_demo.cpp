/*
 * Compiled only when the demo backend is built in, this test drives LiveOrdersState against an
 * in-process DemoBackend, signed in as a dispatcher for one branch. It checks that the new-orders
 * rows match their bucket count. It then adds an order to the backend's store and waits for the
 * row to appear and the count to catch up. Finally it switches to the delivered stage, where a
 * contentChanged handler keeps asking for pages until none remain. Timings are shortened here and
 * reset in cleanup.
 */
#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The page's state against the demo backend in-process: today's delivered
// orders page through, and an arriving order shows among the new orders with
// the counts following.

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "screens/orders/live_orders_state.h"

#include <QTest>
#include <QTimer>

using testsupport::spinUntil;

namespace {

// The branch the dispatcher signs in to, which is also stored as the selected branch and receives
// the new order.
const QString kGulberg = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");

} // namespace

class TestLiveOrdersDemo : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    void dispatcherPagesAndSeesArrivals()
    {
        testsupport::TempHome home;
        sessiontest::resetSingletons();
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        testsupport::UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        testsupport::signInToDemo(
            backend, QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("DISPATCHER"), kGulberg);
        testsupport::storeSelectedBranch(kGulberg);
        testsupport::runTask(BranchService::instance().ensureSelectedBranchLoaded());
        // Short periods keep the waits below their limits; cleanup puts the defaults back.
        Timings::current().orderWatchPeriodMs = 200;
        Timings::current().countsRefreshPeriodMs = 300;

        LiveOrdersState s;
        // As the page's list does when its end shows: the next page.
        QObject::connect(&s, &LiveOrdersState::contentChanged, &s,
            [&s] { QTimer::singleShot(0, &s, [&s] { s.endInView(); }); });
        s.start();
        // Waits for the first stream result and counts for all six stages.
        QVERIFY(spinUntil([&] { return s.hasStreamResult() && s.bucketCounts().size() == 6; }, 10000));
        const int waiting = s.bucketCounts().value(AdminOrderBucket::newOrders);
        QCOMPARE(s.rowsModel()->rowCount(), waiting);

        // An order arrives in the shown branch.
        const std::optional<Json> order = backend.store().addIncomingOrder(kGulberg.toStdString());
        QVERIFY(order);
        const QString arrived = order_record::orderId(*order);
        QVERIFY(spinUntil([&] {
            for (int i = 0; i < s.rowsModel()->rowCount(); ++i) {
                if (order_record::orderId(s.rowsModel()->rowAt(i)) == arrived)
                    return true;
            }
            return false;
        }, 5000));
        // Rows and counts refresh on separate periods (200 and 300 ms), so the test waits until
        // they agree again.
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::newOrders) == s.rowsModel()->rowCount(); }, 5000));
        QVERIFY(s.bucketCounts().value(AdminOrderBucket::newOrders) > waiting);

        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return !s.terminalHasMore() && s.rowsModel()->rowCount() >= 30; }, 10000));
        QCOMPARE(s.content().headerCount, s.bucketCounts().value(AdminOrderBucket::delivered));
        QVERIFY(s.terminalNextPage() >= 4);
        s.close();
    }
};

OVENLARK_TEST(TestLiveOrdersDemo)
#include "tst_live_orders_demo.moc"

#endif

/*
 * Qt tests drive the shared OrderService::instance() against a fake backend set up by OrdersWorld,
 * which seeds orders for two branches and records each request. Each slot builds and seeds its own
 * world, then runs a service call to completion with runTask. It then checks both the returned
 * rows and what the backend received: method, path, query and body. Status changes are followed
 * end to end, from the PUT body to the fixture's stored status to the order showing under its new
 * stage in a later fetch.
 */
#include "orders/orders_fixture.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"
#include "services/order_service.h"

#include <QTest>
#include <QUrlQuery>

using orderstest::OrdersWorld;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;
namespace seed = testsupport::admin_seed;

namespace {

// Ids are read with alarmOrderId, so rows keyed by id, orderId or order_id compare alike; the
// "order_id key" row below relies on this.
QStringList ids(const QList<Json>& rows)
{
    QStringList out;
    for (const Json& row : rows)
        out << order_record::alarmOrderId(row);
    return out;
}

QString query(const FakeRequest& r, const char* key)
{
    return seed::queryValue(r, QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
}

} // namespace

class TestOrderService : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this after every test function, so each slot starts with Timings reset.
    void cleanup() { Timings::reset(); }

    // A blank branch id asks for the selected API branch; the query carries
    // the stage's and the period's wire texts.
    void fetchOrdersUsesSelectedBranch_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("sentBranch");
        // A null given becomes nullopt below. Blank text is treated like none, and given text is
        // trimmed before it is sent.
        QTest::newRow("none") << QString() << seed::branchId;
        QTest::newRow("blanks") << "   " << seed::branchId;
        QTest::newRow("given, trimmed") << " " + seed::secondBranchId + " " << seed::secondBranchId;
    }
    void fetchOrdersUsesSelectedBranch()
    {
        QFETCH(QString, given);
        QFETCH(QString, sentBranch);
        OrdersWorld world;
        world.orders.seed();
        const std::optional<QString> branch = given.isNull() ? std::nullopt : std::optional<QString>(given);
        const QList<Json> rows = runTask(OrderService::instance().fetchOrders(
            branch, AdminOrderBucket::newOrders, 50, AdminOrderTimeFilter::all));
        // Seeded ids start with b1 or b2 for the first and second branch; each branch's newOrders
        // stage holds its placed and accepted orders.
        const QString prefix = sentBranch == seed::branchId ? "b1" : "b2";
        QCOMPARE(ids(rows), QStringList({prefix + "-placed", prefix + "-accepted"}));

        const auto sent = world.backend.requestsTo("GET", "/api/v1/admin/orders");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(query(sent[0], "branchId"), sentBranch);
        QCOMPARE(query(sent[0], "bucket"), QStringLiteral("NEW"));
        QCOMPARE(query(sent[0], "time"), QStringLiteral("ALL"));
        // page is sent as 0 when fetchOrders is called without one.
        QCOMPARE(query(sent[0], "page"), QStringLiteral("0"));
        QCOMPARE(query(sent[0], "size"), QStringLiteral("50"));
    }

    // Rows by branch, stage and period, and paging, as the fixture keeps them.
    void fetchOrdersByStageAndPeriod_data()
    {
        QTest::addColumn<int>("bucket");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        using B = AdminOrderBucket;
        using T = AdminOrderTimeFilter;
        QTest::newRow("preparing (order_id key)") << int(B::preparing) << int(T::all) << 20 << 0
                                                  << QStringList{"b2-preparing"};
        QTest::newRow("delivered day") << int(B::delivered) << int(T::day) << 20 << 0
                                       << QStringList{"b2-delivered-day"};
        // The week period includes the day's row as well, so day results sit inside week results.
        QTest::newRow("delivered week") << int(B::delivered) << int(T::week) << 20 << 0
                                        << QStringList{"b2-delivered-day", "b2-delivered-week"};
        QTest::newRow("cancelled all") << int(B::cancelled) << int(T::all) << 20 << 0
                                       << QStringList{"b2-cancelled-day", "b2-rejected-week", "b2-cancelled-old"};
        // There are three cancelled rows and the page size is 2. Pages count from zero, so page 1
        // holds only the third row.
        QTest::newRow("cancelled all, page 1 of 2") << int(B::cancelled) << int(T::all) << 2 << 1
                                                    << QStringList{"b2-cancelled-old"};
    }
    void fetchOrdersByStageAndPeriod()
    {
        QFETCH(int, bucket);
        QFETCH(int, period);
        QFETCH(int, size);
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        OrdersWorld world;
        world.orders.seed();
        const QList<Json> rows = runTask(OrderService::instance().fetchOrders(
            seed::secondBranchId, AdminOrderBucket(bucket), size, AdminOrderTimeFilter(period), page));
        QCOMPARE(ids(rows), expected);
    }

    // Without a token or a branch nothing is asked of the backend.
    void nothingWithoutTokenOrBranch_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("selected");
        QTest::newRow("no token") << false << seed::branchId;
        QTest::newRow("no branch") << true << QString();
        // A selected branch that is not a UUID counts the same as none.
        QTest::newRow("branch not a UUID") << true << "gulberg";
    }
    void nothingWithoutTokenOrBranch()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, selected);
        OrdersWorld world(signedIn, selected);
        world.orders.seed();
        auto& service = OrderService::instance();
        QVERIFY(runTask(service.fetchOrders(std::nullopt, AdminOrderBucket::newOrders, 20, AdminOrderTimeFilter::all))
                    .isEmpty());
        // Details and status changes are checked only in the no-token case, where each returns
        // empty and the seeded status stays PLACED.
        if (!signedIn) {
            QVERIFY(!runTask(service.fetchOrderDetails("b1-placed")));
            QVERIFY(!runTask(service.updateOrderAction("ACCEPT", "b1-placed")));
            QCOMPARE(world.orders.statusOf("b1-placed"), QStringLiteral("PLACED"));
        }
        // Zero counts show the empty results came back without any request reaching the backend.
        QCOMPARE(world.count("GET", "/api/v1/admin/orders"), 0);
        QCOMPARE(world.count("PUT", "/api/v1/admin/orders"), 0);
    }

    void fetchOrderDetails()
    {
        OrdersWorld world;
        world.orders.seed();
        const std::optional<Json> order = runTask(OrderService::instance().fetchOrderDetails("b1-accepted"));
        QVERIFY(order);
        QCOMPARE(order_record::alarmOrderNumber(*order), QStringLiteral("B1-ACCEPTED"));
        QCOMPARE(order_record::alarmTotal(*order), qint64(2100));

        // A missing id surfaces as an AdminApiException carrying the backend's 404, not as an
        // empty result.
        try {
            runTask(OrderService::instance().fetchOrderDetails("missing"));
            QFAIL("a missing order must fail");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), std::optional<int>(404));
        }
    }

    // The body of a status change: a blank cancel reason is left out, any
    // other is trimmed. The fixture keeps the new status.
    void updateOrderActionBody_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reason"); // null: none given
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("status");
        QTest::newRow("accept") << "ACCEPT" << QString() << R"({"action":"ACCEPT"})" << "ACCEPTED";
        // Blank and empty reasons both leave cancelReason out of the body entirely.
        QTest::newRow("blank reason") << "CANCEL" << "   " << R"({"action":"CANCEL"})" << "CANCELLED";
        QTest::newRow("empty reason") << "CANCEL" << "" << R"({"action":"CANCEL"})" << "CANCELLED";
        QTest::newRow("reason trimmed") << "CANCEL" << "  Out of stock " << R"({"action":"CANCEL","cancelReason":"Out of stock"})"
                                        << "CANCELLED";
    }
    void updateOrderActionBody()
    {
        QFETCH(QString, action);
        QFETCH(QString, reason);
        QFETCH(QString, body);
        QFETCH(QString, status);
        OrdersWorld world;
        world.orders.seed();
        const std::optional<QString> given = reason.isNull() ? std::nullopt : std::optional<QString>(reason);
        const std::optional<Json> updated
            = runTask(OrderService::instance().updateOrderAction(action, "b1-placed", given));
        QVERIFY(updated);
        // The status is resolved from the response, with the action table as the fallback.
        QCOMPARE(order_record::resolvedStatusAfterAction(action, "PLACED", &*updated), status);

        const auto puts = world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-placed/status");
        QCOMPARE(puts.size(), 1);
        // The body is compared as exact text, so key order and compact form both matter.
        QCOMPARE(QString::fromUtf8(puts[0].body), body);
        QCOMPARE(world.orders.statusOf("b1-placed"), status);

        // The change is kept: the next list shows the order in its new stage.
        const AdminOrderBucket stage = *order_record::bucketForStatus(status);
        const QList<Json> rows
            = runTask(OrderService::instance().fetchOrders(seed::branchId, stage, 20, AdminOrderTimeFilter::all));
        QVERIFY(ids(rows).contains("b1-placed"));
    }

    // A move the order table does not allow is refused with 409 and the
    // backend's message; the order stays where it was.
    void refusedTransition()
    {
        OrdersWorld world;
        world.orders.seed();
        try {
            // MARK_READY from PLACED skips both ACCEPT and START_COOKING, so the backend refuses
            // it.
            runTask(OrderService::instance().updateOrderAction("MARK_READY", "b1-placed"));
            QFAIL("the move must be refused");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), std::optional<int>(409));
            QCOMPARE(e.message(), QStringLiteral("Cannot MARK_READY an order that is PLACED"));
        }
        QCOMPARE(world.orders.statusOf("b1-placed"), QStringLiteral("PLACED"));
        // The fixture's own transition table gives nothing for CANCEL on a delivered order.
        QVERIFY(!testsupport::OrderFixture::transition("DELIVERED", "CANCEL"));
    }
};

OVENLARK_TEST(TestOrderService)
#include "tst_order_service.moc"

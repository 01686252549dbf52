#ifdef OVENLARK_HAVE_DEMO_BACKEND

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "client/admin_api_exception.h"
#include "services/order_service.h"

#include <QTest>

using testsupport::runTask;

namespace {

const QString kGulberg = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");
const QString kDha = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02");

// The demo backend in-process, and a signed-in owner's stored session.
struct DemoWorld {
    testsupport::TempHome home;
    demo::DemoBackend backend{BuildConfig::current().defaultTenantId};
    std::optional<testsupport::UseBackend> use;

    DemoWorld()
    {
        sessiontest::resetSingletons();
        const quint16 port = backend.start();
        use.emplace(QStringLiteral("http://127.0.0.1:%1").arg(port));
        testsupport::signInToDemo(backend);
    }

    QList<Json> list(const QString& branch, AdminOrderBucket bucket, AdminOrderTimeFilter time = AdminOrderTimeFilter::all)
    {
        return runTask(OrderService::instance().fetchOrders(branch, bucket, 200, time));
    }
};

} // namespace

class TestDemoOrders : public QObject {
    Q_OBJECT

private slots:
    // Both branches have orders in all six stages, exactly one of them
    // waiting, and the record readers understand every one.
    void seededStages()
    {
        DemoWorld world;
        for (const QString& branch : {kGulberg, kDha}) {
            for (AdminOrderBucket bucket : order_record::allBuckets()) {
                const QList<Json> rows = world.list(branch, bucket);
                QVERIFY2(!rows.isEmpty(), qPrintable(branch + " " + order_record::name(bucket)));
                for (const Json& row : rows) {
                    // One seeded order has a status outside the table (listed among the ready ones).
                    const auto stage = order_record::bucketForStatus(order_record::statusOf(row));
                    if (stage || bucket != AdminOrderBucket::ready)
                        QCOMPARE(stage, bucket);
                    QVERIFY(!order_record::orderId(row).isEmpty());
                    QVERIFY(order_record::alarmTotal(row) > 0);
                    // Some orders are listed by their item names only.
                    const Json* names = json::find(row, "itemNames");
                    QVERIFY(!order_record::itemsOf(row).isEmpty() || (names && !names->empty()));
                }
            }
            int waiting = 0;
            for (const Json& row : world.list(branch, AdminOrderBucket::newOrders))
                waiting += order_record::isApprovalLikeStatus(order_record::statusOf(row)) ? 1 : 0;
            QCOMPARE(waiting, 1);
            // Older closed orders drop out of the shorter periods.
            QVERIFY(world.list(branch, AdminOrderBucket::delivered, AdminOrderTimeFilter::day).size()
                < world.list(branch, AdminOrderBucket::delivered, AdminOrderTimeFilter::all).size());
        }
        // The long order the receipts are tried with.
        const QList<Json> preparing = world.list(kGulberg, AdminOrderBucket::preparing);
        QCOMPARE(preparing.size(), 1);
        QVERIFY(order_record::itemsOf(preparing[0]).size() >= 16);
        QVERIFY(order_record::addressText(preparing[0]).size() >= 300);
    }

    // Moves follow the order table; anything else is refused with 409 and a
    // message, and the order stays where it was.
    void actionsByTheTable()
    {
        DemoWorld world;
        const QString id = order_record::orderId(world.list(kDha, AdminOrderBucket::newOrders).first());
        auto& service = OrderService::instance();
        try {
            runTask(service.updateOrderAction("MARK_DELIVERED", id));
            QFAIL("a jump to delivered must be refused");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), std::optional<int>(409));
            QVERIFY2(e.message().contains("not allowed"), qPrintable(e.message()));
        }
        const auto accepted = runTask(service.updateOrderAction("ACCEPT", id));
        QVERIFY(accepted);
        QCOMPARE(order_record::statusOf(*accepted), QStringLiteral("ACCEPTED"));
        const auto cancelled = runTask(service.updateOrderAction("CANCEL", id, QStringLiteral("  Rider unavailable ")));
        QCOMPARE(order_record::cancelReason(*cancelled), QStringLiteral("Rider unavailable"));
        const auto details = runTask(service.fetchOrderDetails(id));
        QCOMPARE(order_record::statusOf(*details), QStringLiteral("CANCELLED"));
        try {
            runTask(service.updateOrderAction("CANCEL", id));
            QFAIL("a closed order cannot be cancelled again");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), std::optional<int>(409));
        }
    }

    // Some orders are listed by their item names only and keep their items
    // in the details; the customer's phone sits under every key the console
    // reads; arriving online orders come with and without a screenshot.
    void sideFlowData()
    {
        DemoWorld world;
        QSet<QString> phoneKeys;
        int namesOnly = 0;
        for (const QString& branch : {kGulberg, kDha}) {
            for (AdminOrderBucket bucket : order_record::allBuckets()) {
                for (const Json& row : world.list(branch, bucket)) {
                    QVERIFY(!row.contains("_demoListsItemNamesOnly"));
                    if (order_record::itemsOf(row).isEmpty()) {
                        ++namesOnly;
                        const auto details
                            = runTask(OrderService::instance().fetchOrderDetails(order_record::orderId(row)));
                        QVERIFY(!order_record::itemsOf(*details).isEmpty());
                        QVERIFY(!details->contains("itemNames"));
                    }
                    for (const char* key : {"customerPhone", "phone"}) {
                        if (json::present(row, key))
                            phoneKeys << key;
                    }
                    for (const char* outer : {"deliveryAddress", "customer"}) {
                        const Json* map = json::find(row, outer);
                        for (const char* key : {"phone", "customerPhone", "phoneNumber"}) {
                            if (map && map->is_object() && json::present(*map, key))
                                phoneKeys << QStringLiteral("%1.%2").arg(outer, key);
                        }
                    }
                }
            }
        }
        QCOMPARE(namesOnly, 2);
        for (const char* key : {"customerPhone", "phone", "deliveryAddress.phone", "deliveryAddress.customerPhone",
                 "customer.phone", "customer.phoneNumber"})
            QVERIFY2(phoneKeys.contains(key), key);

        demo::DemoStore& store = world.backend.store();
        int withProof = 0;
        int withoutProof = 0;
        for (int i = 0; i < 40 && (withProof == 0 || withoutProof == 0); ++i) {
            const auto added = store.addIncomingOrder();
            if (!added)
                break;
            const QString payment = QString::fromStdString((*added)["paymentMethod"].get<std::string>()).toLower();
            if (payment.startsWith("online") || payment.startsWith("bank"))
                (added->contains("paymentScreenshotUrl") ? withProof : withoutProof) += 1;
            // Arrived orders are taken in, so more can arrive.
            runTask(OrderService::instance().updateOrderAction("ACCEPT", QString::fromStdString((*added)["id"])));
        }
        QVERIFY(withProof > 0);
        QVERIFY(withoutProof > 0);
    }

    // New orders arrive until eight are waiting.
    void incomingOrdersStopAtEight()
    {
        DemoWorld world;
        demo::DemoStore& store = world.backend.store();
        QCOMPARE(store.waitingOrderCount(), 2);
        int added = 0;
        for (int i = 0; i < 10; ++i)
            added += store.addIncomingOrder() ? 1 : 0;
        QCOMPARE(added, 6);
        QCOMPARE(store.waitingOrderCount(), 8);
        const int waitingShown = world.list(kGulberg, AdminOrderBucket::newOrders).size()
            + world.list(kDha, AdminOrderBucket::newOrders).size();
        QCOMPARE(waitingShown, 8 + 2); // the two accepted seed orders share the stage
    }
};

OVENLARK_TEST(TestDemoOrders)
#include "tst_demo_orders.moc"

#endif

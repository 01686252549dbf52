/*
 * Runs only when the demo backend is built in. The test starts that backend on a local port, signs
 * in to it and fetches the Ready orders of its first branch. For each order it reads the full
 * details, keeping one that gives the payment screenshot as a stored path and one that gives it as
 * an address. It then checks how the details model turns the first into selections, notes,
 * coordinates, a screenshot reference and a line total, and that the second's address serves a 360
 * by 640 image.
 */
#ifdef OVENLARK_HAVE_DEMO_BACKEND

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "models/order_details.h"
#include "platform/network_image_loader.h"
#include "services/order_service.h"

#include <QImage>
#include <QTest>

using testsupport::runTask;

// The demo backend's orders as the details page reads them.
class TestDemoDetails : public QObject {
    Q_OBJECT

private slots:
    void detailsAndScreenshot()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend{BuildConfig::current().defaultTenantId};
        // Resets the singletons before the session is pointed at the new origin.
        sessiontest::resetSingletons();
        // start() returns the port the backend listens on. The origin below is built from it.
        const quint16 port = backend.start();
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
        testsupport::UseBackend use(origin);
        testsupport::signInToDemo(backend);
        // The first branch in the demo store supplies the branch the orders are listed for.
        const QString gulberg = QString::fromStdString(backend.store().branches[0]["id"].get<std::string>());

        const QList<Json> ready = runTask(
            OrderService::instance().fetchOrders(gulberg, AdminOrderBucket::ready, 50, AdminOrderTimeFilter::all));
        std::optional<Json> shaped, online;
        for (const Json& row : ready) {
            const QString id = order_record::orderId(row);
            const std::optional<Json> full = runTask(OrderService::instance().fetchOrderDetails(id));
            QVERIFY(full);
            // A screenshot path takes precedence when an order has both fields. A later match
            // overwrites an earlier one, so the last matching order of each kind is kept.
            if (json::present(*full, "paymentScreenshotPath"))
                shaped = order_details::normalizeOrderData(*full);
            else if (json::present(*full, "paymentScreenshotUrl"))
                online = order_details::normalizeOrderData(*full);
        }
        QVERIFY(shaped && online);

        // Every choice shape ends up as a labelled line.
        const Json first = shaped->at("items").at(0).at("selections");
        // Every selection shape ends up as a "label": "text" pair in one object, compared as
        // serialized text.
        QCOMPARE(json::dump(first),
                 QStringLiteral(R"({"Spice Level":"Hot","Extra Cheese":"yes","Size":"Large","Crust":"Thin",)"
                                R"("Variation":"Well done","Add Ons":"Olives, Jalapenos, Ignored: add-ons already listed","Note":"Cut into 8 slices"})"));
        const order_details::DetailsValues v = order_details::detailsValues(*shaped, "x");
        QCOMPARE(v.notes, QStringLiteral("Leave at reception"));
        QVERIFY(v.hasCoordinates());
        QCOMPARE(v.screenshotReference, QStringLiteral("payments/demo/transfer-slip.png"));
        // The third item's line total must come to 360.
        QCOMPARE(order_details::itemValues(shaped->at("items").at(2)).lineTotal, 360);

        // The screenshot address is the demo's own, and it is a picture.
        const QString address = order_details::detailsValues(*online, "x").screenshotReference;
        // The online order's screenshot reference is an absolute address on the demo's own origin.
        QCOMPARE(address, origin + QStringLiteral("/demo/payment-screenshot.png"));
        const QByteArray bytes = runTask(NetworkImageLoader::current().fetch(QUrl(address)));
        QImage image;
        // The bytes fetched from that address must decode as an image, not just be non-empty.
        QVERIFY(image.loadFromData(bytes));
        QCOMPARE(image.size(), QSize(360, 640));
    }
};

OVENLARK_TEST(TestDemoDetails)
#include "tst_demo_details.moc"

#endif

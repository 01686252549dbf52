// The demo backend that scripts/run starts: after the records a person adds
// while trying the console (a rider, an item, a category, a promotion, a
// charge), every route the console reads still answers JSON that parses.

#ifdef OVENLARK_HAVE_DEMO_BACKEND

#include "support/run_task.h"
#include "support/signed_in.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "helpers/build_config.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using M = QHttpServerRequest::Method;

// The status is read with toInt() on the reply's status attribute, so a reply that carried no HTTP
// status shows up as 0 in the failure messages below.
struct Answer {
    int status = 0;
    QByteArray body;
    // The body as JSON; discarded when it does not parse.
    Json json() const { return Json::parse(body.constBegin(), body.constEnd(), nullptr, false); }
};

// Plain HTTP to the demo backend with the owner's token, as any client
// would send it (the console's own client plays no part here).
struct DemoHttp {
    // This is declared before `token` because members are initialised in declaration order and
    // `token` reads `console.backend`; the same backend also supplies the route patterns the test
    // walks.
    testsupport::DemoConsole console;
    QNetworkAccessManager network;
    // The owner's access token comes straight from the backend's store, with no sign-in request.
    // If the result has no "accessToken", the default "" leaves the header as just "Bearer ", and
    // the status checks that expect 200 or 201 fail.
    QByteArray token = QByteArray::fromStdString(
        console.backend.store().issueTokens(QStringLiteral("owner@ovenlark.demo")).value("accessToken", ""));

    // The URL is the configured API base plus the caller's path, including any query, so callers
    // pass strings like "/api/v1/...?branchId=...". Every request carries the bearer header.
    QNetworkRequest request(const QString& pathAndQuery) const
    {
        QNetworkRequest r(QUrl(BuildConfig::current().apiBaseUrl + pathAndQuery));
        r.setRawHeader("Authorization", "Bearer " + token);
        return r;
    }
    // Takes ownership of the reply so it is deleted on return, whatever happens. It spins the
    // event loop for up to 10000 ms until the reply finishes, then reads the status and body. The
    // result of spinUntil is not checked, so a slow reply is read as it stands and shows up in the
    // caller's status check.
    Answer wait(QNetworkReply* reply)
    {
        std::unique_ptr<QNetworkReply> owned(reply);
        testsupport::spinUntil([&] { return reply->isFinished(); }, 10000);
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
    Answer get(const QString& pathAndQuery) { return wait(network.get(request(pathAndQuery))); }
    // The body is serialised with dump() and sent as application/json.
    Answer post(const QString& path, const Json& body)
    {
        QNetworkRequest r = request(path);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return wait(network.post(r, QByteArray::fromStdString(body.dump())));
    }
    // Builds a multipart form with two parts: a "data" part holding the record as JSON, and an
    // "image" part holding the PNG under the file name banner.png. This is the shape the banner
    // route reads.
    Answer postParts(const QString& path, const Json& data, const QByteArray& png)
    {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart dataPart;
        dataPart.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArrayLiteral("form-data; name=\"data\""));
        dataPart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        dataPart.setBody(QByteArray::fromStdString(data.dump()));
        QHttpPart imagePart;
        imagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
            QByteArrayLiteral("form-data; name=\"image\"; filename=\"banner.png\""));
        imagePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
        imagePart.setBody(png);
        parts->append(dataPart);
        parts->append(imagePart);
        // The multipart body has to outlive this call until the upload ends, which is why it is on
        // the heap. Reparenting it to the reply means that deleting the reply in wait() deletes
        // the parts too.
        QNetworkReply* reply = network.post(request(path), parts);
        parts->setParent(reply);
        return wait(reply);
    }
};

// Encodes an 8 by 4 image of one flat colour as PNG in memory. This gives the upload a real,
// decodable image while keeping the request small.
QByteArray smallPng()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first record's `key` in the list under `listKey` of a read.
QString firstOf(const Answer& a, const char* listKey, const char* key = "id")
{
    // value() with an array default turns a missing key into an empty list, so an absent list
    // gives the same empty result as an empty one.
    const Json list = a.json().value(listKey, Json::array());
    // An empty QString means nothing usable was found. The caller detects it through the
    // ids.contains(QString()) check.
    if (!list.is_array() || list.empty() || !list.front().is_object())
        return {};
    const Json value = list.front().value(key, Json());
    // String ids are returned unchanged. Any other JSON value is serialised with dump(); for
    // example, a numeric id 7 becomes "7", so it can still fill a path segment.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Reads the "id" of the record a creation reply returns, or an empty string when there is none.
QString created(const Answer& a) { return QString::fromStdString(a.json().value("id", std::string())); }

} // namespace

class TestDemoRoutes : public QObject {
    Q_OBJECT

private slots:
    // Lists the branches and adds one record of each kind. It then collects the ids that the id
    // routes need and GETs every JSON route for every branch. Finally it checks that the newly
    // added rider reports no activity.
    void everyReadParsesAfterAdding()
    {
        DemoHttp http;
        // The branch ids come from "content". At least two are required so that the per-branch
        // loops exercise more than one branch. The first branch is the one the new rider,
        // promotion and charge are tied to.
        const Json branchList = http.get(QStringLiteral("/api/v1/menu/branches")).json().value("content", Json::array());
        QStringList branches;
        for (const Json& b : branchList)
            branches << QString::fromStdString(b.value("id", std::string()));
        QVERIFY(branches.size() >= 2);
        const std::string first = branches.first().toStdString();

        // What a person adds while trying the console.
        const Answer rider = http.post(QStringLiteral("/api/v1/admin/riders"),
            Json{{"fullName", "Tariq Mehmood"}, {"phone", "+92 300 5550001"}, {"email", "tariq@riders.demo"},
                {"password", "secret12"}, {"vehicleType", "Bike"}, {"vehicleNumber", "LEX-1001"},
                {"commissionType", "FIXED_PER_ORDER"}, {"fixedCommissionMinor", 15000},
                {"branchIds", Json::array({first})}});
        QCOMPARE(rider.status, 201);
        const Answer item = http.post(QStringLiteral("/api/v1/menu/items"),
            Json{{"name", "Saffron Kheer"}, {"basePrice", 450}, {"availabilityScope", "ALL_BRANCHES"}});
        QCOMPARE(item.status, 201);
        const Answer category
            = http.post(QStringLiteral("/api/v1/menu/categories"), Json{{"name", "Desserts of the day"}});
        QCOMPARE(category.status, 201);
        const Answer promotion = http.postParts(QStringLiteral("/api/v1/menu/banners"),
            Json{{"branchId", first}, {"title", "Two for one"}, {"isActive", true}}, smallPng());
        QCOMPARE(promotion.status, 201);
        const Answer charge = http.post(QStringLiteral("/api/v1/admin/order-charges"),
            Json{{"name", "Packing"}, {"chargeKind", "CHARGE"}, {"deductionType", "FIXED"},
                {"paymentMethodValues", Json::array({Json{{"paymentMethod", "CASH"}, {"value", 50}}})},
                {"branchIds", Json::array({first})}, {"isActive", true}});
        QCOMPARE(charge.status, 201);
        // These two ids are the only ones taken from records this test created. The order,
        // delivery, template and group ids below come from data already in the demo backend.
        const QString riderId = created(rider);
        const QString itemId = created(item);
        QVERIFY(!riderId.isEmpty() && !itemId.isEmpty());

        // The records the routes with an id in their path are read with.
        const QString q = QStringLiteral("?branchId=") + branches.first();
        // The order id is the first one in the NEW bucket. The delivery id is read from the
        // queue's "orderId" field rather than "id". The QVERIFY2 below prints all four ids, so the
        // empty one can be seen in the failure message.
        const QString orderId
            = firstOf(http.get(QStringLiteral("/api/v1/admin/orders") + q + QStringLiteral("&bucket=NEW")), "content");
        const QString deliveryId
            = firstOf(http.get(QStringLiteral("/api/v1/admin/deliveries/queue") + q), "deliveries", "orderId");
        const QString templateId = firstOf(http.get(QStringLiteral("/api/v1/menu/variation-templates")), "templates");
        const QString groupId = firstOf(http.get(QStringLiteral("/api/v1/menu/addon-groups")), "groups");
        const QStringList ids{orderId, deliveryId, templateId, groupId};
        QVERIFY2(!ids.contains(QString()), qPrintable(ids.join(QLatin1Char(','))));
        // Maps each id-carrying route pattern to the ids it is read with. A key must equal the
        // pattern string exactly as routePatterns() returns it, which is a prefix, the literal
        // group "([^/]+)" and an optional tail.
        QHash<QString, QStringList> withIds;
        const QString any = QStringLiteral("([^/]+)");
        withIds[QStringLiteral("/api/v1/admin/orders/") + any] = {orderId};
        withIds[QStringLiteral("/api/v1/admin/deliveries/orders/") + any + QStringLiteral("/history")] = {deliveryId};
        // The rider route is read twice: once for the rider just added, which has no deliveries,
        // and once for the fixed id "rider-101".
        withIds[QStringLiteral("/api/v1/admin/deliveries/riders/") + any + QStringLiteral("/route")]
            = {riderId, QStringLiteral("rider-101")};
        withIds[QStringLiteral("/api/v1/admin/riders/") + any] = {riderId};
        withIds[QStringLiteral("/api/v1/menu/items/") + any] = {itemId};
        withIds[QStringLiteral("/api/v1/menu/variation-templates/") + any + QStringLiteral("/options")] = {templateId};
        withIds[QStringLiteral("/api/v1/menu/addon-groups/") + any + QStringLiteral("/options")] = {groupId};
        // Branch routes get one id per branch. The ids are appended with <<, so each of these
        // patterns is read once for every branch.
        for (const QString& branch : branches) {
            for (const char* tail : {"/delivery-settings", "/opening-slots"})
                withIds[QStringLiteral("/api/v1/admin/branches/") + any + QLatin1String(tail)] << branch;
            withIds[QStringLiteral("/api/v1/admin/reviews/branches/") + any] << branch;
        }

        // Every read of JSON, for every branch.
        int reads = 0;
        // Only GET routes are checked. Patterns containing ".png" or ending in "staticmap" are
        // skipped because they answer with images rather than JSON.
        for (const auto& [method, pattern] : http.console.backend.routePatterns()) {
            if (method != M::Get || pattern.contains(QLatin1String(".png")) || pattern.endsWith(QLatin1String("staticmap")))
                continue; // pictures
            QStringList paths;
            // A pattern without "(" has no id segment and is requested as it stands. A pattern
            // with one must have an entry in withIds; otherwise the test fails and names the
            // pattern, so any new id route needs an entry above.
            if (!pattern.contains(QLatin1Char('('))) {
                paths << pattern;
            } else {
                QVERIFY2(withIds.contains(pattern), qPrintable(QStringLiteral("no id to read ") + pattern + " with"));
                for (const QString& id : withIds.value(pattern))
                    paths << QString(pattern).replace(any, QString::fromLatin1(QUrl::toPercentEncoding(id)));
            }
            for (const QString& path : paths) {
                for (const QString& branch : branches) {
                    // Every path is read once per branch with page 0 and size 20, even on routes
                    // that ignore the query. With two branches, each path is therefore read twice.
                    const QString target = path + QStringLiteral("?branchId=") + branch + QStringLiteral("&page=0&size=20");
                    const Answer a = http.get(target);
                    QVERIFY2(a.status == 200, qPrintable(QStringLiteral("%1 answered %2").arg(target).arg(a.status)));
                    // On failure, the message shows the target and the first 400 bytes of the
                    // body.
                    QVERIFY2(!a.json().is_discarded(), qPrintable(target + QStringLiteral(" wrote ") + a.body.left(400)));
                    ++reads;
                }
            }
        }
        // This lower bound fails the test if the walk read only a handful of routes, for example
        // if most patterns were skipped.
        QVERIFY(reads > 40);

        // The rider just added has done nothing yet, and says so.
        const Json performance = http.get(QStringLiteral("/api/v1/admin/deliveries/riders/performance") + q)
                                     .json()
                                     .value("performance", Json::array());
        // Looks for the new rider's row in the first branch's performance list; the rider was
        // created with that branch. The -1 defaults in the checks below make a missing field fail
        // instead of reading as zero.
        const auto added = std::find_if(performance.begin(), performance.end(),
            [&](const Json& row) { return row.value("riderId", std::string()) == riderId.toStdString(); });
        QVERIFY(added != performance.end());
        QCOMPARE(added->value("deliveriesCompleted", -1), 0);
        QCOMPARE(added->value("totalDistanceKm", -1.0), 0.0);
    }
};

OVENLARK_TEST(TestDemoRoutes)
#include "tst_demo_routes.moc"

#endif

/*
 * Tests AdminApiService's request building against a fake backend. It covers checks that throw
 * before sending, path ids and query values encoded in full, skipped empty reorders, caller Json
 * left untouched while normalised copies are sent, banner creation defaults, lenient reading of
 * banner reorder answers, and the 401 handling. Most tests use serveAll so any request gets the
 * same canned answer, then inspect what was recorded or thrown. The data-driven refusal test wraps
 * each call in a Call, a function returning Task<void>, so calls with different result types fit
 * one column through discard. Tests that set auth recovery on the shared singleton clear it again
 * before checking.
 */
#include "endpoint_fixture.h"

#include "client/admin_api_service.h"
#include "client/menu_requests.h"
#include "support/fake_admin_routes.h"
#include "support/test_registry.h"

#include <QTest>

#include <functional>

using namespace endpointtest;
using testsupport::FakeResponse;
using testsupport::runTask;
namespace seed = testsupport::admin_seed;

namespace {

// Shorthand for the shared service singleton.
AdminApiService& api()
{
    return AdminApiService::instance();
}

// Fixed image bytes, compared byte for byte against the parts that were sent.
const QByteArray kPng("\x89PNG-bytes");

using Call = std::function<QCoro::Task<void>()>;

// Awaits the task and drops its value, turning any Task<T> into Task<void>; an exception from the
// call still reaches the awaiting side, so apiErrorOf sees it.
template <typename T> QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The JSON of the multipart part named "data", or a null Json when that part is missing or
// unparsable, so a bad request fails the comparison instead of crashing.
Json dataPartOf(const testsupport::FakeRequest& request)
{
    const testsupport::FakePart* part = request.part("data");
    return part ? json::parse(part->bytes).value_or(Json()) : Json();
}

} // namespace

// Lets Call be used as a QTest data column type.
Q_DECLARE_METATYPE(Call)

// Checks made before sending, the caller's maps left alone, the defaults the
// client adds, and the lenient answer of the banner reorder.
class TestEndpointChecks : public QObject {
    Q_OBJECT
private slots:
    // Each row builds a call the client must refuse with the given message. The lambdas capture
    // ids by value because they run after this function has returned.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("message");
        const QString B = seed::branchId;
        const QString I = seed::menuItemId;
        const QString noBranch = QStringLiteral("Please select a valid branch before saving this item.");
        const QString branchScope = QStringLiteral("Branch scope requires a valid UUID branchId.");

        // "Main" is not a UUID, so the override is refused with the branch message.
        QTest::newRow("override: branch is a name") << Call([I] {
            const BranchItemOverride change{.branchId = "Main",
                .itemId = I,
                .fields = Json{{"price", 1}},
                .imageBytes = std::nullopt,
                .imageFileName = std::nullopt};
            return discard(api().upsertBranchItemOverride(kToken, change));
        }) << noBranch;
        QTest::newRow("override: item is no UUID") << Call([B] {
            const BranchItemOverride change{.branchId = B,
                .itemId = "item-1",
                .fields = Json{{"price", 1}},
                .imageBytes = std::nullopt,
                .imageFileName = std::nullopt};
            return discard(api().upsertBranchItemOverride(kToken, change));
        }) << QStringLiteral("Item id must be a valid UUID.");
        // Every field null is refused even with image bytes attached; the image alone is not a
        // change.
        QTest::newRow("override: every field null") << Call([B, I] {
            const BranchItemOverride change{.branchId = B,
                .itemId = I,
                .fields = parsedJson(R"({"price":null,"name":null})"),
                .imageBytes = kPng,
                .imageFileName = "a.png"};
            return discard(api().upsertBranchItemOverride(kToken, change));
        }) << QStringLiteral("No branch item fields to update.");
        QTest::newRow("featured: branch scope without UUID") << Call([I] {
            // A padded, mixed-case " Branch " is still treated as branch scope.
            const ItemFeaturedUpdate update{.itemId = I, .isFeatured = true, .scope = " Branch ", .branchId = "Main"};
            return discard(api().setItemFeatured(kToken, update));
        }) << branchScope;
        QTest::newRow("availability: exactly BRANCH without UUID") << Call([I] {
            const ItemAvailabilityUpdate update{.itemId = I, .isAvailable = true, .scope = "BRANCH", .branchId = ""};
            return discard(api().setItemAvailability(kToken, update));
        }) << branchScope;
        // A create without any categoryId is refused.
        QTest::newRow("menu create: no category") << Call([] {
            return discard(api().createMenuItemMultipart(kToken, Json{{"name", "Tea"}}));
        }) << QStringLiteral("categoryId must be a valid UUID before saving menu item.");
        QTest::newRow("menu update: category not a UUID") << Call([I] {
            const MenuItemUpdate update{
                .itemId = I, .payload = Json{{"categoryId", "drinks"}}, .imageBytes = std::nullopt, .imageFileName = std::nullopt};
            return discard(api().updateMenuItemMultipart(kToken, update));
        }) << QStringLiteral("categoryId must be a valid UUID before saving menu item.");
        // A branchId that is present must be a UUID; a valid categoryId does not save it.
        QTest::newRow("menu create: branch not a UUID") << Call([] {
            return discard(api().createMenuItemMultipart(
                kToken, Json{{"categoryId", seed::categoryId.toStdString()}, {"branchId", "Main"}}));
        }) << QStringLiteral("branchId must be a valid UUID when provided.");
        // Path ids "..", "." and "" are refused, and so is ".." in the second of two path
        // segments.
        QTest::newRow("id ..") << Call([] { return discard(api().fetchAdminOrderDetails(kToken, "..")); })
                               << QStringLiteral("Invalid id: \"..\" cannot be used in a request path.");
        QTest::newRow("id .") << Call([B] { return discard(api().deleteBranchBanner(kToken, {.branchId = B, .bannerId = "."})); })
                              << QStringLiteral("Invalid id: \".\" cannot be used in a request path.");
        QTest::newRow("empty id") << Call([] { return discard(api().deleteMenuItem(kToken, "")); })
                                  << QStringLiteral("Invalid id: \"\" cannot be used in a request path.");
        QTest::newRow("id .. in a second segment")
            << Call([] { return discard(api().deleteBranchBanner(kToken, {.branchId = "..", .bannerId = "bn1"})); })
            << QStringLiteral("Invalid id: \"..\" cannot be used in a request path.");
    }
    // Every route answers 200, so the test passes only if the call throws, with no status, before
    // any request is made.
    void refusedBeforeSending()
    {
        QFETCH(Call, call);
        QFETCH(QString, message);
        BackendFixture fx;
        fx.serveAll(FakeResponse::json(200, Json::object()));
        const auto error = apiErrorOf(call());
        QVERIFY(error);
        QCOMPARE(error->message(), message);
        QCOMPARE(error->statusCode(), std::nullopt);
        QVERIFY(fx.backend->requests().isEmpty());
    }

    // The whole id becomes one path segment: '/' as %2F, '?' as %3F, '=' as %3D and '#' as %23,
    // while the dots stay literal.
    void idsAreOneEncodedSegment()
    {
        BackendFixture fx;
        fx.serveAll(FakeResponse::json(200, Json::object()));
        runTask(api().fetchAdminOrderDetails(kToken, "7/../../admin?x=1#y"));
        QCOMPARE(
            fx.backend->requests().first().target, QByteArray("/api/v1/admin/orders/7%2F..%2F..%2Fadmin%3Fx%3D1%23y"));
    }

    void queryValuesFullyEncoded()
    {
        BackendFixture fx;
        fx.serveAll(FakeResponse::json(200, Json::object()));
        // Query value encoding: '&' %26, '=' %3D, '+' %2B, '#' %23, 'é' as UTF-8 %C3%A9, '/' %2F,
        // '?' %3F and '%' %25.
        runTask(api().cashCollections(kToken, QStringLiteral("A&B=C+D#\u00e9/?%")));
        // The '&' and '=' inside branchId are encoded, so it cannot add a second period parameter;
        // period comes first in the query, then branchId.
        runTask(api().fetchRevenueHeatmap(kToken, {.branchId = "b1&period=ALL", .period = "WEEK"}));
        QCOMPARE(fx.backend->requests()[0].target,
            QByteArray("/api/v1/admin/deliveries/cash-collections?status=A%26B%3DC%2BD%23%C3%A9%2F%3F%25"));
        QCOMPARE(fx.backend->requests()[1].target,
            QByteArray("/api/v1/admin/dashboard/revenue-heatmap?period=WEEK&branchId=b1%26period%3DALL"));
    }

    void emptyBulkReordersSendNothing()
    {
        BackendFixture fx;
        // Every route answers 500, so any request would fail the call.
        fx.serveAll(FakeResponse::json(500, Json::object()));
        // Blank ids are dropped, and nothing is left, so an empty list comes back without a
        // request; an empty input behaves the same.
        QVERIFY(runTask(api().bulkUpdateCategoryDisplayOrder(kToken, {" ", "", "\t"})).isEmpty());
        QVERIFY(runTask(api().bulkUpdateCategoryDisplayOrder(kToken, {})).isEmpty());
        QVERIFY(runTask(api().bulkUpdateBranchBannerDisplayOrder(kToken, {"  "}, seed::branchId)).isEmpty());
        QVERIFY(fx.backend->requests().isEmpty());
    }

    void callerMapsStayUnchanged()
    {
        BackendFixture fx;
        fx.serveAll(FakeResponse::json(200, Json::object()));
        // categoryId is padded with spaces and branchId is blank.
        const Json menu = parsedJson(
            "{\"name\":\"Tea\",\"categoryId\":\"  6fa459ea-ee8a-4ca4-894e-db77e160355e \",\"branchId\":\" \"}");
        const Json menuBlankCategory = parsedJson(R"({"name":"Tea","categoryId":"","branchId":null})");
        const QList<Json> options
            = {parsedJson(R"({"name":"Mayo"})"), parsedJson(R"({"name":"Ketchup","isActive":null})")};
        const Json banner = parsedJson(R"({"title":"Sale"})");
        const Json fields = parsedJson(R"({"price":300,"note":null})");
        const QString menuText = json::dump(menu);
        const QString blankText = json::dump(menuBlankCategory);
        const QString bannerText = json::dump(banner);
        const QString fieldsText = json::dump(fields);

        runTask(api().createMenuItemMultipart(kToken, menu, kPng, "tea.png"));
        runTask(api().updateMenuItemMultipart(kToken,
            {.itemId = seed::menuItemId, .payload = menuBlankCategory, .imageBytes = std::nullopt, .imageFileName = std::nullopt}));
        runTask(api().addAddonGroupOptions(kToken, "g1", options));
        runTask(api().createBranchBannerMultipart(kToken, seed::branchId, banner, kPng));
        runTask(api().updateBranchBannerMultipart(
            kToken, {.branchId = seed::branchId, .bannerId = "bn1", .payload = banner, .pngBytes = std::nullopt}));
        runTask(api().upsertBranchItemOverride(kToken,
            {.branchId = seed::branchId,
                .itemId = seed::menuItemId,
                .fields = fields,
                .imageBytes = std::nullopt,
                .imageFileName = std::nullopt}));

        // After all six calls, every caller value dumps exactly as before.
        QCOMPARE(json::dump(menu), menuText);
        QCOMPARE(json::dump(menuBlankCategory), blankText);
        QCOMPARE(json::dump(options[0]), QStringLiteral(R"({"name":"Mayo"})"));
        QCOMPARE(json::dump(options[1]), QStringLiteral(R"({"name":"Ketchup","isActive":null})"));
        QCOMPARE(json::dump(banner), bannerText);
        QCOMPARE(json::dump(fields), fieldsText);

        // What was sent carries the normalised copies.
        const auto& sent = fx.backend->requests();
        // In the sent copy categoryId is trimmed and the blank branchId became null.
        QCOMPARE(json::dump(dataPartOf(sent[0])),
            QStringLiteral(R"({"name":"Tea","categoryId":"6fa459ea-ee8a-4ca4-894e-db77e160355e","branchId":null})"));
        // On update an empty categoryId is removed, while the null branchId is kept.
        QCOMPARE(json::dump(dataPartOf(sent[1])), QStringLiteral(R"({"name":"Tea","branchId":null})"));
        // Options with isActive missing or null are sent with isActive true.
        QCOMPARE(json::dump(sent[2].json().value()),
            QStringLiteral(R"({"options":[{"name":"Mayo","isActive":true},{"name":"Ketchup","isActive":true}]})"));
    }

    void bannerCreateDefaults_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("sent");
        const QString B = seed::branchId;
        // applyToAllBranches is added as false when missing. The branch argument is added as
        // branchId only when the key is absent and the flag is not boolean true. A present
        // branchId, even null, is kept, and a string "true" is left as it is.
        QTest::newRow("empty payload") << "{}"
                                       << QStringLiteral(R"({"applyToAllBranches":false,"branchId":"%1"})").arg(B);
        QTest::newRow("all branches") << R"({"applyToAllBranches":true})"
                                      << R"({"applyToAllBranches":true})";
        QTest::newRow("all branches with own branch") << R"({"applyToAllBranches":true,"branchId":"b9"})"
                                                      << R"({"applyToAllBranches":true,"branchId":"b9"})";
        QTest::newRow("null branch kept") << R"({"title":"Sale","branchId":null})"
                                          << R"({"title":"Sale","branchId":null,"applyToAllBranches":false})";
        QTest::newRow("flag as text is not true")
            << R"({"applyToAllBranches":"true"})"
            << QStringLiteral(R"({"applyToAllBranches":"true","branchId":"%1"})").arg(B);
        QTest::newRow("explicit false, own branch") << R"({"applyToAllBranches":false,"branchId":"b9"})"
                                                    << R"({"applyToAllBranches":false,"branchId":"b9"})";
    }
    void bannerCreateDefaults()
    {
        QFETCH(QString, payload);
        QFETCH(QString, sent);
        BackendFixture fx;
        // Every route answers 201 with a new id.
        fx.serveAll(FakeResponse::json(201, {{"id", "bn3"}}));
        runTask(api().createBranchBannerMultipart(kToken, seed::branchId, json::parse(payload).value(), kPng));
        const auto& request = fx.backend->requests().first();
        QCOMPARE(json::dump(dataPartOf(request)), sent);
        const testsupport::FakePart* image = request.part("image");
        QVERIFY(image);
        // The image part is always named "promotion.png", whatever the payload holds.
        QCOMPARE(image->fileName, std::optional<QByteArray>("promotion.png"));
        QCOMPARE(image->bytes, kPng);
    }

    void bannerReorderAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("result");
        // The list is read from "banners" when it is a list, or from "content" when "banners" is
        // missing or null, dropping entries that are not objects. A "banners" of any other type, a
        // bare list, a blank, text or unreadable body, and a 204 all give an empty list rather
        // than an error.
        QTest::newRow("204 without body") << 204 << QByteArray() << QByteArray() << "[]";
        QTest::newRow("200 blank body") << 200 << QByteArray("  \n") << QByteArray("application/json") << "[]";
        QTest::newRow("200 banners") << 200 << QByteArray(R"({"banners":[{"id":"bn2"},"x",{"id":"bn1"}]})")
                                     << QByteArray("application/json") << R"([{"id":"bn2"},{"id":"bn1"}])";
        QTest::newRow("200 content") << 200 << QByteArray(R"({"content":[{"id":"bn2"}]})")
                                     << QByteArray("application/json") << R"([{"id":"bn2"}])";
        QTest::newRow("200 banners null, content") << 200 << QByteArray(R"({"banners":null,"content":[{"id":"bn2"}]})")
                                                   << QByteArray("application/json") << R"([{"id":"bn2"}])";
        QTest::newRow("200 banners not a list")
            << 200 << QByteArray(R"({"banners":{"id":"bn2"},"content":[{"id":"x"}]})") << QByteArray("application/json")
            << "[]";
        QTest::newRow("200 text OK") << 200 << QByteArray("OK") << QByteArray("text/plain") << "[]";
        QTest::newRow("200 bare list") << 200 << QByteArray(R"([{"id":"bn2"}])") << QByteArray("application/json")
                                       << "[]";
        QTest::newRow("200 unreadable charset")
            << 200 << QByteArray("\xff\xfe{") << QByteArray("application/json; charset=utf-8") << "[]";
    }
    void bannerReorderAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, result);
        BackendFixture fx;
        // Each row's status, body and content type are served verbatim for every route.
        fx.serveAll(FakeResponse::text(status, body, contentType));
        const QList<Json> banners
            = runTask(api().bulkUpdateBranchBannerDisplayOrder(kToken, {"bn2", "bn1"}, seed::branchId));
        Json array = Json::array();
        for (const Json& banner : banners)
            array.push_back(banner);
        QCOMPARE(json::dump(array), result);
    }

    // A 200 with a body counts as success for a delete, with exactly one request.
    void deleteMenuItemAcceptsOk()
    {
        BackendFixture fx;
        fx.serveAll(FakeResponse::json(200, {{"deleted", true}}));
        runTask(api().deleteMenuItem(kToken, seed::menuItemId));
        QCOMPARE(fx.backend->requests().size(), 1);
    }

    // A 401 to a multipart create: one more request, built anew with the same
    // parts and the refreshed token.
    void multipartCreateRetriedWithNewToken()
    {
        BackendFixture fx;
        int refreshes = 0;
        // The first callback is the sign-out hook and the second returns a fresh token; the padded
        // token is trimmed before use.
        api().configureAuthRecovery([]() -> QCoro::Task<void> { co_return; },
            [&refreshes]() -> QCoro::Task<std::optional<QString>> {
                ++refreshes;
                co_return QStringLiteral(" fresh-token ");
            });
        // The first POST gets 401 and the retry gets 201.
        fx.backend->onSequence("POST", "/api/v1/menu/items",
            {FakeResponse::json(401, {{"message", "Expired"}}), FakeResponse::json(201, {{"id", "m9"}})});
        const Json payload = {{"name", "Tea"}, {"categoryId", seed::categoryId.toStdString()}};
        const Json created = runTask(api().createMenuItemMultipart(kToken, payload, kPng, "tea.png"));
        // Clears the callbacks on the shared service so later tests run without auth recovery.
        api().configureAuthRecovery({}, {});

        QCOMPARE(json::dump(created), QStringLiteral(R"({"id":"m9"})"));
        QCOMPARE(refreshes, 1);
        const auto& sent = fx.backend->requests();
        QCOMPARE(sent.size(), 2);
        // The retry carries the refreshed token, trimmed.
        QCOMPARE(sent[1].header("Authorization"), std::optional<QByteArray>("Bearer fresh-token"));
        QCOMPARE(sent[1].parts.size(), 2);
        // The retry's parts match the first request's in name, file name and bytes, in the same
        // order.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sent[1].parts[i].name, sent[0].parts[i].name);
            QCOMPARE(sent[1].parts[i].fileName, sent[0].parts[i].fileName);
            QCOMPARE(sent[1].parts[i].bytes, sent[0].parts[i].bytes);
        }
    }

    // The version record is read without a sign-in: a 401 is final.
    void appVersionUnauthorizedFailsAtOnce()
    {
        BackendFixture fx;
        int refreshes = 0;
        int signOuts = 0;
        api().configureAuthRecovery(
            [&signOuts]() -> QCoro::Task<void> {
                ++signOuts;
                co_return;
            },
            [&refreshes]() -> QCoro::Task<std::optional<QString>> {
                ++refreshes;
                co_return QStringLiteral("fresh-token");
            });
        // Every route answers 401.
        fx.serveAll(FakeResponse::json(401, {{"message", "Tenant unknown"}}));
        const auto error = apiErrorOf(api().fetchAdminAppVersionInfo());
        api().configureAuthRecovery({}, {});

        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(401));
        QCOMPARE(error->message(), QStringLiteral("Tenant unknown"));
        // The 401 is final here: neither callback runs and only one request is made.
        QCOMPARE(refreshes, 0);
        QCOMPARE(signOuts, 0);
        QCOMPARE(fx.backend->requests().size(), 1);
        const auto& request = fx.backend->requests().first();
        QCOMPARE(
            request.header("X-TenantID"), std::optional<QByteArray>(BuildConfig::current().defaultTenantId.toUtf8()));
        // No Authorization header is sent, and no Content-Type either.
        QVERIFY(!request.header("Authorization"));
        QVERIFY(!request.header("Content-Type"));
    }
};
OVENLARK_TEST(TestEndpointChecks)
#include "tst_endpoint_checks.moc"

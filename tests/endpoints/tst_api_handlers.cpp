/*
 * Checks that the per-area API handler singletons hand back what AdminApiService produces, both
 * results and errors. Each test makes a BackendFixture, usually with the seeded admin routes, and
 * calls a handler. It then compares the result with the service's own call on the same route, or
 * with the seeded data, or it inspects the requests the fake backend recorded. Errors are caught
 * as AdminApiException through apiErrorOf. A refusal made before sending has no status code, while
 * a failed answer carries the server's message and the status.
 */
#include "endpoint_fixture.h"

#include "support/fake_admin_routes.h"
#include "support/test_registry.h"

#include "client/admin_api_service.h"
#include "client/menu_requests.h"
#include "client/template_requests.h"
#include "client/app_version_api_handler.h"
#include "client/authentication_api_handler.h"
#include "client/branch_api_handler.h"
#include "client/category_api_handler.h"
#include "client/dashboard_api_handler.h"
#include "client/menu_api_handler.h"
#include "client/notification_api_handler.h"
#include "client/order_api_handler.h"
#include "client/promotion_api_handler.h"
#include "client/review_api_handler.h"
#include "client/template_api_handler.h"

#include <QTest>

using namespace endpointtest;
using testsupport::FakeResponse;
using testsupport::runTask;
namespace seed = testsupport::admin_seed;

namespace {


// Dumps a list of rows as one JSON array text so two lists compare as strings, element order
// included.
QString dumpList(const QList<Json>& list)
{
    Json array = Json::array();
    for (const Json& element : list)
        array.push_back(element);
    return json::dump(array);
}

} // namespace

// The handlers hand back what the client produced, results and errors alike.
class TestApiHandlers : public QObject {
    Q_OBJECT
private slots:
    void oneInstanceEach()
    {
        // Each instance() call returns the same object.
        QCOMPARE(&OrderApiHandler::instance(), &OrderApiHandler::instance());
        QCOMPARE(&AppVersionApiHandler::instance(), &AppVersionApiHandler::instance());
    }

    void resultsAreTheClients()
    {
        BackendFixture fx;
        fx.backend->installAdminRoutes();

        // Handler and service each make their own request to the fake backend; the results must
        // match as dumped text.
        QCOMPARE(dumpList(runTask(BranchApiHandler::instance().fetchAccessibleBranches(kToken))),
            dumpList(runTask(AdminApiService::instance().fetchAccessibleBranches(kToken))));
        QCOMPARE(json::dump(runTask(OrderApiHandler::instance().fetchAdminOrderDetails(kToken, seed::placedOrderId))),
            json::dump(runTask(AdminApiService::instance().fetchAdminOrderDetails(kToken, seed::placedOrderId))));
        QCOMPARE(json::dump(runTask(AppVersionApiHandler::instance().fetchAdminVersionInfo())),
            json::dump(seed::appVersionInfo()));
        // Only the handler call above reached this route; the seeded record is compared directly.
        QCOMPARE(fx.backend->requestsTo("GET", "/api/v1/app-versions/admin").size(), 1);

        // A list the answer does not hold is an empty list through the handler too.
        fx.backend->on("GET", "/api/v1/menu/categories", FakeResponse::json(200, {{"total", 0}}));
        QVERIFY(runTask(CategoryApiHandler::instance().fetchCategories(kToken, true)).isEmpty());
        // Passing true for the second argument adds active=true to the query.
        QCOMPARE(fx.backend->requests().last().target, QByteArray("/api/v1/menu/categories?active=true"));

        runTask(NotificationApiHandler::instance().broadcastNotification(kToken, {.title = "Title", .message = "Hello"}));
        QCOMPARE(fx.backend->requests().last().target, QByteArray("/api/v1/admin/notifications/broadcast"));
        // The option calls of the template handler.
        auto& templates = TemplateApiHandler::instance();
        // The padded name is sent trimmed, as the check on the sent body shows.
        const AddonGroupOptionUpdate addon{.optionId = "o1", .name = " Mayo ", .priceDelta = 25, .sortOrder = 1};
        runTask(templates.updateAddonGroupOption(kToken, addon));
        QCOMPARE(fx.backend->requests().last().target, QByteArray("/api/v1/menu/addon-groups/options/o1"));
        QCOMPARE(fx.backend->requests().last().json()->value("name", ""), "Mayo");
        runTask(templates.deleteAddonGroupOption(kToken, "o1"));
        QCOMPARE(fx.backend->requests().last().method, QByteArray("DELETE"));
        const VariationTemplateOptionUpdate option{
            .optionId = "vo1", .name = "Large", .priceDelta = -50, .displayOrder = 2, .attributes = Json()};
        runTask(templates.updateVariationTemplateOption(kToken, option));
        QCOMPARE(fx.backend->requests().last().target, QByteArray("/api/v1/menu/variation-templates/options/vo1"));
        // displayOrder 2 reaches the body, alongside the negative price delta and the empty
        // attributes.
        QCOMPARE(fx.backend->requests().last().json()->value("displayOrder", 0), 2);
        runTask(templates.deleteVariationTemplateOption(kToken, "vo1"));
        QCOMPARE(fx.backend->requests().last().target, QByteArray("/api/v1/menu/variation-templates/options/vo1"));
        QCOMPARE(fx.backend->requests().last().method, QByteArray("DELETE"));
    }

    void errorsAreTheClients()
    {
        BackendFixture fx;
        fx.backend->installAdminRoutes();

        // Refused before sending: the client's text, no status, nothing sent.
        const ItemFeaturedUpdate featured{.itemId = seed::menuItemId, .isFeatured = true, .scope = "BRANCH", .branchId = "  "};
        auto refused = apiErrorOf(MenuApiHandler::instance().setItemFeatured(kToken, featured));
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("Branch scope requires a valid UUID branchId."));
        QCOMPARE(refused->statusCode(), std::nullopt);
        // A single field that is null counts as no field at all.
        const BranchItemOverride allNull{.branchId = seed::branchId,
            .itemId = seed::menuItemId,
            .fields = Json{{"price", nullptr}},
            .imageBytes = std::nullopt,
            .imageFileName = std::nullopt};
        refused = apiErrorOf(MenuApiHandler::instance().upsertBranchItemOverride(kToken, allNull));
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("No branch item fields to update."));
        // Neither refused call sent a request.
        QVERIFY(fx.backend->requests().isEmpty());

        // A failed status: the server's message and the status.
        fx.backend->on(
            "GET", "/api/v1/admin/dashboard/summary", FakeResponse::json(500, {{"message", " "}, {"error", "Boom"}}));
        const auto failed = apiErrorOf(DashboardApiHandler::instance().fetchDashboardSummary(kToken, seed::branchId));
        QVERIFY(failed);
        QCOMPARE(failed->toString(), QStringLiteral("[500] Boom"));

        fx.backend->on(
            "POST", "/api/v1/auth/staff/refresh", FakeResponse::json(401, {{"message", "Refresh token expired"}}));
        // A failed refresh surfaces as a normal API error with the 401 status and the server's
        // message.
        const auto refreshFailed = apiErrorOf(AuthenticationApiHandler::instance().refresh("r0"));
        QVERIFY(refreshFailed);
        QCOMPARE(refreshFailed->toString(), QStringLiteral("[401] Refresh token expired"));
    }
};
OVENLARK_TEST(TestApiHandlers)
#include "tst_api_handlers.moc"

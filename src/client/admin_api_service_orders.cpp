// Orders, the broadcast notification, menu items with their branch overrides,
// and menu categories.

#include "client/admin_api_service.h"
#include "client/category_requests.h"
#include "client/menu_requests.h"
#include "client/notification_requests.h"
#include "client/order_requests.h"

#include "client/admin_api_endpoint_values.h"

using endpoint_values::trimmedIdList;
using endpoint_values::uuidForm;

namespace {

// branchId=<uuid> when the branch id is a UUID; otherwise no query at all.
std::optional<QueryParams> menuBranchQuery(const QString& branchId)
{
    // The query carries the form uuidForm returns, not the raw argument. A branch id that uuidForm
    // rejects leaves the request unscoped rather than failing.
    if (const auto uuid = uuidForm(branchId))
        return QueryParams{{QStringLiteral("branchId"), *uuid}};
    return std::nullopt;
}

// Shared by setItemFeatured and setItemAvailability, so both report a bad branch id with the same
// text.
const QString kBranchScopeNeedsUuid = QStringLiteral("Branch scope requires a valid UUID branchId.");

} // namespace

// ---- Orders and notifications ---------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchAdminOrders(QString accessToken, AdminOrdersQuery query)
{
    // This delegates to the paged fetch and throws away everything in ListPage except the rows.
    // Callers that need paging data must use fetchAdminOrdersPage.
    ListPage page = co_await fetchAdminOrdersPage(std::move(accessToken), std::move(query));
    co_return std::move(page.rows);
}

QCoro::Task<ListPage> AdminApiService::fetchAdminOrdersPage(QString accessToken, AdminOrdersQuery query)
{
    // All five parameters are always sent, blank ones included. page and size go through
    // QString::number, so page 2, size 20 becomes "2" and "20".
    ApiCall call = ApiCall::get("/api/v1/admin/orders", accessToken)
                       .withQuery(QueryParams{{"branchId", query.branchId}, {"bucket", query.bucket},
                           {"time", query.time}, {"page", QString::number(query.page)},
                           {"size", QString::number(query.size)}});
    // fetchPage reads the rows from "content" and returns them with the rest of the page data as a
    // ListPage.
    co_return co_await fetchPage(std::move(call), "content");
}

QCoro::Task<Json> AdminApiService::fetchAdminOrderDetails(QString accessToken, QString orderId)
{
    ApiCall call = ApiCall::get("/api/v1/admin/orders/" + pathSegment(orderId), accessToken);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateAdminOrderStatus(QString accessToken, AdminOrderStatusUpdate update)
{
    // The body starts with only the action. cancelReason is added only when it is present and not
    // blank after trimming, and it is sent trimmed: "  late " goes out as "late", and "   " is
    // left out.
    Json body = {{"action", update.action.toStdString()}};
    if (update.cancelReason && !update.cancelReason->trimmed().isEmpty())
        body["cancelReason"] = update.cancelReason->trimmed().toStdString();
    // The order id is escaped into the path, followed by "/status".
    ApiCall call = ApiCall::put("/api/v1/admin/orders/" + pathSegment(update.orderId) + "/status", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::broadcastNotification(QString accessToken, BroadcastMessage notification)
{
    // Both texts are trimmed, and the message is sent under the key "text", not "message".
    Json body
        = Json{{"title", notification.title.trimmed().toStdString()}, {"text", notification.message.trimmed().toStdString()}};
    // A broadcast counts as done on 200 or 204, and no answer body is read.
    ApiCall call = ApiCall::post("/api/v1/admin/notifications/broadcast", accessToken)
                       .withBody(std::move(body))
                       .accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

// ---- Menu items -----------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchMenuItems(QString accessToken, QString branchId)
{
    ApiCall call = ApiCall::get("/api/v1/menu/items", accessToken);
    // The query is assigned directly instead of through withQuery, so a nullopt from
    // menuBranchQuery leaves the call with no query at all.
    call.query = menuBranchQuery(branchId);
    co_return co_await fetchList(std::move(call), "content");
}

QCoro::Task<Json> AdminApiService::fetchMenuItemById(QString accessToken, MenuItemLookup item)
{
    ApiCall call = ApiCall::get("/api/v1/menu/items/" + pathSegment(item.itemId), accessToken);
    // The single-item lookup uses the same rule: a non-UUID branch id drops the branch scope.
    call.query = menuBranchQuery(item.branchId);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::createMenuItemMultipart(QString accessToken, const Json& payload,
    std::optional<QByteArray> imageBytes, std::optional<QString> imageFileName)
{
    Json data = payload; // the caller's map stays as it is
    // The true flag marks a create; updateMenuItemMultipart passes false. What each mode checks or
    // changes lives in validateMenuItemPayload, which runs before the call is built.
    validateMenuItemPayload(data, true);
    // Without an image, imageBytes stays nullopt and the file name becomes an empty QString. A
    // create accepts 200 or 201.
    MultipartCall call{.method = "POST",
        .path = "/api/v1/menu/items",
        .data = std::move(data),
        .imageBytes = std::move(imageBytes),
        .imageFileName = imageFileName.value_or(QString()),
        .accessToken = accessToken,
        .successStatuses = {200, 201}};
    co_return co_await sendMultipartForObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateMenuItemMultipart(QString accessToken, MenuItemUpdate update)
{
    // The payload is moved out of the by-value update, so nothing is copied.
    Json data = std::move(update.payload);
    validateMenuItemPayload(data, false);
    // An update accepts only 200, unlike the create's 200 or 201.
    MultipartCall call{.method = "PUT",
        .path = "/api/v1/menu/items/" + pathSegment(update.itemId),
        .data = std::move(data),
        .imageBytes = std::move(update.imageBytes),
        .imageFileName = update.imageFileName.value_or(QString()),
        .accessToken = accessToken,
        .successStatuses = {200}};
    co_return co_await sendMultipartForObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteMenuItem(QString accessToken, QString itemId)
{
    ApiCall call = ApiCall::del("/api/v1/menu/items/" + pathSegment(itemId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<Json> AdminApiService::upsertBranchItemOverride(QString accessToken, BranchItemOverride itemOverride)
{
    Json stripped = stripNullJsonMap(itemOverride.fields); // a new map; the caller's is untouched
    const auto branchUuid = uuidForm(itemOverride.branchId);
    // The checks run in this order: branch, item, then fields. A bad branch is therefore reported
    // first even when the fields are also empty, and every failure throws before any request.
    if (!branchUuid)
        throw AdminApiException(QStringLiteral("Please select a valid branch before saving this item."), AdminApiException::Kind::invalidRequest);
    const auto itemUuid = uuidForm(itemOverride.itemId);
    if (!itemUuid)
        throw AdminApiException(QStringLiteral("Item id must be a valid UUID."), AdminApiException::Kind::invalidRequest);
    // The emptiness test is applied to the stripped map, not to the caller's fields.
    if (stripped.empty())
        throw AdminApiException(QStringLiteral("No branch item fields to update."), AdminApiException::Kind::invalidRequest);

    // The path is built from the UUID forms that passed the checks, not from the raw ids.
    const QString path
        = "/api/v1/menu/branches/" + pathSegment(*branchUuid) + "/items/" + pathSegment(*itemUuid) + "/override";
    // An image switches the call to multipart. Without one, the same path gets a plain JSON PUT.
    // Both routes accept 200 or 201.
    if (itemOverride.imageBytes) {
        MultipartCall call{.method = "PUT",
            .path = path,
            .data = std::move(stripped),
            .imageBytes = std::move(itemOverride.imageBytes),
            .imageFileName = itemOverride.imageFileName.value_or(QString()),
            .accessToken = accessToken,
            .successStatuses = {200, 201}};
        co_return co_await sendMultipartForObject(std::move(call));
    }
    ApiCall call = ApiCall::put(path, accessToken).withBody(std::move(stripped)).accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::setItemFeatured(QString accessToken, ItemFeaturedUpdate update)
{
    // The scope is trimmed and upper-cased before the test: " branch" becomes BRANCH, and anything
    // else, including empty text, becomes TENANT.
    const QString normalised = update.scope.trimmed().toUpper() == QLatin1String("BRANCH") ? QStringLiteral("BRANCH")
                                                                                        : QStringLiteral("TENANT");
    Json body = {{"isFeatured", update.isFeatured}, {"scope", normalised.toStdString()}};
    // Only branch scope adds a branchId, and it must pass uuidForm. A tenant-scoped update ignores
    // update.branchId.
    if (normalised == QLatin1String("BRANCH")) {
        const auto branchUuid = uuidForm(update.branchId);
        if (!branchUuid)
            throw AdminApiException(kBranchScopeNeedsUuid, AdminApiException::Kind::invalidRequest);
        body["branchId"] = branchUuid->toStdString();
    }
    // The item id is escaped but not checked as a UUID here, unlike in upsertBranchItemOverride.
    ApiCall call = ApiCall::put("/api/v1/menu/items/" + pathSegment(update.itemId) + "/featured", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::setItemAvailability(QString accessToken, ItemAvailabilityUpdate update)
{
    // The scope goes out exactly as given; only the exact text "BRANCH" names a branch.
    Json body = {{"isAvailable", update.isAvailable}, {"scope", update.scope.toStdString()}};
    // "Branch" or " BRANCH" does not match here, so such a scope skips the UUID check and sends no
    // branchId, unlike setItemFeatured.
    if (update.scope == QLatin1String("BRANCH")) {
        const auto branchUuid = uuidForm(update.branchId);
        if (!branchUuid)
            throw AdminApiException(kBranchScopeNeedsUuid, AdminApiException::Kind::invalidRequest);
        body["branchId"] = branchUuid->toStdString();
    }
    ApiCall call = ApiCall::put("/api/v1/menu/items/" + pathSegment(update.itemId) + "/availability", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

// ---- Categories -----------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchCategories(QString accessToken, std::optional<bool> active)
{
    // When given, the filter is sent as the literal text "true" or "false".
    ApiCall call = ApiCall::get("/api/v1/menu/categories", accessToken);
    if (active) // otherwise no query at all
        call.query
            = QueryParams{{QStringLiteral("active"), *active ? QStringLiteral("true") : QStringLiteral("false")}};
    // The categories are read from the "categories" member.
    co_return co_await fetchList(std::move(call), "categories");
}

QCoro::Task<Json> AdminApiService::createCategory(QString accessToken, int displayOrder, QString name)
{
    // A new category always gets an empty description and isActive true. The name is trimmed, and
    // displayOrder is sent as given.
    ApiCall call = ApiCall::post("/api/v1/menu/categories", accessToken)
                       .withBody(Json{{"name", name.trimmed().toStdString()}, {"description", ""},
                           {"displayOrder", displayOrder}, {"isActive", true}})
                       .accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateCategory(QString accessToken, CategoryUpdate update)
{
    // The body starts as an empty object, so without a usable name it is just {"displayOrder": n}.
    // A blank name is never sent, while displayOrder always is.
    Json body = Json::object();
    if (update.name && !update.name->trimmed().isEmpty())
        body["name"] = update.name->trimmed().toStdString();
    body["displayOrder"] = update.displayOrder;
    ApiCall call = ApiCall::put("/api/v1/menu/categories/" + pathSegment(update.categoryId), accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteCategory(QString accessToken, QString categoryId)
{
    ApiCall call
        = ApiCall::del("/api/v1/menu/categories/" + pathSegment(categoryId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::bulkUpdateCategoryDisplayOrder(QString accessToken, QStringList categoryIds)
{
    // When trimmedIdList yields nothing, for example for an empty QStringList, an empty list is
    // returned and no request is made.
    Json ids = trimmedIdList(categoryIds);
    if (ids.empty())
        co_return QList<Json>{};
    // This is a PATCH with no accepting(), so the default success statuses apply. The reordered
    // list is read from "categories".
    ApiCall call = ApiCall::patch("/api/v1/menu/categories/display-order/bulk", accessToken)
                       .withBody(Json{{"categoryIds", std::move(ids)}});
    co_return co_await fetchList(std::move(call), "categories");
}

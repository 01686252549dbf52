// Branches, the delivery desk and the rider records.

#include "client/admin_api_service.h"
#include "client/branch_requests.h"
#include "client/delivery_requests.h"

#include "client/admin_api_endpoint_values.h"

using endpoint_values::addOptionalBranch;
using endpoint_values::objectList;
using endpoint_values::queryTime;
using endpoint_values::stringList;

// ---- Branches -------------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchBranches(QString accessToken)
{
    ApiCall call = ApiCall::get("/api/v1/menu/branches", accessToken);
    // Lists all branches; fetchList is given "content" as its key.
    co_return co_await fetchList(std::move(call), "content");
}

QCoro::Task<QList<Json>> AdminApiService::fetchAccessibleBranches(QString accessToken)
{
    ApiCall call = ApiCall::get("/api/v1/menu/branches/me", accessToken);
    // Differs from fetchBranches only in the /me path and the "branches" key it passes.
    co_return co_await fetchList(std::move(call), "branches");
}

QCoro::Task<Json> AdminApiService::updateBranchActive(QString accessToken, QString branchId, bool isActive)
{
    // The id goes through pathSegment before it is joined into the URL; the body holds only
    // isActive.
    ApiCall call = ApiCall::put("/api/v1/menu/branches/" + pathSegment(branchId), accessToken)
                       .withBody(Json{{"isActive", isActive}});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::fetchDeliverySettings(QString accessToken, QString branchId)
{
    // Returns the settings object for a single branch, which updateDeliverySettings writes back.
    ApiCall call = ApiCall::get("/api/v1/admin/branches/" + pathSegment(branchId) + "/delivery-settings", accessToken);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateDeliverySettings(QString accessToken, DeliverySettingsUpdate settings)
{
    // Each of the five fields is sent on every call, so the caller must fill all of them; the
    // Minor fields carry fee amounts.
    Json body = {{"activeRadiusKm", settings.activeRadiusKm}, {"fixedFeeMinor", settings.fixedFeeMinor},
        {"fixedFeeUptoKm", settings.fixedFeeUptoKm}, {"extraFeePerKmMinor", settings.extraFeePerKmMinor},
        {"isActive", settings.isActive}};
    ApiCall call
        = ApiCall::put("/api/v1/admin/branches/" + pathSegment(settings.branchId) + "/delivery-settings", accessToken)
              .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::fetchOpeningSlots(QString accessToken, QString branchId)
{
    // Returns the branch's opening slots as an object, while updateOpeningSlots sends them as a
    // list.
    ApiCall call = ApiCall::get("/api/v1/admin/branches/" + pathSegment(branchId) + "/opening-slots", accessToken);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateOpeningSlots(
    QString accessToken, QString branchId, const QList<Json>& openingSlots)
{
    // The slot objects are sent wrapped under "slots".
    Json body = {{"slots", objectList(openingSlots)}};
    ApiCall call = ApiCall::put("/api/v1/admin/branches/" + pathSegment(branchId) + "/opening-slots", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

// ---- Deliveries -----------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::deliveryQueue(QString accessToken, DeliveryQueueQuery queue)
{
    // view always comes first and the branch is optional. The fixed limit of 100 means no more
    // than one page is asked for.
    QueryParams query{{QStringLiteral("view"), queue.view}};
    addOptionalBranch(query, queue.branchId);
    query.append({QStringLiteral("limit"), QStringLiteral("100")});
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/queue", accessToken).withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<Json> AdminApiService::deliverySummary(QString accessToken, DeliveryPeriod period)
{
    QueryParams query;
    addOptionalBranch(query, period.branchId);
    // Both ends of the period are formatted by queryTime, after the optional branch.
    query.append({QStringLiteral("from"), queryTime(period.from)});
    query.append({QStringLiteral("to"), queryTime(period.to)});
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/summary", accessToken).withQuery(std::move(query));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::riderPerformance(QString accessToken, DeliveryPeriod period)
{
    QueryParams query;
    // Takes the same query as deliverySummary, but the answer is read as a list.
    addOptionalBranch(query, period.branchId);
    query.append({QStringLiteral("from"), queryTime(period.from)});
    query.append({QStringLiteral("to"), queryTime(period.to)});
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/riders/performance", accessToken).withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::riderWorkload(QString accessToken, QString branchId)
{
    QueryParams query; // without a branch: an empty query
    // Adds the branch only when one is given; otherwise no filter is sent.
    addOptionalBranch(query, branchId);
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/riders/workload", accessToken).withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::liveRiderMap(QString accessToken, QString branchId)
{
    QueryParams query;
    // Without a branch the live map request carries no query at all.
    addOptionalBranch(query, branchId);
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/map/live", accessToken).withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::cashCollections(QString accessToken, QString status)
{
    // status is always sent as given, even when it is empty.
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/cash-collections", accessToken)
                       .withQuery(QueryParams{{QStringLiteral("status"), status}});
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::riderRouteTrail(QString accessToken, RiderRouteQuery route)
{
    // The route is filtered only by time; the rider appears in the path instead.
    QueryParams query{{QStringLiteral("from"), queryTime(route.from)}, {QStringLiteral("to"), queryTime(route.to)}};
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/riders/" + pathSegment(route.riderId) + "/route", accessToken)
                       .withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::deliveryAssignmentHistory(QString accessToken, QString orderId)
{
    // The order id is part of the path, and no query is sent.
    ApiCall call = ApiCall::get("/api/v1/admin/deliveries/orders/" + pathSegment(orderId) + "/history", accessToken);
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<Json> AdminApiService::assignDeliveries(QString accessToken, QStringList orderIds, QString riderId)
{
    // Both 200 and 201 are accepted. Every order id in the list goes to the same rider.
    ApiCall call = ApiCall::post("/api/v1/admin/deliveries/assign", accessToken)
                       .withBody(Json{{"riderId", riderId.toStdString()}, {"orderIds", stringList(orderIds)}})
                       .accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::reassignDeliveryOrder(QString accessToken, DeliveryReassignment reassignment)
{
    // The reason is sent even when it is empty.
    Json body = {{"riderId", reassignment.riderId.toStdString()}, {"reason", reassignment.reason.toStdString()}};
    ApiCall call = ApiCall::put(
        "/api/v1/admin/deliveries/orders/" + pathSegment(reassignment.orderId) + "/reassign", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::unassignDeliveryOrder(QString accessToken, DeliveryUnassignment unassignment)
{
    // Sends only the reason; the order is named in the path.
    Json body = {{"reason", unassignment.reason.toStdString()}};
    ApiCall call = ApiCall::put(
        "/api/v1/admin/deliveries/orders/" + pathSegment(unassignment.orderId) + "/unassign", accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

// ---- Riders ---------------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::listRiders(QString accessToken, QString branchId)
{
    // One page of at most 50 active riders; there is no further paging.
    QueryParams query;
    addOptionalBranch(query, branchId);
    // active=true is always set, so inactive riders never show up in this list.
    query.append({QStringLiteral("active"), QStringLiteral("true")});
    query.append({QStringLiteral("page"), QStringLiteral("0")});
    query.append({QStringLiteral("size"), QStringLiteral("50")});
    ApiCall call = ApiCall::get("/api/v1/admin/riders", accessToken).withQuery(std::move(query));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<Json> AdminApiService::getRider(QString accessToken, QString riderId)
{
    // Returns one rider object, found by its id in the path.
    ApiCall call = ApiCall::get("/api/v1/admin/riders/" + pathSegment(riderId), accessToken);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::createRider(QString accessToken, const Json& rider)
{
    // The rider JSON goes out as given, and 200 or 201 counts as success.
    ApiCall call = ApiCall::post("/api/v1/admin/riders", accessToken).withBody(rider).accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateRider(QString accessToken, const Json& rider, QString riderId)
{
    // The body comes before riderId in the argument order; the id is used only in the path.
    ApiCall call = ApiCall::put("/api/v1/admin/riders/" + pathSegment(riderId), accessToken).withBody(rider);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deactivateRider(QString accessToken, QString riderId)
{
    // Deactivation goes out as DELETE and accepts 200 or 204 with no answer body.
    ApiCall call = ApiCall::del("/api/v1/admin/riders/" + pathSegment(riderId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<Json> AdminApiService::assignRiderBranches(QString accessToken, QStringList branchIds, QString riderId)
{
    // Sends the given branch ids as a single list under branchIds.
    ApiCall call = ApiCall::put("/api/v1/admin/riders/" + pathSegment(riderId) + "/branches", accessToken)
                       .withBody(Json{{"branchIds", stringList(branchIds)}});
    co_return co_await fetchObject(std::move(call));
}

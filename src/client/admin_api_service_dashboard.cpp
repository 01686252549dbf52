// Dashboard figures, reviews, order charge rules, payment method settings and
// the app version record.

#include "client/admin_api_service.h"
#include "client/dashboard_requests.h"

#include "helpers/build_config.h"
#include "client/admin_api_endpoint_values.h"

using endpoint_values::addOptionalBranch;

namespace {

// Both keys go into the query even when a value is empty, unlike optionalBranchQuery. The heatmap,
// top-seller and category charts therefore always send the same period and branch pair.
QueryParams periodAndBranch(const QString& period, const QString& branchId)
{
    return QueryParams{{QStringLiteral("period"), period}, {QStringLiteral("branchId"), branchId}};
}

// branchId, trimmed, when not blank; otherwise an empty query (a bare "?").
QueryParams optionalBranchQuery(const QString& branchId)
{
    QueryParams query;
    addOptionalBranch(query, branchId);
    return query;
}

} // namespace

// ---- Dashboard and reviews ------------------------------------------------------

QCoro::Task<Json> AdminApiService::fetchDashboardSummary(QString accessToken, QString branchId)
{
    // The branch id is sent as given, blank or not. Only the order-charge and payment-method lists
    // drop a blank branch.
    ApiCall call = ApiCall::get("/api/v1/admin/dashboard/summary", accessToken)
                       .withQuery(QueryParams{{QStringLiteral("branchId"), branchId}});
    // fetchObject gives back the single JSON object of the answer, not a list.
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::fetchRevenueHeatmap(QString accessToken, DashboardPeriodQuery query)
{
    ApiCall call = ApiCall::get("/api/v1/admin/dashboard/revenue-heatmap", accessToken)
                       .withQuery(periodAndBranch(query.period, query.branchId));
    // Each chart asks fetchList for its rows under the "data" member, while reviews and menu items
    // use "content".
    co_return co_await fetchList(std::move(call), "data");
}

QCoro::Task<QList<Json>> AdminApiService::fetchTopSellers(QString accessToken, DashboardPeriodQuery query)
{
    ApiCall call
        = ApiCall::get("/api/v1/admin/dashboard/top-sellers", accessToken).withQuery(periodAndBranch(query.period, query.branchId));
    co_return co_await fetchList(std::move(call), "data");
}

QCoro::Task<QList<Json>> AdminApiService::fetchSalesByCategory(QString accessToken, DashboardPeriodQuery query)
{
    ApiCall call = ApiCall::get("/api/v1/admin/dashboard/sales-by-category", accessToken)
                       .withQuery(periodAndBranch(query.period, query.branchId));
    co_return co_await fetchList(std::move(call), "data");
}

// The branch id is escaped by pathSegment and becomes part of the path, not the query.
QCoro::Task<QList<Json>> AdminApiService::fetchAdminReviews(QString accessToken, QString branchId)
{
    // One page of at most 50 reviews; there is no further paging.
    ApiCall call = ApiCall::get("/api/v1/admin/reviews/branches/" + pathSegment(branchId), accessToken)
                       .withQuery(QueryParams{{QStringLiteral("page"), QStringLiteral("0")},
                           {QStringLiteral("size"), QStringLiteral("50")}});
    co_return co_await fetchList(std::move(call), "content");
}

// ---- Order charges and payment method settings ----------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchOrderChargeRules(QString accessToken, QString branchId)
{
    // A blank or whitespace-only branchId yields a query with no branchId key, as the helper above
    // describes.
    ApiCall call = ApiCall::get("/api/v1/admin/order-charges", accessToken).withQuery(optionalBranchQuery(branchId));
    // fetchWrapperList is given no member name, unlike fetchList, so how it finds the rows is left
    // to that helper. fetchPaymentMethodSettings reads its list the same way.
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<Json> AdminApiService::createOrderChargeRule(QString accessToken, const Json& rule)
{
    // A create is taken as successful on 200 or 201.
    ApiCall call = ApiCall::post("/api/v1/admin/order-charges", accessToken).withBody(rule).accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateOrderChargeRule(QString accessToken, const Json& rule, QString ruleId)
{
    // There is no accepting() here, so the update relies on the default success statuses of
    // ApiCall::put. updatePaymentMethodSetting does the same.
    ApiCall call = ApiCall::put("/api/v1/admin/order-charges/" + pathSegment(ruleId), accessToken).withBody(rule);
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteOrderChargeRule(QString accessToken, QString ruleId)
{
    // 204 is accepted besides 200, and sendNoResult is used because no body is read back.
    ApiCall call
        = ApiCall::del("/api/v1/admin/order-charges/" + pathSegment(ruleId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::fetchPaymentMethodSettings(QString accessToken, QString branchId)
{
    ApiCall call
        = ApiCall::get("/api/v1/admin/payment-method-settings", accessToken).withQuery(optionalBranchQuery(branchId));
    co_return co_await fetchWrapperList(std::move(call));
}

QCoro::Task<Json> AdminApiService::createPaymentMethodSetting(QString accessToken, const Json& setting)
{
    // Same status rule as createOrderChargeRule: 200 or 201.
    ApiCall call
        = ApiCall::post("/api/v1/admin/payment-method-settings", accessToken).withBody(setting).accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updatePaymentMethodSetting(
    QString accessToken, const Json& setting, QString settingId)
{
    ApiCall call = ApiCall::put("/api/v1/admin/payment-method-settings/" + pathSegment(settingId), accessToken)
                       .withBody(setting);
    co_return co_await fetchObject(std::move(call));
}

// ---- App version ----------------------------------------------------------------

QCoro::Task<Json> AdminApiService::fetchAdminAppVersionInfo(QString tenantId)
{
    // Read before or without a sign-in: no Authorization (so a 401 is final)
    // and no Content-Type.
    HttpHeaders headers{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    // The tenant comes from the argument first and from the build's default second, both trimmed.
    // With " t1 " the header is "t1"; when both are blank, no X-TenantID header is sent at all.
    QString tenant = tenantId.trimmed();
    if (tenant.isEmpty())
        tenant = BuildConfig::current().defaultTenantId.trimmed();
    if (!tenant.isEmpty())
        headers.set(QStringLiteral("X-TenantID"), tenant);
    // The empty QString in place of a token goes with the comment above about sending no
    // Authorization.
    ApiCall call = ApiCall::get("/api/v1/app-versions/admin", QString()).withHeaders(std::move(headers));
    co_return co_await fetchObject(std::move(call));
}

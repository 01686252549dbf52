#pragma once

// The console's one client of the backend REST interface.
//
// Every backend call is an operation of this class. An operation builds an
// ApiCall (or a MultipartCall) and hands it to one of the frame helpers below,
// which do the shared work: URL and headers, the JSON body, the time limit, the
// single token refresh and retry after a 401, the status check and the
// decoding of the answer into its shape. A typical operation is a few lines:
//
//   QCoro::Task<Json> AdminApiService::fetchAdminOrderDetails(QString token, QString orderId)
//   {
//       ApiCall call = ApiCall::get("/api/v1/admin/orders/" + pathSegment(orderId), token);
//       co_return co_await fetchObject(std::move(call));
//   }
//
// g++ 12 mishandles temporaries of class type inside a co_await expression
// (a braced list is rejected; a lambda or a chained builder temporary may be
// destroyed twice). Build the ApiCall, lambdas and headers in named locals
// first and co_await a call that takes them.
//
// Failures: a failed status or a malformed answer raises AdminApiException
// (with the status; an answer over the size cap is a malformed one); an
// argument check raises it without status before sending; a JSON call that
// passes Timings::apiCallTimeoutMs raises TimeoutError, and its request is
// aborted (a refresh or sign-out it started goes on); transport failures
// raise HttpError.
//
// Requests and their owners: a call belongs to RequestScope::current() as it
// starts (see platform/request_scope.h); when that scope ends, the call's
// request is aborted and the call fails with HttpError Canceled.

#include "platform/http_client.h"
#include "client/admin_api_exception.h"
#include "client/api_operation.h"
#include "client/auth_response.h"
#include "client/api_handler.h"
#include "helpers/async.h"
#include "helpers/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// Each area's request structs are in client/<area>_requests.h; the operations
// only name them here, so that a change to one area's structs rebuilds that
// area and the client, not every user of the client.
struct AddonGroupFields;
struct AddonGroupOptionUpdate;
struct AdminOrderStatusUpdate;
struct AdminOrdersQuery;
struct BranchBannerRef;
struct BranchBannerUpdate;
struct BranchItemOverride;
struct BroadcastMessage;
struct CategoryUpdate;
struct DashboardPeriodQuery;
struct DeliveryPeriod;
struct DeliveryQueueQuery;
struct DeliveryReassignment;
struct DeliverySettingsUpdate;
struct DeliveryUnassignment;
struct ItemAvailabilityUpdate;
struct ItemFeaturedUpdate;
struct MenuItemLookup;
struct MenuItemUpdate;
struct RiderRouteQuery;
struct VariationTemplateFields;
struct VariationTemplateOptionUpdate;

// One JSON call of the endpoint frame, built fluently on a temporary
//   ApiCall call = ApiCall::put("/api/v1/admin/orders/" + pathSegment(id) + "/status", token)
//                      .withBody(body).accepting(QList<int>{200, 204});
// or by setting the fields of a named ApiCall (call.query = ...) afterwards.
struct ApiCall {
    QString method;                       // "GET", "POST", "PUT", "PATCH" or "DELETE"
    QString path;                         // begins "/api/v1/"; ids inserted through pathSegment()
    std::optional<QueryParams> query;     // none: no "?"; an empty list: a bare "?"
    std::optional<Json> body;             // written by json::dump (member order kept, 8.0 stays 8.0)
    QString accessToken;                  // for authHeaders(); ignored when `headers` is given
    QList<int> successStatuses = {200};
    std::optional<HttpHeaders> headers;   // own headers instead of authHeaders(accessToken)

    static ApiCall make(const QString& method, const QString& path, const QString& accessToken)
    {
        ApiCall call;
        call.method = method;
        call.path = path;
        call.accessToken = accessToken;
        return call;
    }
    static ApiCall get(const QString& path, const QString& token) { return make(QStringLiteral("GET"), path, token); }
    static ApiCall post(const QString& path, const QString& token) { return make(QStringLiteral("POST"), path, token); }
    static ApiCall put(const QString& path, const QString& token) { return make(QStringLiteral("PUT"), path, token); }
    static ApiCall patch(const QString& path, const QString& token) { return make(QStringLiteral("PATCH"), path, token); }
    static ApiCall del(const QString& path, const QString& token) { return make(QStringLiteral("DELETE"), path, token); }

    ApiCall withQuery(QueryParams q) && { query = std::move(q); return std::move(*this); }
    ApiCall withBody(Json b) && { body = std::move(b); return std::move(*this); }
    ApiCall accepting(QList<int> statuses) && { successStatuses = std::move(statuses); return std::move(*this); }
    ApiCall withHeaders(HttpHeaders h) && { headers = std::move(h); return std::move(*this); }
};

// One multipart call: part "data" (the JSON payload, application/json with
// charset utf-8, no file name), then part "image" when bytes are given
// (application/octet-stream with the file name).
struct MultipartCall {
    QString method;
    QString path;
    Json data;
    std::optional<QByteArray> imageBytes;
    QString imageFileName;
    QString accessToken;
    QList<int> successStatuses = {200};
};

class AdminApiService {
public:
    // Asked for a fresh access token after a 401; completes with the token or
    // none, or raises when the refresh could not reach the backend (the call
    // then fails with that, and the session is not ended).
    using RefreshCallback = std::function<QCoro::Task<std::optional<QString>>()>;
    // Awaited when a 401 cannot be cured by a refresh.
    using ForcedLogoutCallback = std::function<QCoro::Task<void>()>;

    static AdminApiService& instance();

    AdminApiService();
    virtual ~AdminApiService() = default;
    AdminApiService(const AdminApiService&) = delete;
    AdminApiService& operator=(const AdminApiService&) = delete;

    // The access token of the session now signed in, trimmed; none when nobody is.
    using CurrentTokenCallback = std::function<std::optional<QString>()>;

    // Installed once by the staff session. Until then a 401 is returned as it is.
    void configureAuthRecovery(ForcedLogoutCallback forcedLogoutCallback, RefreshCallback refreshCallback,
                               CurrentTokenCallback currentTokenCallback = {});

    ApiHandler& api() { return m_api; }

    // ---- Staff authentication --------------------------------------------

    // Signs in; a first attempt without X-TenantID, and after a 400, 401 or
    // 403 a second one with the tenant hint (blank: the default tenant id).
    // Network failures and time-outs become AdminApiException with a text
    // for the user. Writes its progress to the log (identifier masked; never
    // the password or a successful body).
    QCoro::Task<AdminAuthResponse> login(QString identifier, QString password,
                                         std::optional<QString> tenantHint = std::nullopt);
    QCoro::Task<AdminAuthResponse> refresh(QString refreshToken);
    QCoro::Task<void> logout(QString refreshToken);

    // ---- Endpoint operations ------------------------------------------------
    // Every operation takes the caller's access token first. Ids in paths go
    // through pathSegment(); maps passed by reference are copied, never changed.

    // ---- Orders and notifications ----
    QCoro::Task<QList<Json>> fetchAdminOrders(QString accessToken, AdminOrdersQuery query);
    // The same page with the number of orders all its pages hold.
    QCoro::Task<ListPage> fetchAdminOrdersPage(QString accessToken, AdminOrdersQuery query);
    QCoro::Task<Json> fetchAdminOrderDetails(QString accessToken, QString orderId);
    QCoro::Task<Json> updateAdminOrderStatus(QString accessToken, AdminOrderStatusUpdate update);
    QCoro::Task<void> broadcastNotification(QString accessToken, BroadcastMessage notification);

    // ---- Menu items ----
    // `branchId` narrows the list only when it is a UUID.
    QCoro::Task<QList<Json>> fetchMenuItems(QString accessToken, QString branchId = {});
    QCoro::Task<Json> fetchMenuItemById(QString accessToken, MenuItemLookup item);
    QCoro::Task<Json> createMenuItemMultipart(QString accessToken, const Json& payload,
        std::optional<QByteArray> imageBytes = std::nullopt, std::optional<QString> imageFileName = std::nullopt);
    QCoro::Task<Json> updateMenuItemMultipart(QString accessToken, MenuItemUpdate update);
    QCoro::Task<void> deleteMenuItem(QString accessToken, QString itemId);
    QCoro::Task<Json> upsertBranchItemOverride(QString accessToken, BranchItemOverride itemOverride);
    QCoro::Task<Json> setItemFeatured(QString accessToken, ItemFeaturedUpdate update);
    QCoro::Task<Json> setItemAvailability(QString accessToken, ItemAvailabilityUpdate update);

    // ---- Categories ----
    QCoro::Task<QList<Json>> fetchCategories(QString accessToken, std::optional<bool> active = std::nullopt);
    QCoro::Task<Json> createCategory(QString accessToken, int displayOrder, QString name);
    QCoro::Task<Json> updateCategory(QString accessToken, CategoryUpdate update);
    QCoro::Task<void> deleteCategory(QString accessToken, QString categoryId);
    QCoro::Task<QList<Json>> bulkUpdateCategoryDisplayOrder(QString accessToken, QStringList categoryIds);

    // ---- Add-on groups ----
    QCoro::Task<QList<Json>> fetchAddonGroups(QString accessToken);
    QCoro::Task<Json> createAddonGroup(QString accessToken, AddonGroupFields group);
    QCoro::Task<Json> updateAddonGroup(QString accessToken, QString groupId, AddonGroupFields group);
    QCoro::Task<void> deleteAddonGroup(QString accessToken, QString groupId);
    QCoro::Task<QList<Json>> fetchAddonGroupOptions(QString accessToken, QString groupId);
    QCoro::Task<QList<Json>> addAddonGroupOptions(QString accessToken, QString groupId, const QList<Json>& options);
    QCoro::Task<Json> updateAddonGroupOption(QString accessToken, AddonGroupOptionUpdate option);
    QCoro::Task<void> deleteAddonGroupOption(QString accessToken, QString optionId);

    // ---- Variation templates ----
    QCoro::Task<QList<Json>> fetchVariationTemplates(QString accessToken);
    QCoro::Task<Json> createVariationTemplate(QString accessToken, VariationTemplateFields fields);
    QCoro::Task<Json> updateVariationTemplate(QString accessToken, QString templateId, VariationTemplateFields fields);
    QCoro::Task<void> deleteVariationTemplate(QString accessToken, QString templateId);
    QCoro::Task<QList<Json>> fetchVariationTemplateOptions(QString accessToken, QString templateId);
    QCoro::Task<QList<Json>> addVariationTemplateOptions(QString accessToken, const QList<Json>& options, QString templateId);
    QCoro::Task<Json> updateVariationTemplateOption(QString accessToken, VariationTemplateOptionUpdate option);
    QCoro::Task<void> deleteVariationTemplateOption(QString accessToken, QString optionId);

    // ---- Branch banners ----
    QCoro::Task<QList<Json>> fetchManageBranchBanners(QString accessToken, QString branchId);
    QCoro::Task<Json> createBranchBannerMultipart(QString accessToken, QString branchId, const Json& payload, QByteArray pngBytes);
    QCoro::Task<Json> updateBranchBannerMultipart(QString accessToken, BranchBannerUpdate update);
    QCoro::Task<void> deleteBranchBanner(QString accessToken, BranchBannerRef banner);
    QCoro::Task<QList<Json>> bulkUpdateBranchBannerDisplayOrder(QString accessToken, QStringList bannerIds, QString branchId);

    // ---- Branches ----
    QCoro::Task<QList<Json>> fetchBranches(QString accessToken);
    QCoro::Task<QList<Json>> fetchAccessibleBranches(QString accessToken);
    QCoro::Task<Json> updateBranchActive(QString accessToken, QString branchId, bool isActive);
    QCoro::Task<Json> fetchDeliverySettings(QString accessToken, QString branchId);
    QCoro::Task<Json> updateDeliverySettings(QString accessToken, DeliverySettingsUpdate settings);
    QCoro::Task<Json> fetchOpeningSlots(QString accessToken, QString branchId);
    QCoro::Task<Json> updateOpeningSlots(QString accessToken, QString branchId, const QList<Json>& openingSlots);

    // ---- Deliveries ----
    QCoro::Task<QList<Json>> deliveryQueue(QString accessToken, DeliveryQueueQuery query);
    QCoro::Task<Json> deliverySummary(QString accessToken, DeliveryPeriod period);
    QCoro::Task<QList<Json>> riderPerformance(QString accessToken, DeliveryPeriod period);
    QCoro::Task<QList<Json>> riderWorkload(QString accessToken, QString branchId = {});
    QCoro::Task<QList<Json>> liveRiderMap(QString accessToken, QString branchId = {});
    QCoro::Task<QList<Json>> cashCollections(QString accessToken, QString status);
    QCoro::Task<QList<Json>> riderRouteTrail(QString accessToken, RiderRouteQuery query);
    QCoro::Task<QList<Json>> deliveryAssignmentHistory(QString accessToken, QString orderId);
    QCoro::Task<Json> assignDeliveries(QString accessToken, QStringList orderIds, QString riderId);
    QCoro::Task<Json> reassignDeliveryOrder(QString accessToken, DeliveryReassignment reassignment);
    QCoro::Task<Json> unassignDeliveryOrder(QString accessToken, DeliveryUnassignment unassignment);

    // ---- Riders ----
    QCoro::Task<QList<Json>> listRiders(QString accessToken, QString branchId = {});
    QCoro::Task<Json> getRider(QString accessToken, QString riderId);
    QCoro::Task<Json> createRider(QString accessToken, const Json& rider);
    QCoro::Task<Json> updateRider(QString accessToken, const Json& rider, QString riderId);
    QCoro::Task<void> deactivateRider(QString accessToken, QString riderId);
    QCoro::Task<Json> assignRiderBranches(QString accessToken, QStringList branchIds, QString riderId);

    // ---- Dashboard and reviews ----
    QCoro::Task<Json> fetchDashboardSummary(QString accessToken, QString branchId);
    QCoro::Task<QList<Json>> fetchRevenueHeatmap(QString accessToken, DashboardPeriodQuery query);
    QCoro::Task<QList<Json>> fetchTopSellers(QString accessToken, DashboardPeriodQuery query);
    QCoro::Task<QList<Json>> fetchSalesByCategory(QString accessToken, DashboardPeriodQuery query);
    QCoro::Task<QList<Json>> fetchAdminReviews(QString accessToken, QString branchId);

    // ---- Order charges and payment method settings ----
    QCoro::Task<QList<Json>> fetchOrderChargeRules(QString accessToken, QString branchId);
    QCoro::Task<Json> createOrderChargeRule(QString accessToken, const Json& rule);
    QCoro::Task<Json> updateOrderChargeRule(QString accessToken, const Json& rule, QString ruleId);
    QCoro::Task<void> deleteOrderChargeRule(QString accessToken, QString ruleId);
    QCoro::Task<QList<Json>> fetchPaymentMethodSettings(QString accessToken, QString branchId);
    QCoro::Task<Json> createPaymentMethodSetting(QString accessToken, const Json& setting);
    QCoro::Task<Json> updatePaymentMethodSetting(QString accessToken, const Json& setting, QString settingId);

    // ---- App version (no sign-in needed) ----
    QCoro::Task<Json> fetchAdminAppVersionInfo(QString tenantId = {});

    // ---- Helpers of the frame, public for the session and for tests ---------

    // Percent-encodes `id` as one path segment. Raises AdminApiException (no
    // status) for an empty, "." or ".." id, so no request is sent.
    static QString pathSegment(const QString& id);

    // The key of the authorization header as spelled (case-insensitive match), or none.
    static std::optional<QString> headerKey(const HttpHeaders& headers);
    static bool isAuthenticatedRequest(const HttpHeaders& headers) { return headerKey(headers).has_value(); }
    // A copy with "Bearer <trimmed token>" under headerKey() (else "Authorization").
    static HttpHeaders withAccessToken(const HttpHeaders& headers, const QString& token);

    // Answer shapes. A blank body is an empty object; a body that is not
    // JSON (or not readable in its charset) raises "Unexpected server response
    // format." with the status.
    static Json jsonAnyOrThrow(const HttpResponse& response);
    static Json jsonOrThrow(const HttpResponse& response);            // an object
    static QList<Json> jsonListUnderKey(const HttpResponse& response, const char* key);
    // The same with the answer's "totalElements" (none when it has no whole number there).
    static ListPage jsonPageUnderKey(const HttpResponse& response, const char* key);
    static QList<Json> jsonListOrThrow(const HttpResponse& response); // the wrapper list
    // The members searched, in order, when a wrapper list arrives as an object.
    static const QList<const char*>& wrapperListKeys();

    [[noreturn]] static void throwResponseError(const HttpResponse& response);
    // Never empty: the 502 text, the server's "message"/"error", its plain
    // text, or "Request failed.".
    static QString extractErrorMessage(const HttpResponse& response);

    // Drops null members and elements, recursively; null stays null.
    static Json stripNullJsonValues(const Json& value);
    static Json stripNullJsonMap(const Json& map); // always an object
    // Normalises "categoryId" and "branchId" of a menu item payload in place.
    static void validateMenuItemPayload(Json& payload, bool categoryRequired);

    static QString loginFailureMessage(std::exception_ptr error);
    static QString maskedIdentifier(const QString& identifier);
    static QString loginResponsePreview(const HttpResponse& response);

    static inline const QString serviceUnavailableMessage =
        QStringLiteral("Service unavailable. Please try again shortly.");
    static inline const QString unexpectedFormatMessage = QStringLiteral("Unexpected server response format.");

protected:
    using SendFunction = std::function<QCoro::Task<HttpResponse>(HttpHeaders)>;
    using MultipartBuilder = std::function<MultipartRequest(HttpHeaders)>;

    // ---- The endpoint frame --------------------------------------------------

    // Sends `call` (with refresh-and-retry, under its time limit) and returns
    // the response when its status is a success status; raises otherwise.
    QCoro::Task<HttpResponse> sendJson(ApiCall call);
    // sendJson, then the answer as an object.
    QCoro::Task<Json> fetchObject(ApiCall call);
    // sendJson, then the objects of the list under member `key` of the answer;
    // answers of backgroundDecodeBytes or more are read on a pool thread.
    QCoro::Task<QList<Json>> fetchList(ApiCall call, const char* key);
    // The same with the page's total (see ListPage).
    QCoro::Task<ListPage> fetchPage(ApiCall call, const char* key);
    static constexpr qsizetype backgroundDecodeBytes = 64 * 1024;
    // sendJson, then the wrapper list (a list, or a list under one of wrapperListKeys()).
    QCoro::Task<QList<Json>> fetchWrapperList(ApiCall call);
    // sendJson; the body is not read.
    QCoro::Task<void> sendNoResult(ApiCall call);

    // The multipart frame: a newly built request per attempt, the same parts,
    // the new token on the retry; each attempt limited until its response
    // starts; no overall limit. Returns the answer as an object.
    QCoro::Task<Json> sendMultipartForObject(MultipartCall call);
    // The lower half: runs `build` once per attempt with that attempt's headers.
    QCoro::Task<HttpResponse> sendMultipart(MultipartBuilder build, HttpHeaders headers);

    // Sends once; a 401 to a request with an authorization header asks the
    // (shared) refresh for a token and sends once more with it; when there is
    // no token or the second answer is 401 too, the (shared) forced sign-out
    // is awaited. The response is returned whatever its status. A refresh that
    // could not reach the backend raises its failure, with no sign-out.
    // A 401 to a token that is no longer the session's (the session changed
    // while the request ran) is sent once more with the current session's
    // token and tenant, without a refresh or sign-out; when nobody is signed
    // in it fails with the session-expired text.
    QCoro::Task<HttpResponse> sendWithAuthRetry(HttpHeaders headers, SendFunction send);

    // Raises unless the status is one of `successStatuses`.
    static void checkStatus(const HttpResponse& response, const QList<int>& successStatuses);

private:
    QCoro::Task<HttpResponse> sendOnce(ApiCall call, RequestScope::Ref scope);
    // sendOnce under `limitMs` in a scope of its own under the current one;
    // the request is aborted when the limit passes (TimeoutError).
    QCoro::Task<HttpResponse> sendLimited(ApiCall call, int limitMs);
    static QCoro::Task<HttpResponse> transmit(ApiHandler* api, QString method, QUrl url, HttpHeaders headers,
                                              std::optional<QString> body, RequestScope::Ref scope);
    static QCoro::Task<HttpResponse> transmitMultipart(ApiHandler* api, MultipartRequest request);
    QCoro::Task<std::optional<QString>> sharedRefresh();
    QCoro::Task<void> sharedForcedLogout();
    QCoro::Task<AdminAuthResponse> loginOnce(QString identifier, QString password, std::optional<QString> tenant);

    ApiHandler m_api;
    RefreshCallback m_refreshCallback;
    ForcedLogoutCallback m_forcedLogoutCallback;
    CurrentTokenCallback m_currentTokenCallback;
    // One refresh and one forced sign-out at a time, shared by every caller
    // that got a 401 while it runs.
    SharedTask<std::optional<QString>> m_refreshInFlight;
    SharedTask<void> m_forcedLogoutInFlight;
};

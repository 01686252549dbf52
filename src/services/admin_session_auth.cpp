// The session's calls to the backend: the token refresh and what applies its
// answer, signing in with a login answer, and the server logout.

#include "services/admin_session.h"

#include "helpers/build_config.h"
#include "client/admin_api_service.h"
#include "services/admin_push_notification_service.h"
#include "services/admin_session_steps.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/restaurant_info.h"
#include "client/authentication_api_handler.h"
#include "client/branch_api_handler.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "platform/http_client.h"
#include "helpers/uuid_helper.h"

using namespace session_steps;

AdminSession::AdminSession()
{
    AdminApiService::instance().configureAuthRecovery(
        [this]() { return handleUnauthorizedSessionFailure(); },
        [this]() { return refreshAccessTokenForUnauthorized(); },
        [this]() -> std::optional<QString> {
            if (m_signedOut)
                return std::nullopt;
            return trimmedOrNone(m_accessToken);
        });
}

namespace {

QString defaultTenantId() { return BuildConfig::current().defaultTenantId.trimmed(); }

std::optional<qint64> lifeFor(qint64 expiresInSeconds)
{
    if (expiresInSeconds < 1)
        return std::nullopt;
    return expiresInSeconds * 1000;
}

std::optional<QDateTime> expiryFor(qint64 expiresInSeconds)
{
    if (expiresInSeconds < 1)
        return std::nullopt;
    return Clock::current().now().addSecs(expiresInSeconds);
}

bool isEmptyUser(const Json& user) { return !user.is_object() || user.empty(); }

// How a failed refresh call or a refused answer leaves the session.
AdminSession::RefreshOutcome refreshFailureOutcome(const AdminApiException& e)
{
    using Kind = AdminApiException::Kind;
    using Outcome = AdminSession::RefreshOutcome;
    switch (e.kind()) {
    case Kind::accessDenied:
    case Kind::sessionExpired:
        return Outcome::refused;
    case Kind::invalidResponse:
        // An answer read whole but without usable tokens ends the session; one
        // that could not be read at all is the backend being unwell.
        return e.statusCode() ? Outcome::unavailable : Outcome::refused;
    case Kind::http: {
        const int status = e.statusCode().value_or(0);
        return (status == 400 || status == 401 || status == 403) ? Outcome::refused : Outcome::unavailable;
    }
    case Kind::network:
    case Kind::timeout:
    case Kind::serviceUnavailable:
    case Kind::invalidRequest:
        break;
    }
    return Outcome::unavailable;
}

// The kind a caller sees when a refresh failed without ending the session:
// the backend was not there (or not itself) for this attempt. A bad gateway
// stays one, so that its shared dialog is shown.
AdminApiException::Kind unreachableKindOf(const AdminApiException& e)
{
    using Kind = AdminApiException::Kind;
    if (e.kind() == Kind::serviceUnavailable || e.statusCode() == 502)
        return Kind::serviceUnavailable;
    if (e.kind() == Kind::timeout)
        return Kind::timeout;
    return Kind::network;
}

} // namespace

QCoro::Task<AdminSession::RefreshOutcome> AdminSession::refreshAccessToken(QString refreshToken)
{
    const quint64 epoch = m_sessionEpoch;
    std::optional<AdminAuthResponse> response;
    RefreshOutcome failure = RefreshOutcome::unavailable;
    AdminApiException::Kind unreachableKind = AdminApiException::Kind::network;
    try {
        response = co_await AuthenticationApiHandler::instance().refresh(refreshToken);
    } catch (const AdminApiException& e) {
        failure = refreshFailureOutcome(e);
        unreachableKind = unreachableKindOf(e);
    } catch (const HttpError& e) {
        // No connection, a time-out: the session is kept.
        if (e.kind() == HttpError::Kind::Timeout)
            unreachableKind = AdminApiException::Kind::timeout;
    } catch (const TimeoutError&) {
        unreachableKind = AdminApiException::Kind::timeout;
    } catch (...) {
    }
    if (m_signedOut || epoch != m_sessionEpoch)
        co_return RefreshOutcome::superseded;
    if (!response) {
        if (failure == RefreshOutcome::unavailable)
            m_refreshFailureKind = unreachableKind;
        co_return failure;
    }
    try {
        co_await applyRefreshedAuth(*response);
        co_return RefreshOutcome::refreshed;
    } catch (const AdminApiException&) {
        // Applying raises these only for an answer the session cannot take:
        // a refused role, or no profile at all ("Saved admin profile is
        // missing."). Either ends the session.
        co_return RefreshOutcome::refused;
    } catch (...) {
        co_return RefreshOutcome::unavailable;
    }
}

QCoro::Task<void> AdminSession::applyRefreshedAuth(AdminAuthResponse response)
{
    if (m_signedOut)
        co_return;
    QString tenant = response.tenantId.trimmed();
    if (tenant.isEmpty())
        tenant = trimmedOrEmpty(m_tenantId);

    std::optional<AdminProfile> fresh;
    if (!isEmptyUser(response.user)) {
        fresh = AdminProfile::fromApiUser(tenant.isEmpty() ? defaultTenantId() : tenant, response.user);
        if (!admin_role::maySignIn(fresh->role))
            throw AdminApiException(accessDeniedMessage, AdminApiException::Kind::accessDenied);
    }
    if (!m_profile && !fresh)
        throw AdminApiException(profileMissingMessage, AdminApiException::Kind::sessionExpired);

    m_accessToken = response.accessToken.trimmed();
    m_refreshToken = response.refreshToken.trimmed();
    if (!tenant.isEmpty())
        m_tenantId = tenant;
    m_expiresAt = expiryFor(response.expiresIn);
    m_tokenLifeMs = lifeFor(response.expiresIn);
    if (fresh)
        m_profile = fresh;
    m_hydrated = true;
    co_await persist();

    const QString name = m_profile ? m_profile->restaurantName.trimmed() : QString();
    if (!name.isEmpty())
        co_await RestaurantInfo::instance().saveRestaurantName(name);
}

QCoro::Task<void> AdminSession::signInWithApi(AdminAuthResponse response)
{
    const QString tenant = response.tenantId.trimmed();
    const AdminProfile profile = AdminProfile::fromApiUser(tenant.isEmpty() ? defaultTenantId() : tenant, response.user);
    if (!admin_role::maySignIn(profile.role)) {
        co_await clearLocalSessionState();
        throw AdminApiException(accessDeniedMessage, AdminApiException::Kind::accessDenied);
    }
    // Only now, with a role that may sign in, has the sign-in succeeded.
    AppLogger::i(QStringLiteral("Login succeeded: identifier=") + response.maskedIdentifier
                     + QStringLiteral(", tenantFromToken=")
                     + (tenant.isEmpty() ? QStringLiteral("empty") : tenant),
                 AppLogger::loginTag);

    // A new session: pending clean-up of earlier sign-outs stops here.
    m_signedOut = false;
    ++m_signInGeneration;
    ++m_sessionEpoch;
    co_await clearSignedOutMarker();

    m_accessToken = response.accessToken.trimmed();
    m_refreshToken = response.refreshToken.trimmed();
    m_tenantId = tenant;
    m_expiresAt = expiryFor(response.expiresIn);
    m_tokenLifeMs = lifeFor(response.expiresIn);
    m_profile = profile;

    if (!profile.restaurantName.trimmed().isEmpty())
        co_await RestaurantInfo::instance().saveRestaurantName(profile.restaurantName.trimmed());

    const bool alerts = co_await OrderAlertSettingsService::instance().effectiveRingingEnabled(true);
    m_hydrated = true;
    co_await persist();

    auto& branches = BranchService::instance();
    co_await branches.ensureSelectedBranchLoaded();
    branches.clearSelectedBranchIfInvalidForApi();
    std::optional<QString> own;
    if (profile.role == AdminRole::branchManager || profile.role == AdminRole::dispatcher) {
        // Branch-bound staff always work on their own branch, or on none.
        if (profile.branchId && UuidHelper::isUuid(*profile.branchId))
            own = profile.branchId->trimmed();
        branches.setSelectedBranchIdForApi(own);
        branches.setSelectedBranchId(own);
    } else if (!branches.selectedBranchIdForApi()) {
        try {
            co_await withTimeout(selectFirstUuidBranch(response.accessToken.trimmed()),
                                 Timings::current().backgroundStepTimeoutMs);
        } catch (...) {
        }
        // Picked just now from the branches this member's token was given.
        own = branches.selectedBranchIdForApi();
    }
    // A choice left on this console (by an earlier member, an earlier run) is
    // kept only when this member may see that branch, and is settled before
    // the first page reads it: the member's own branch list is loaded now.
    try {
        co_await withTimeout(branches.settleSelectionForMember(own), Timings::current().backgroundStepTimeoutMs);
    } catch (...) {
        branches.dropUnverifiedSelection(own);
    }
    // The alarm starts checking only once the branch choice is this member's.
    co_await switchAlerts(alerts);

    try {
        co_await withTimeout(RestaurantInfo::instance().load(), Timings::current().backgroundStepTimeoutMs);
    } catch (const TimeoutError&) {
    }

    if (alerts)
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());

    co_await subscribeForRole(profile);
    co_await ignoringFailure(AdminPushNotificationService::instance().subscribeToOrders(trimmedOrEmpty(m_tenantId)));
}

QCoro::Task<void> AdminSession::selectFirstUuidBranch(QString accessToken)
{
    const QList<Json> branches = co_await BranchApiHandler::instance().fetchBranches(accessToken);
    for (const Json& branch : branches) {
        const Json* id = json::find(branch, "id");
        if (!id)
            continue;
        if (const auto uuid = UuidHelper::uuidOrNull(*id)) {
            BranchService::instance().setSelectedBranchIdForApi(uuid);
            co_return;
        }
    }
}

QCoro::Task<void> AdminSession::completeRemoteLogout(QString accessToken, std::optional<QString> refreshToken,
                                                     std::optional<QString> tenantId)
{
    if (!accessToken.isEmpty())
        co_await ignoringFailure(AdminPushNotificationService::instance().subscribeToOrders(trimmedOrEmpty(tenantId)));
    const QString refresh = trimmedOrEmpty(refreshToken);
    if (!refresh.isEmpty())
        co_await ignoringFailure(AuthenticationApiHandler::instance().logout(refresh));
}

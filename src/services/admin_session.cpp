#include "services/admin_session.h"

#include "client/admin_api_exception.h"

#include "helpers/build_config.h"
#include "platform/data_protector.h"
#include "platform/preference_store.h"
#include "platform/request_scope.h"
#include "services/admin_push_notification_service.h"
#include "services/admin_session_steps.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/preference_write.h"
#include "services/restaurant_info.h"
#include "services/root_navigator.h"
#include "helpers/app_logger.h"
#include "helpers/clock.h"
#include "helpers/uuid_helper.h"

using namespace session_steps;

namespace {

AdminSession*& instanceSlot()
{
    static AdminSession* session = nullptr;
    return session;
}

// A stored token: unsealed, or taken as it is when it is not in sealed form.
// A sealed value that the key cannot open (the key file was damaged and
// replaced) is no token at all: the stored session is then cleared.
std::optional<QString> readSealed(PreferenceStore& store, const QString& key)
{
    const auto raw = store.getString(key);
    if (!raw)
        return std::nullopt;
    const QString text = raw->trimmed();
    if (text.isEmpty())
        return text;
    if (const auto plain = DataProtector::instance().unsealText(text))
        return plain->trimmed();
    if (DataProtector::looksSealed(text)) {
        AppLogger::e(QStringLiteral("Stored session token \"") + key
                     + QStringLiteral("\" cannot be opened with the current key; the stored session is cleared."));
        return std::nullopt;
    }
    return text;
}

void writeSealed(PreferenceStore& store, const QString& key, const std::optional<QString>& value)
{
    const QString token = trimmedOrEmpty(value);
    if (token.isEmpty()) {
        requirePreferenceWritten(store.remove(key));
        return;
    }
    const auto sealed = DataProtector::instance().sealToText(token);
    if (!sealed)
        throw std::runtime_error("Could not protect the session token for storage.");
    requirePreferenceWritten(store.setString(key, *sealed));
}

} // namespace

QStringList AdminSession::sessionKeys()
{
    return {accessTokenKey, refreshTokenKey, tenantIdKey, expiresAtKey,
            profileJsonKey, restaurantNameKey, selectedBranchKey, selectedApiBranchKey};
}

QStringList AdminSession::sessionKeyNames()
{
    QStringList out;
    for (const QString& key : sessionKeys())
        out << key << PreferenceStore::keyPrefix + key;
    return out;
}

QStringList AdminSession::markerNames() { return {signedOutMarkerKey, PreferenceStore::keyPrefix + signedOutMarkerKey}; }

AdminSession& AdminSession::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = new AdminSession();
    return *slot;
}

void AdminSession::resetForTests()
{
    // The retired object is kept alive: timers and background steps may still
    // refer to it, and they find it retired.
    instanceSlot() = nullptr;
    instance();
}

bool AdminSession::stillCurrent(quint64 generation) const
{
    return instanceSlot() == this && m_signInGeneration == generation;
}

// ---------------------------------------------------------------- hydration

QCoro::Task<void> AdminSession::hydrateIfNeeded()
{
    if (m_hydration.isValid() && !m_hydration.isDone()) {
        co_await m_hydration.get();
        co_return;
    }
    if (m_hydrated)
        co_return;
    m_hydrated = true;
    m_hydration = SharedTask<void>(hydrate());
    co_await m_hydration.get();
}

void AdminSession::wipeAtHydration()
{
    clearInMemorySessionState();
    clearSharedPreferencesFileSync();
    scheduleSharedPreferencesFileCleanupSweep();
    spawnDetached(clearPersistedSessionState(m_signInGeneration));
}

QCoro::Task<void> AdminSession::hydrate()
{
    if (hasSignedOutLockSync()) {
        wipeAtHydration();
        co_return;
    }
    auto& store = PreferenceStore::instance();
    if (store.getBool(signedOutMarkerKey).value_or(false)) {
        wipeAtHydration();
        co_return;
    }

    m_accessToken = readSealed(store, accessTokenKey);
    m_refreshToken = readSealed(store, refreshTokenKey);
    const auto tenant = store.getString(tenantIdKey);
    m_tenantId = tenant ? std::optional<QString>(tenant->trimmed()) : std::nullopt;

    if (!m_accessToken || m_accessToken->isEmpty()) {
        // Left as after a sign-out, lock included: otherwise the next start
        // would find the marker without the lock and write the lock then.
        writeSignedOutLockSync();
        clearSharedPreferencesFileSync();
        scheduleSharedPreferencesFileCleanupSweep();
    }

    const auto expiresMs = store.getInt(expiresAtKey);
    if (expiresMs && *expiresMs > 0)
        m_expiresAt = QDateTime::fromMSecsSinceEpoch(*expiresMs).toLocalTime();

    const auto profileText = store.getString(profileJsonKey);
    if (profileText && !profileText->trimmed().isEmpty()) {
        const auto parsed = json::parse(*profileText);
        if (parsed && parsed->is_object())
            m_profile = AdminProfile::fromJson(*parsed);
    }
    co_return;
}

// -------------------------------------------------------------- persistence

QCoro::Task<void> AdminSession::persist()
{
    auto& store = PreferenceStore::instance();
    if (m_signedOut) {
        requirePreferenceWritten(store.removeAndSet(sessionKeyNames(), {{signedOutMarkerKey, true}}));
        co_return;
    }
    writeSealed(store, accessTokenKey, m_accessToken);
    writeSealed(store, refreshTokenKey, m_refreshToken);
    const QString tenant = trimmedOrEmpty(m_tenantId);
    if (tenant.isEmpty())
        requirePreferenceWritten(store.remove(tenantIdKey));
    else
        requirePreferenceWritten(store.setString(tenantIdKey, tenant));
    if (!m_expiresAt)
        requirePreferenceWritten(store.remove(expiresAtKey));
    else
        requirePreferenceWritten(store.setInt(expiresAtKey, m_expiresAt->toMSecsSinceEpoch()));
    if (!m_profile)
        requirePreferenceWritten(store.remove(profileJsonKey));
    else
        requirePreferenceWritten(store.setString(profileJsonKey, json::dump(m_profile->toJson())));
    co_return;
}

// ------------------------------------------------------------------- tokens

QCoro::Task<bool> AdminSession::hydratedAndSignedIn()
{
    // Signed out before or during the read of the stored session: nothing to hand out.
    if (m_signedOut)
        co_return false;
    co_await hydrateIfNeeded();
    co_return !m_signedOut;
}

QCoro::Task<QString> AdminSession::requireAccessToken()
{
    const std::optional<QString> token = co_await getValidAccessToken();
    if (!token || token->trimmed().isEmpty())
        throw AdminApiException(AdminApiException::sessionExpiredMessage, AdminApiException::Kind::sessionExpired);
    co_return *token;
}

qint64 AdminSession::refreshLeadMs() const
{
    const qint64 lead = Timings::current().tokenRefreshLeadMs;
    return m_tokenLifeMs ? qMin(lead, *m_tokenLifeMs / 2) : lead;
}

QCoro::Task<std::optional<QString>> AdminSession::getValidAccessToken()
{
    if (!co_await hydratedAndSignedIn())
        co_return std::nullopt;

    const auto token = trimmedOrNone(m_accessToken);
    if (!token)
        co_return std::nullopt;
    const qint64 lead = refreshLeadMs();
    if (!m_expiresAt || Clock::current().now() < m_expiresAt->addMSecs(-lead))
        co_return token;

    const auto refresh = trimmedOrNone(m_refreshToken);
    if (refresh) {
        const RefreshOutcome outcome = co_await refreshAccessTokenOnce(*refresh);
        if (outcome == RefreshOutcome::refreshed) {
            // The new token's own life sets its lead: one shorter than the
            // usual lead is still good for half of it.
            const auto fresh = trimmedOrNone(m_accessToken);
            if (fresh && (!m_expiresAt || !(Clock::current().now() > m_expiresAt->addMSecs(-refreshLeadMs()))))
                co_return fresh;
        } else if (outcome == RefreshOutcome::superseded) {
            // A sign-out or another session came meanwhile: that one decides.
            co_return std::nullopt;
        } else if (outcome == RefreshOutcome::unavailable) {
            // The session is kept, but this call has no token: it fails the
            // way a request to an unreachable backend fails, so that a list
            // reads as not loaded (never as empty) and a screen offers Retry.
            throw AdminApiException(AdminApiException::backendUnreachableMessage, m_refreshFailureKind);
        }
    }
    // The session cannot be kept: it ends as when the backend refuses it on a
    // request, so whatever page is open gives way to the sign-in screen
    // instead of standing empty.
    if (m_signedOut)
        co_return std::nullopt;
    co_await handleUnauthorizedSessionFailure();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AdminSession::refreshAccessTokenForUnauthorized()
{
    if (!co_await hydratedAndSignedIn())
        co_return std::nullopt;
    const auto refresh = trimmedOrNone(m_refreshToken);
    if (!refresh)
        co_return std::nullopt;
    const RefreshOutcome outcome = co_await refreshAccessTokenOnce(*refresh);
    if (outcome == RefreshOutcome::unavailable) {
        // Without a token the client would end the session; the backend only
        // could not be reached, so the call fails as unreachable instead and
        // the session waits for the next attempt.
        throw AdminApiException(AdminApiException::backendUnreachableMessage, m_refreshFailureKind);
    }
    if (outcome != RefreshOutcome::refreshed)
        co_return std::nullopt;
    co_return trimmedOrNone(m_accessToken);
}

QCoro::Task<AdminSession::RefreshOutcome> AdminSession::refreshAccessTokenOnce(QString refreshToken)
{
    if (m_refreshInFlight.isValid() && !m_refreshInFlight.isDone()) {
        const SharedTask<RefreshOutcome> running = m_refreshInFlight;
        co_return co_await running.get();
    }
    const quint64 id = ++m_refreshId;
    SharedTask<RefreshOutcome> task;
    {
        // The refresh is shared: no caller's request scope may end it.
        const RequestScope::Enter unscoped(nullptr);
        task = SharedTask<RefreshOutcome>(refreshAccessToken(refreshToken));
    }
    if (!task.isDone())
        m_refreshInFlight = task;
    try {
        const RefreshOutcome outcome = co_await task.get();
        if (m_refreshId == id)
            m_refreshInFlight = {};
        co_return outcome;
    } catch (...) {
        if (m_refreshId == id)
            m_refreshInFlight = {};
        throw;
    }
}

// ---------------------------------------------------------------- clearing

QString AdminSession::memberKey() const
{
    if (m_signedOut || !m_profile)
        return QString();
    const QString id = m_profile->uid.trimmed().isEmpty() ? m_profile->email.trimmed().toLower() : m_profile->uid.trimmed();
    if (id.isEmpty())
        return QString();
    return m_profile->restaurantId.trimmed() + QLatin1Char('|') + id;
}

void AdminSession::clearInMemorySessionState()
{
    m_accessToken.reset();
    m_refreshToken.reset();
    m_tenantId.reset();
    m_expiresAt.reset();
    m_tokenLifeMs.reset();
    m_refreshInFlight = {};
    ++m_refreshId;
    m_profile.reset();
    ++m_sessionEpoch;
    auto& branches = BranchService::instance();
    branches.setSelectedBranchIdForApi(std::nullopt);
    branches.setSelectedBranchId(std::nullopt);
    // The list and the per-branch data were the last member's.
    branches.forgetMember();
    RestaurantInfo::instance().reset();
}

QCoro::Task<void> AdminSession::clearLocalSessionState() { return clearLocalSessionState(m_signInGeneration); }

QCoro::Task<void> AdminSession::clearLocalSessionState(quint64 generation)
{
    if (!stillCurrent(generation))
        co_return;
    clearInMemorySessionState();
    co_await RestaurantInfo::instance().clear();
    if (!stillCurrent(generation))
        co_return;
    co_await ignoringFailure(AdminPushNotificationService::instance().setOrderAlertsEnabled(false));
    if (!stillCurrent(generation))
        co_return;
    co_await ignoringFailure(LiveOrderAlarmService::instance().setEnabled(false));
    if (!stillCurrent(generation))
        co_return;
    co_await ignoringFailure(AdminPushNotificationService::instance().unsubscribe());
    co_await clearPersistedSessionState(generation);
}

// ------------------------------------------------------------------ loading

QCoro::Task<void> AdminSession::switchAlerts(bool enabled)
{
    co_await ignoringFailure(AdminPushNotificationService::instance().setOrderAlertsEnabled(enabled));
    co_await ignoringFailure(LiveOrderAlarmService::instance().setEnabled(enabled));
}

QCoro::Task<void> AdminSession::subscribeForRole(const AdminProfile& profile)
{
    auto& push = AdminPushNotificationService::instance();
    if (!profile.restaurantId.trimmed().isEmpty())
        co_await ignoringFailure(push.subscribeToOrders(admin_role::name(profile.role)));
    else
        co_await ignoringFailure(push.unsubscribe());
}

QCoro::Task<std::optional<AdminProfile>> AdminSession::loadForCurrentUser()
{
    if (!co_await hydratedAndSignedIn())
        co_return std::nullopt;

    auto& branches = BranchService::instance();
    co_await branches.ensureSelectedBranchLoaded();
    branches.clearSelectedBranchIfInvalidForApi();

    const auto token = co_await getValidAccessToken();
    if (!token || token->trimmed().isEmpty()) {
        m_profile.reset();
        co_await switchAlerts(false);
        co_return std::nullopt;
    }
    if (!m_profile) {
        co_await switchAlerts(false);
        co_return std::nullopt;
    }
    const AdminProfile profile = *m_profile;
    if (!admin_role::maySignIn(profile.role)) {
        co_await clearLocalSessionState();
        co_return std::nullopt;
    }

    try {
        co_await withTimeout(RestaurantInfo::instance().load(), Timings::current().backgroundStepTimeoutMs);
    } catch (const TimeoutError&) {
    }
    const bool alerts = co_await OrderAlertSettingsService::instance().effectiveRingingEnabled(true);
    co_await switchAlerts(alerts);
    co_await subscribeForRole(profile);
    co_return profile;
}

QCoro::Task<std::optional<QString>> AdminSession::tenantHintForLogin()
{
    co_await hydrateIfNeeded();
    if (auto tenant = trimmedOrNone(m_tenantId))
        co_return tenant;
    if (m_profile) {
        if (auto restaurant = trimmedOrNone(m_profile->restaurantId))
            co_return restaurant;
    }
    co_return trimmedOrNone(BuildConfig::current().defaultTenantId);
}

// ----------------------------------------------------------------- sign-out

AdminLogoutSnapshot AdminSession::logoutSnapshot() const
{
    return {trimmedOrEmpty(m_accessToken), trimmedOrNone(m_tenantId), trimmedOrNone(m_refreshToken)};
}

AdminLogoutSnapshot AdminSession::startImmediateLocalLogout()
{
    m_signedOut = true;
    const AdminLogoutSnapshot snapshot = logoutSnapshot();
    writeSignedOutLockSync();
    clearInMemorySessionState();
    clearSharedPreferencesFileSync();
    scheduleSharedPreferencesFileCleanupSweep();
    schedulePersistedSessionCleanupSweep();
    return snapshot;
}

void AdminSession::beginSignOutForNavigation()
{
    const AdminLogoutSnapshot snapshot = startImmediateLocalLogout();
    if (!pushLoginScreenNow())
        spawnDetached(navigateToLoginScreen());
    spawnDetached(continueSignOutAfterImmediateStart(snapshot, m_signInGeneration));
}

bool AdminSession::pushLoginScreenNow()
{
    RootNavigator* navigator = RootNavigator::current();
    if (!navigator)
        return false;
    try {
        return navigator->showSignInReplacingAll();
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> AdminSession::navigateToLoginScreen(int retryCount)
{
    for (int attempt = retryCount;; ++attempt) {
        if (pushLoginScreenNow())
            co_return;
        if (attempt >= Timings::current().signInNavigationRetries)
            co_return;
        co_await delayMs(Timings::current().signInNavigationRetryMs);
    }
}

QCoro::Task<void> AdminSession::continueSignOutAfterImmediateStart(AdminLogoutSnapshot snapshot, quint64 generation)
{
    try {
        co_await withTimeout(clearPersistedSessionState(generation), Timings::current().signOutFirstClearTimeoutMs);
    } catch (...) {
    }
    co_await finishLogoutAfterNavigation(snapshot, generation);
}

QCoro::Task<void> AdminSession::finishLogoutAfterNavigation(AdminLogoutSnapshot snapshot, quint64 generation)
{
    std::exception_ptr localFailure;
    try {
        co_await clearLocalSessionState(generation);
        co_await clearPersistedSessionState(generation);
    } catch (...) {
        localFailure = std::current_exception();
    }
    // The backend is told even when the local clean-up failed: the old
    // refresh token must end on the server either way.
    co_await completeRemoteLogout(snapshot.accessToken, snapshot.refreshToken, snapshot.tenantId);
    if (localFailure)
        std::rethrow_exception(localFailure);
}

QCoro::Task<void> AdminSession::signOutAndNavigateToAuthGate()
{
    beginSignOutForNavigation();
    if (!pushLoginScreenNow())
        co_await navigateToLoginScreen();
}

QCoro::Task<void> AdminSession::forceLogoutAfterUnauthorized()
{
    co_await signOutAndNavigateToAuthGate();
    // The person did not ask for this sign-out: the sign-in screen says why,
    // and keeps saying it however long the counter was left alone.
    if (RootNavigator* navigator = RootNavigator::current())
        navigator->showSignInNotice(AdminApiException::sessionExpiredMessage);
    // Requests that failed together with this one, in the same turn of the
    // event loop, join this sign-out instead of starting another.
    co_await delayMs(0);
}

QCoro::Task<void> AdminSession::handleUnauthorizedSessionFailure()
{
    if (m_forcedLogoutInFlight.isValid() && !m_forcedLogoutInFlight.isDone()) {
        const SharedTask<void> running = m_forcedLogoutInFlight;
        co_await running.get();
        co_return;
    }
    const quint64 id = ++m_forcedLogoutId;
    SharedTask<void> task;
    {
        const RequestScope::Enter unscoped(nullptr); // shared: no caller's scope may end it
        task = SharedTask<void>(forceLogoutAfterUnauthorized());
    }
    m_forcedLogoutInFlight = task;
    try {
        co_await task.get();
    } catch (...) {
        if (m_forcedLogoutId == id)
            m_forcedLogoutInFlight = {};
        throw;
    }
    if (m_forcedLogoutId == id)
        m_forcedLogoutInFlight = {};
}

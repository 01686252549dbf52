#pragma once

#include "client/admin_api_exception.h"
#include "models/admin_profile.h"
#include "helpers/async.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct AdminAuthResponse;

// The values a sign-out still needs after memory was wiped.
struct AdminLogoutSnapshot {
    QString accessToken; // trimmed; "" when there was none
    std::optional<QString> tenantId;
    std::optional<QString> refreshToken;
};

// The one staff session of the process: who is signed in, the bearer tokens,
// their expiry and the tenant. It is stored in the preference store (tokens
// sealed), read back once per run on first use, refreshed by one shared
// refresh, and cleared on sign-out through every path it has on disk, so that
// a sign-out survives a crash.
class AdminSession {
public:
    // Preference keys.
    static inline const QString accessTokenKey = QStringLiteral("admin_api_access_token");
    static inline const QString refreshTokenKey = QStringLiteral("admin_api_refresh_token");
    static inline const QString tenantIdKey = QStringLiteral("admin_api_tenant_id");
    static inline const QString expiresAtKey = QStringLiteral("admin_api_expires_at_epoch_ms");
    static inline const QString profileJsonKey = QStringLiteral("admin_api_profile_json");
    static inline const QString restaurantNameKey = QStringLiteral("admin_restaurant_name");
    static inline const QString selectedBranchKey = QStringLiteral("admin_selected_branch_id");
    static inline const QString selectedApiBranchKey = QStringLiteral("admin_selected_api_branch_id");
    static inline const QString signedOutMarkerKey = QStringLiteral("admin_signed_out_marker");
    static inline const QString lockFileName = QStringLiteral("admin_signed_out.lock");

    static inline const QString accessDeniedMessage =
        QStringLiteral("Access denied. Only TENANT_OWNER, BRANCH_MANAGER, or DISPATCHER can login.");
    static inline const QString profileMissingMessage = QStringLiteral("Saved admin profile is missing.");

    // The eight session keys in their order.
    static QStringList sessionKeys();
    // Each session key followed by its prefixed form: sixteen names.
    static QStringList sessionKeyNames();
    // The marker and its prefixed form.
    static QStringList markerNames();

    static AdminSession& instance();
    // Starts a fresh session object (tests only). Work still scheduled by the
    // previous one finds it retired and does nothing.
    static void resetForTests();

    // ---- state ----
    const std::optional<AdminProfile>& profile() const { return m_profile; }
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const std::optional<QString>& refreshToken() const { return m_refreshToken; }
    const std::optional<QString>& tenantId() const { return m_tenantId; }
    const std::optional<QDateTime>& expiresAt() const { return m_expiresAt; }
    bool isHydrated() const { return m_hydrated; }
    bool isSignedOut() const { return m_signedOut; }
    // Who is signed in, as a key that results kept in memory are filed under:
    // the tenant and the member's id (their e-mail when the id is blank); ""
    // while signed out.
    QString memberKey() const;

    // ---- tokens ----
    // A usable access token, refreshed first when it expires within the lead
    // time; none when signed out or when the session could not be kept (it
    // then ends as a forced sign-out does). When the refresh could not reach
    // the backend the session is kept and this raises an AdminApiException
    // for which isUnreachable() holds.
    QCoro::Task<std::optional<QString>> getValidAccessToken();
    // The same token for a screen's request; raises the session-expired
    // failure when there is none (and the unreachable one as above).
    QCoro::Task<QString> requireAccessToken();
    // The REST client's refresh after a 401; never clears the session itself.
    // None when the session cannot be kept; raises the unreachable failure
    // (as getValidAccessToken does) when the refresh could not reach the backend.
    QCoro::Task<std::optional<QString>> refreshAccessTokenForUnauthorized();

    // How a refresh ended.
    enum class RefreshOutcome {
        refreshed,   // new tokens applied
        refused,     // the backend refused the session (or answered without tokens, or a refused role)
        unavailable, // the backend could not be reached or failed; the session is kept
        superseded,  // a sign-out or another session came meanwhile; the answer was dropped
    };
    // The one shared refresh: callers that come while one runs wait for it.
    QCoro::Task<RefreshOutcome> refreshAccessTokenOnce(QString refreshToken);

    // ---- sign-in and loading ----
    QCoro::Task<void> signInWithApi(AdminAuthResponse response);
    QCoro::Task<std::optional<AdminProfile>> loadForCurrentUser();
    QCoro::Task<std::optional<QString>> tenantHintForLogin();

    // ---- sign-out ----
    // The whole sign-out: the file work and the sign-in screen happen before
    // this returns; the rest runs in the background.
    void beginSignOutForNavigation();
    QCoro::Task<void> signOutAndNavigateToAuthGate();
    // The REST client's forced sign-out; concurrent callers share one run.
    QCoro::Task<void> handleUnauthorizedSessionFailure();
    bool pushLoginScreenNow();
    // Tries to show the sign-in screen now and then every retry period, at
    // most `signInNavigationRetries` more times; gives up silently.
    QCoro::Task<void> navigateToLoginScreen(int retryCount = 0);

    // ---- steps shared by the operations above ----
    QCoro::Task<void> hydrateIfNeeded();
    // Reads the stored session once; false when signed out before or after.
    QCoro::Task<bool> hydratedAndSignedIn();
    QCoro::Task<void> persist();
    QCoro::Task<void> applyRefreshedAuth(AdminAuthResponse response);
    QCoro::Task<void> clearLocalSessionState();
    void clearInMemorySessionState();

    // ---- clean-up on disk ----
    // The folders that hold the preference file and the lock files.
    static QStringList sessionDirectories();
    // The Windows rule: APPDATA, then USERPROFILE\AppData\Roaming, each joined
    // with the company folder and "ovenlark_admin"; no duplicates.
    static QStringList windowsSessionDirectories(const QString& appData, const QString& userProfile,
                                                 const QString& company);
    static void writeSignedOutLockSync();
    static bool hasSignedOutLockSync();
    static void clearSignedOutLockSync();
    // Rewrites every preference file without the session keys and with both markers true.
    static void clearSharedPreferencesFileSync();
    // Rewrites every existing preference file without the two markers.
    static void clearSignedOutMarkerSync();
    QCoro::Task<void> clearPersistedSessionState();
    QCoro::Task<void> clearSignedOutMarker();
    void scheduleSharedPreferencesFileCleanupSweep();
    void schedulePersistedSessionCleanupSweep();

private:
    // How long before its expiry a token is renewed: the usual lead, or half
    // the token's life when that is shorter (a token that lives less than the
    // lead would otherwise never count as fresh, not even right after its
    // refresh).
    qint64 refreshLeadMs() const;
    AdminSession();

    // Work scheduled for a sign-out or a wipe carries the sign-in generation of
    // its scheduling and stops once a sign-in has happened since (or once this
    // object was retired by a test reset).
    bool stillCurrent(quint64 generation) const;
    QCoro::Task<void> clearPersistedSessionState(quint64 generation);
    QCoro::Task<void> clearPersistedSessionStateCached(quint64 generation);
    QCoro::Task<void> clearPersistedSessionStateUncached(quint64 generation);
    QCoro::Task<void> clearLocalSessionState(quint64 generation);

    QCoro::Task<void> hydrate();
    void wipeAtHydration();
    QCoro::Task<RefreshOutcome> refreshAccessToken(QString refreshToken);

    AdminLogoutSnapshot startImmediateLocalLogout();
    AdminLogoutSnapshot logoutSnapshot() const;
    QCoro::Task<void> continueSignOutAfterImmediateStart(AdminLogoutSnapshot snapshot, quint64 generation);
    QCoro::Task<void> finishLogoutAfterNavigation(AdminLogoutSnapshot snapshot, quint64 generation);
    QCoro::Task<void> completeRemoteLogout(QString accessToken, std::optional<QString> refreshToken,
                                           std::optional<QString> tenantId);
    QCoro::Task<void> forceLogoutAfterUnauthorized();

    // Sign-in helpers.
    QCoro::Task<void> switchAlerts(bool enabled);
    QCoro::Task<void> subscribeForRole(const AdminProfile& profile);
    QCoro::Task<void> selectFirstUuidBranch(QString accessToken);

    std::optional<AdminProfile> m_profile;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_tenantId;
    std::optional<QDateTime> m_expiresAt;
    // How long the current access token lives, as its answer gave it; none
    // when unknown (a token read back from the store).
    std::optional<qint64> m_tokenLifeMs;
    SharedTask<RefreshOutcome> m_refreshInFlight;
    quint64 m_refreshId = 0;
    // Of the last refresh that could not reach the backend.
    AdminApiException::Kind m_refreshFailureKind = AdminApiException::Kind::network;
    SharedTask<void> m_forcedLogoutInFlight;
    quint64 m_forcedLogoutId = 0;
    bool m_hydrated = false;
    SharedTask<void> m_hydration;
    bool m_signedOut = false;

    // Bumped by every successful sign-in.
    quint64 m_signInGeneration = 0;
    // Bumped whenever the in-memory session is replaced or cleared; a refresh
    // answer for an older session is dropped.
    quint64 m_sessionEpoch = 0;
};

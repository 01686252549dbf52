/*
 * Shared helpers for the session tests. resetSingletons gives each case fresh process-wide state.
 * BackendFixture points the session at a fake backend and restores the build config when it is
 * destroyed. The recording classes install themselves as the navigator or alarm worker for as long
 * as they live, and record what the session asks of them. The remaining functions read and write
 * the preference file directly, so a test can seed a stored session, an expiry or raw bytes, then
 * inspect what the code under test left on disk. Every shown test runs resetSingletons before
 * seeding, either from init or through BackendFixture.
 */
#pragma once

#include "support/fake_backend.h"

#include "client/admin_api_exception.h"
#include "client/auth_response.h"
#include "helpers/build_config.h"
#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/restaurant_info.h"
#include "services/root_navigator.h"
#include "helpers/clock.h"
#include "helpers/json.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace sessiontest {

// Two branch ids in UUID form.
inline const QString kUuid1 = QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
inline const QString kUuid2 = QStringLiteral("0a1b2c3d-4e5f-1a2b-b3c4-d5e6f7a8b9c0");

// Fresh process-wide session objects for one test case.
inline void resetSingletons()
{
    // The three resets and the two null installs drop whatever an earlier case left behind, so one
    // case's session, branch choice or recorder cannot leak into the next.
    AdminSession::resetForTests();
    BranchService::resetForTests();
    RestaurantInfo::resetForTests();
    LiveOrderAlarmService::installWorker(nullptr);
    RootNavigator::install(nullptr);
    PreferenceStore::instance().invalidate();
    // Calls of tests without a backend go to a port where nothing listens.
    BuildConfig::current().apiBaseUrl =
        QStringLiteral("http://127.0.0.1:%1").arg(testsupport::FakeBackend::unusedPort());
}

// A backend for one test, with the staff sign-in routes, and the session
// talking to it.
struct BackendFixture {
    testsupport::FakeBackend backend;
    // This member is initialised before the constructor body rewrites apiBaseUrl twice, so the
    // destructor restores the config the test started with.
    BuildConfig saved = BuildConfig::current();

    BackendFixture()
    {
        // resetSingletons sets the URL to the unused port, and the next line then replaces it with
        // this backend's address, so the two must run in this order.
        resetSingletons();
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.installStaffAuth(QStringLiteral("owner@example.com"), QStringLiteral("pw"));
    }
    ~BackendFixture() { BuildConfig::current() = saved; }

    // A null role or branch leaves its key out, while an empty but non-null string is stored as
    // "". For example, user(QString("")) gets "role":"", but user(QString()) has no role key.
    static Json user(const QString& role, const QString& branch = QString())
    {
        Json u = {{"id", "u1"}, {"email", "staff@example.com"}, {"tenantName", "Saffron"}};
        if (!role.isNull())
            u["role"] = role.toStdString();
        if (!branch.isNull())
            u["branchId"] = branch.toStdString();
        return u;
    }

    // A login answer as the backend would give it.
    AdminAuthResponse auth(const Json& user, qint64 expiresIn = 3600, const QString& tenant = QStringLiteral("t1"))
    {
        AdminAuthResponse r;
        // The token's tenantId claim is taken from the same argument as the tenantId field, so
        // both hold "t1" unless another tenant is given.
        r.accessToken = backend.issueToken({{"tenantId", tenant.toStdString()}});
        r.refreshToken = backend.issueRefreshToken();
        r.expiresIn = expiresIn;
        r.user = user;
        r.tenantId = tenant;
        return r;
    }

    // The JSON of a successful refresh answer.
    Json refreshAnswer(const Json& user)
    {
        // The token here carries a tenant id that differs from auth()'s default "t1", and the
        // expiry is fixed at 3600.
        return {{"accessToken", backend.issueToken({{"tenantId", "5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"}}).toStdString()},
                {"refreshToken", backend.issueRefreshToken().toStdString()},
                {"expiresIn", 3600},
                {"user", user}};
    }

    // Counts the recorded requests that match this method and path, for example count("POST",
    // kRefreshPath).
    int count(const QByteArray& method, const QByteArray& path) const { return backend.requestsTo(method, path).size(); }
};

inline const QByteArray kRefreshPath = "/api/v1/auth/staff/refresh";
inline const QByteArray kLogoutPath = "/api/v1/auth/staff/logout";

// A root navigator that records the pushes of the sign-in screen.
class RecordingNavigator : public RootNavigator {
public:
    // The navigator installs itself on construction and uninstalls on destruction, so it must
    // outlive the session calls it is meant to record.
    explicit RecordingNavigator(bool mounted = true)
        : mounted(mounted)
    {
        RootNavigator::install(this);
    }
    ~RecordingNavigator() override { RootNavigator::install(nullptr); }
    // attempts counts every call, but pushes and the return value follow mounted. With mounted
    // false, the session sees the push fail and pushes stays 0.
    bool showSignInReplacingAll() override
    {
        ++attempts;
        if (mounted)
            ++pushes;
        return mounted;
    }
    void showSignInNotice(const QString& notice) override { notices << notice; }
    bool mounted;
    QStringList notices;
    int attempts = 0;
    int pushes = 0;
};

// The stored access token ends at `epochMs` (for a session not read back yet).
inline void storeExpiry(qint64 epochMs)
{
    PreferenceStore::instance().setInt(AdminSession::expiresAtKey, epochMs);
    PreferenceStore::instance().invalidate();
}

// Records what the session asks of the new-order alarm.
class RecordingAlarm : public LiveOrderAlarmService::Worker {
public:
    RecordingAlarm() { LiveOrderAlarmService::installWorker(this); }
    ~RecordingAlarm() override { LiveOrderAlarmService::installWorker(nullptr); }
    // Each call appends its flag to switches in call order and finishes at once; refreshNow only
    // counts.
    QCoro::Task<void> setEnabled(bool enabled) override
    {
        switches << enabled;
        co_return;
    }
    QCoro::Task<void> refreshNow() override
    {
        ++refreshes;
        co_return;
    }
    QList<bool> switches;
    int refreshes = 0;
};

inline QString preferenceFile() { return PreferenceStore::filePath(); }
inline QString lockFile() { return QDir(PreferenceStore::folderPath()).filePath(AdminSession::lockFileName); }

inline QByteArray preferenceBytes()
{
    QFile f(preferenceFile());
    // A missing or unreadable file yields an empty array, so callers cannot tell it apart from an
    // empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline Json preferenceObject() { return PreferenceStore::readFileObject(preferenceFile()); }

inline void writePreferenceBytes(const QByteArray& bytes)
{
    // The folder may not exist yet in a fresh temporary home. Truncate drops any longer earlier
    // content.
    QDir().mkpath(PreferenceStore::folderPath());
    QFile f(preferenceFile());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// json::find gives a null pointer when the key is absent.
inline bool hasKey(const Json& object, const QString& key) { return json::find(object, key) != nullptr; }

inline bool hasAnySessionKey(const Json& object)
{
    // Returns true as soon as any session key is present, whatever its value.
    for (const QString& name : AdminSession::sessionKeyNames()) {
        if (hasKey(object, name))
            return true;
    }
    return false;
}

inline bool bothMarkersTrue(const Json& object)
{
    // Every name from markerNames must be present and hold boolean true. A missing key, the string
    // "true" or false all fail.
    for (const QString& name : AdminSession::markerNames()) {
        const Json* v = json::find(object, name);
        if (!v || !v->is_boolean() || !v->get<bool>())
            return false;
    }
    return true;
}

// A stored session as an earlier run would have left it (tokens as given).
inline void storeSession(const QString& access, const QString& refresh, qint64 expiresAtMs, const QString& profileJson)
{
    auto& store = PreferenceStore::instance();
    store.setString(AdminSession::accessTokenKey, access);
    store.setString(AdminSession::refreshTokenKey, refresh);
    // The tenant is fixed to "tenant-1", the same value profileJsonFor writes as restaurantId.
    store.setString(AdminSession::tenantIdKey, QStringLiteral("tenant-1"));
    store.setInt(AdminSession::expiresAtKey, expiresAtMs);
    store.setString(AdminSession::profileJsonKey, profileJson);
    store.invalidate();
}

// Substitutes role and branch into fixed profile JSON; the default empty branch gives
// "branchId":"".
inline QString profileJsonFor(const QString& role, const QString& branch = QString())
{
    return QStringLiteral(
               "{\"uid\":\"u1\",\"email\":\"a@b.c\",\"isAdmin\":true,\"role\":\"%1\",\"restaurantId\":\"tenant-1\","
               "\"restaurantName\":\"Saffron\",\"branchId\":\"%2\"}")
        .arg(role, branch);
}

} // namespace sessiontest

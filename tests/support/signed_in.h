#pragma once

// A test's console signed in as the sign-in page leaves it: the tokens a
// backend issued and the member of staff's profile stored, and the branch
// choice the branch picker stores.

#include "session/session_fixture.h"
#include "support/config_guard.h"
#include "support/temp_home.h"

#include "platform/preference_store.h"
#include "services/branch_service.h"

#include <QDateTime>

#ifdef OVENLARK_HAVE_DEMO_BACKEND
#include "demo_backend.h"
#endif

namespace testsupport {

// A member of staff of tenant "t-1" with `role`, signed in with tokens the
// fake backend issued, valid for an hour.
inline void signInToFakeBackend(FakeBackend& backend, const QString& role = QStringLiteral("TENANT_OWNER"))
{
    const QString token = backend.issueToken({{"tenantId", "t-1"}});
    sessiontest::storeSession(token, backend.issueRefreshToken(), QDateTime::currentMSecsSinceEpoch() + 3600 * 1000,
        sessiontest::profileJsonFor(role));
}

// `branchId` stored as the console's branch choice.
inline void storeSelectedBranch(const QString& branchId)
{
    PreferenceStore::instance().setString(BranchService::selectedApiBranchKey, branchId);
    PreferenceStore::instance().invalidate();
}

// A fresh console against the fake `backend` with its admin routes: the
// tenant owner signed in when `signedIn`, `selectedBranch` chosen unless empty.
inline void startAdminConsole(FakeBackend& backend, bool signedIn, const QString& selectedBranch)
{
    sessiontest::resetSingletons();
    BuildConfig::current().apiBaseUrl = backend.baseUrl();
    backend.installAdminRoutes();
    if (signedIn)
        signInToFakeBackend(backend);
    if (!selectedBranch.isEmpty())
        storeSelectedBranch(selectedBranch);
}

#ifdef OVENLARK_HAVE_DEMO_BACKEND
// The demo restaurant's member of staff `email` signed in as `role` (of
// `profileBranch` when given) with the tokens the demo backend issues, valid
// for ten minutes. Returns the access token.
inline QString signInToDemo(demo::DemoBackend& backend, const QString& email = QStringLiteral("owner@ovenlark.demo"),
    const QString& role = QStringLiteral("TENANT_OWNER"), const QString& profileBranch = QString())
{
    const Json tokens = backend.store().issueTokens(email);
    const QString access = QString::fromStdString(tokens["accessToken"].get<std::string>());
    sessiontest::storeSession(access, QString::fromStdString(tokens["refreshToken"].get<std::string>()),
        QDateTime::currentMSecsSinceEpoch() + 600 * 1000, sessiontest::profileJsonFor(role, profileBranch));
    return access;
}

// The demo backend in-process for one test: a fresh home and fresh
// singletons, no new orders arriving, the console pointed at it and its
// owner (or the member given) signed in.
struct DemoConsole {
    DemoConsole() { signInToDemo(backend); }
    DemoConsole(const QString& email, const QString& role, const QString& profileBranch = QString())
    {
        signInToDemo(backend, email, role, profileBranch);
    }

    TempHome home;
    struct Fresh {
        Fresh() { sessiontest::resetSingletons(); }
    } fresh;
    demo::DemoBackend backend{BuildConfig::current().defaultTenantId};
    UseBackend use{startQuietly(backend)};

private:
    static QString startQuietly(demo::DemoBackend& demo)
    {
        demo.setOrderIntervalSeconds(0);
        return QStringLiteral("http://127.0.0.1:%1").arg(demo.start());
    }
};
#endif

} // namespace testsupport

#include "session_fixture.h"
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "client/admin_api_service.h"
#include "client/branch_api_handler.h"
#include "platform/http_client.h"

#include <QTest>

#include <algorithm>

using namespace sessiontest;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {

// Waits until the backend has answered every request it received, then for
// one more round trip through the same client: a request the sign-out started
// before it has reached the backend by then.
bool signOutRequestsSettled(BackendFixture& f)
{
    const auto allAnswered = [&] {
        const auto all = f.backend.requests();
        return std::all_of(all.begin(), all.end(), [](const testsupport::FakeRequest& r) { return r.answered || r.aborted; });
    };
    if (!testsupport::spinUntil(allAnswered))
        return false;
    try {
        runTask(AdminApiService::instance().fetchMenuItems(f.backend.issueToken()));
    } catch (...) {
    }
    return testsupport::spinUntil(allAnswered);
}

} // namespace

class TestSignOutWithBackend : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }
    void cleanup() { Timings::reset(); }

    void serverLogoutOnlyWithRefreshToken_data()
    {
        QTest::addColumn<bool>("withRefresh");
        QTest::newRow("refresh token") << true;
        QTest::newRow("no refresh token") << false;
    }
    void serverLogoutOnlyWithRefreshToken()
    {
        QFETCH(bool, withRefresh);
        testsupport::TempHome home;
        BackendFixture f;
        const QString refresh = withRefresh ? f.backend.issueRefreshToken() : QString();
        storeSession(f.backend.issueToken(), refresh, 0, profileJsonFor("TENANT_OWNER"));
        auto& session = AdminSession::instance();
        QVERIFY(runTask(session.getValidAccessToken()));
        RecordingNavigator navigator;
        session.beginSignOutForNavigation();
        if (withRefresh)
            QVERIFY(testsupport::spinUntil([&] { return f.count("POST", kLogoutPath) == 1; }));
        QVERIFY(testsupport::spinUntil([&] { return !hasAnySessionKey(preferenceObject()); }));
        QVERIFY(signOutRequestsSettled(f));
        const auto logouts = f.backend.requestsTo("POST", kLogoutPath);
        QCOMPARE(logouts.size(), withRefresh ? 1 : 0);
        if (withRefresh)
            QCOMPARE(json::dump(*logouts.first().json()), QStringLiteral("{\"refreshToken\":\"%1\"}").arg(refresh));
    }

    // Three calls refused at once with no way to refresh: one sign-out flow
    // (two pushes of the sign-in screen: at the click and once more) and one
    // server logout.
    void concurrentUnrecoverable401s()
    {
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        const AdminAuthResponse auth = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1));
        runTask(session.signInWithApi(auth));
        f.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(401, {{"message", "expired"}}));
        testsupport::FakeGate refused; // the refresh answers once all three calls wait for it
        f.backend.on("POST", kRefreshPath, FakeResponse::json(401, {{"message", "expired"}}).held(refused));
        RecordingNavigator navigator;

        QList<SharedTask<QList<Json>>> calls;
        for (int i = 0; i < 3; ++i)
            calls << SharedTask<QList<Json>>(BranchApiHandler::instance().fetchBranches(auth.accessToken));
        // Each refusal has been handed back to its call (only the refresh is open).
        QVERIFY(testsupport::spinUntil([&] {
            return f.count("GET", "/api/v1/menu/branches") == 3 && f.count("POST", kRefreshPath) == 1
                && HttpClient::api().openRequests(QUrl(f.backend.baseUrl())) == 1;
        }));
        testsupport::flushEvents();
        refused.release();
        for (const auto& call : calls) {
            try {
                runTask(call.get());
                QFAIL("the call should fail");
            } catch (const AdminApiException& e) {
                QCOMPARE(e.statusCode(), std::optional<int>(401));
            }
        }
        QVERIFY(testsupport::spinUntil([&] { return f.count("POST", kLogoutPath) == 1; }));
        QVERIFY(signOutRequestsSettled(f));
        QCOMPARE(navigator.pushes, 2);
        QCOMPARE(f.count("POST", kRefreshPath), 1);
        QCOMPARE(f.count("POST", kLogoutPath), 1);
        QVERIFY(session.isSignedOut());
        QVERIFY(!hasAnySessionKey(preferenceObject()));
    }

    // A sign-in while the sweeps of an earlier sign-out are still pending keeps
    // its stored session once all of them have run.
    void signInDuringSweepsSurvives()
    {
        testsupport::TempHome home;
        BackendFixture f;
        Timings::current().signOutSweepLongMs = 2000;
        Timings::current().signOutSweepShortMs = 1500;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        auto& session = AdminSession::instance();
        runTask(session.signInWithApi(f.auth(BackendFixture::user("DISPATCHER", kUuid1))));
        RecordingNavigator navigator;
        session.beginSignOutForNavigation();
        clock.advance(100); // a second after the click, at product speed
        const AdminAuthResponse second = f.auth(BackendFixture::user("DISPATCHER", kUuid1));
        runTask(session.signInWithApi(second));
        clock.advance(2000); // every sweep has run
        QVERIFY(testsupport::spinUntil([&] { return f.count("POST", kLogoutPath) == 1; }));
        QVERIFY(signOutRequestsSettled(f));

        QCOMPARE(session.accessToken(), std::optional<QString>(second.accessToken));
        const Json file = preferenceObject();
        QVERIFY(hasKey(file, "ovenlark." + AdminSession::accessTokenKey));
        QVERIFY(!hasKey(file, AdminSession::signedOutMarkerKey));
        QVERIFY(!hasKey(file, "ovenlark." + AdminSession::signedOutMarkerKey));
        QVERIFY(!QFile::exists(lockFile()));
        QCOMPARE(f.count("POST", kLogoutPath), 1); // the first session's token ends on the server

        resetSingletons();
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::optional<QString>(second.accessToken));
    }
};
OVENLARK_TEST(TestSignOutWithBackend)
#include "tst_sign_out_backend.moc"

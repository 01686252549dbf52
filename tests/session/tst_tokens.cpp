#include "session_fixture.h"
#include "support/fake_clock.h"
#include "support/run_task.h"

#include "client/admin_api_service.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include <QTest>

using namespace sessiontest;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {
}

class TestSessionTokens : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }
    void cleanup() { Timings::reset(); }

    // Fresh until 20 seconds before expiry; inside the margin, ten callers
    // share one refresh and all get its token.
    void refreshMarginAndSharedRefresh()
    {
        testsupport::TempHome home;
        BackendFixture f;
        testsupport::FakeClock clock;
        auto& session = AdminSession::instance();
        const AdminAuthResponse first = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1));
        runTask(session.signInWithApi(first));

        clock.advance((3600 - 25) * 1000);
        QCOMPARE(runTask(session.getValidAccessToken()), std::optional<QString>(first.accessToken));
        QCOMPARE(f.count("POST", kRefreshPath), 0);

        clock.advance(10 * 1000);
        QList<SharedTask<std::optional<QString>>> callers;
        for (int i = 0; i < 10; ++i)
            callers << SharedTask<std::optional<QString>>(session.getValidAccessToken());
        QSet<QString> tokens;
        for (const auto& caller : callers)
            tokens << runTask(caller.get()).value_or(QString());
        QCOMPARE(f.count("POST", kRefreshPath), 1);
        QCOMPARE(tokens.size(), 1);
        const QString fresh = *tokens.begin();
        QVERIFY(!fresh.isEmpty());
        QVERIFY(fresh != first.accessToken);
        QVERIFY(f.backend.isValidToken(fresh));
        // The refreshed session is what the next start finds.
        resetSingletons();
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();
        QCOMPARE(runTask(AdminSession::instance().getValidAccessToken()), std::optional<QString>(fresh));
    }

    // A token that lives less than the usual lead is renewed half-way
    // through its life, and the renewed one is handed out, not refused at once
    // as already due (which would end the session right after a good refresh).
    void shortLivedTokenKeepsTheSession()
    {
        testsupport::TempHome home;
        BackendFixture f;
        testsupport::FakeClock clock;
        auto& session = AdminSession::instance();
        const AdminAuthResponse first = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1), 10);
        runTask(session.signInWithApi(first));
        Json renewed = f.refreshAnswer(BackendFixture::user("BRANCH_MANAGER", kUuid1));
        renewed["expiresIn"] = 10;
        f.backend.on("POST", kRefreshPath, FakeResponse::json(200, renewed));

        clock.advance(4 * 1000);
        QCOMPARE(runTask(session.getValidAccessToken()), std::optional<QString>(first.accessToken));
        QCOMPARE(f.count("POST", kRefreshPath), 0);

        clock.advance(2 * 1000); // 4 s left: within half the life
        const std::optional<QString> fresh = runTask(session.getValidAccessToken());
        QCOMPARE(f.count("POST", kRefreshPath), 1);
        QCOMPARE(fresh, std::optional<QString>(QString::fromStdString(renewed["accessToken"].get<std::string>())));
        QVERIFY(session.profile().has_value());
        QCOMPARE(f.count("POST", kLogoutPath), 0);

        clock.advance(4 * 1000); // the renewed token still has 6 s
        QCOMPARE(runTask(session.getValidAccessToken()), fresh);
        QCOMPARE(f.count("POST", kRefreshPath), 1);
    }

    void refreshEndingAfterSignOutIsDropped()
    {
        testsupport::TempHome home;
        BackendFixture f;
        testsupport::FakeClock clock;
        // Mounted, so the sign-out's move to the sign-in screen is done at once
        // and leaves no later attempt to reach into the next test.
        RecordingNavigator navigator;
        auto& session = AdminSession::instance();
        runTask(session.signInWithApi(f.auth(BackendFixture::user("DISPATCHER", kUuid1))));
        testsupport::FakeGate refreshed; // answered once the sign-out has begun
        f.backend.on("POST", kRefreshPath, FakeResponse::json(200, f.refreshAnswer(BackendFixture::user("DISPATCHER"))).held(refreshed));

        clock.advance((3600 - 15) * 1000);
        SharedTask<std::optional<QString>> caller(session.getValidAccessToken());
        QVERIFY(testsupport::spinUntil([&] { return f.count("POST", kRefreshPath) == 1; }));
        session.beginSignOutForNavigation();
        refreshed.release();
        QCOMPARE(runTask(caller.get()), std::nullopt);
        // The held refresh's answer and the sign-out's own call have come and gone.
        QVERIFY(testsupport::spinUntil([&] {
            return f.backend.exchangesEnded("POST", kRefreshPath) && f.backend.exchangesEnded("POST", kLogoutPath);
        }));
        testsupport::flushEvents();
        QVERIFY(!session.accessToken());
        QVERIFY(!session.profile());
        QVERIFY(!hasAnySessionKey(preferenceObject()));
        QCOMPARE(runTask(session.getValidAccessToken()), std::nullopt);
    }

    // A refusal ends the session everywhere, as a forced sign-out does: the
    // sign-in screen and the session-expired message. A backend that cannot be
    // reached (or fails) leaves the session for the next attempt, and the call
    // fails as unreachable, never as "no token".
    void refreshFailures_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("kind"); // of the failure when kept
        const int none = -1;
        const int network = int(AdminApiException::Kind::network);
        QTest::newRow("401") << "401" << true << none;
        QTest::newRow("400") << "400" << true << none;
        QTest::newRow("403") << "403" << true << none;
        QTest::newRow("no tokens") << "no-tokens" << true << none;
        QTest::newRow("customer role") << "customer" << true << none;
        QTest::newRow("connection closed") << "close" << false << network;
        QTest::newRow("time-out") << "hang" << false << int(AdminApiException::Kind::timeout);
        QTest::newRow("server error") << "500" << false << network;
        QTest::newRow("bad gateway") << "502" << false << int(AdminApiException::Kind::serviceUnavailable);
    }
    void refreshFailures()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cleared);
        QFETCH(int, kind);
        testsupport::TempHome home;
        BackendFixture f;
        testsupport::FakeClock clock;
        RecordingNavigator navigator;
        Timings::current().apiCallTimeoutMs = 300;
        auto& session = AdminSession::instance();
        const AdminAuthResponse first = f.auth(BackendFixture::user("TENANT_OWNER"));
        runTask(session.signInWithApi(first));

        FakeResponse response = FakeResponse::status(500);
        if (answer == "no-tokens")
            response = FakeResponse::json(200, {{"accessToken", ""}, {"refreshToken", "r"}});
        else if (answer == "customer")
            response = FakeResponse::json(200, f.refreshAnswer(BackendFixture::user("CUSTOMER")));
        else if (answer == "close")
            response = FakeResponse::closeConnection();
        else if (answer == "hang")
            response = FakeResponse::hang();
        else
            response = FakeResponse::json(answer.toInt(), {{"message", "refused"}});
        f.backend.on("POST", kRefreshPath, response);

        clock.advance(3600 * 1000);
        if (cleared) {
            QCOMPARE(runTask(session.getValidAccessToken()), std::nullopt);
        } else {
            // Every way of asking for the token tells the same.
            for (int call = 0; call < 2; ++call) {
                try {
                    if (call == 0)
                        runTask(session.getValidAccessToken());
                    else
                        runTask(session.requireAccessToken());
                    QFAIL("no failure");
                } catch (const AdminApiException& e) {
                    QCOMPARE(int(e.kind()), kind);
                    QVERIFY(e.isUnreachable());
                    QCOMPARE(e.message(), QStringLiteral("Could not reach the backend."));
                }
            }
        }
        QVERIFY(f.count("POST", kRefreshPath) >= 1); // the network layer may resend once on a dropped connection
        const Json file = preferenceObject();
        if (cleared) {
            QVERIFY(!session.accessToken());
            QVERIFY(!session.profile());
            QVERIFY(!hasAnySessionKey(file));
            QVERIFY(hasKey(file, "ovenlark.admin_signed_out_marker"));
            QVERIFY(QFile::exists(lockFile()));
            QVERIFY(session.isSignedOut());
            QCOMPARE(navigator.pushes >= 1, true);
            QCOMPARE(navigator.notices, QStringList{QStringLiteral("Session expired. Please login again.")});
        } else {
            QCOMPARE(session.accessToken(), std::optional<QString>(first.accessToken));
            QVERIFY(session.profile());
            QVERIFY(!session.isSignedOut());
            QVERIFY(hasKey(file, "ovenlark." + AdminSession::accessTokenKey));
            QVERIFY(hasKey(file, "ovenlark." + AdminSession::profileJsonKey));
            QVERIFY(!hasKey(file, "ovenlark.admin_signed_out_marker"));
            QVERIFY(!QFile::exists(lockFile()));
            QCOMPARE(navigator.attempts, 0);
            QVERIFY(navigator.notices.isEmpty());
            QCOMPARE(f.count("POST", kLogoutPath), 0);
        }
    }

    // With no profile stored and none in the answer, the refresh cannot keep
    // the session ("Saved admin profile is missing."): it is cleared.
    void refreshWithoutAnyProfileEndsTheSession()
    {
        testsupport::TempHome home;
        BackendFixture f;
        storeSession(QStringLiteral("stored-access"), QStringLiteral("stored-refresh"), 1, QString());
        Json answer = f.refreshAnswer(BackendFixture::user("TENANT_OWNER"));
        answer.erase("user");
        f.backend.on("POST", kRefreshPath, FakeResponse::json(200, answer));

        auto& session = AdminSession::instance();
        QCOMPARE(runTask(session.getValidAccessToken()), std::nullopt);
        QCOMPARE(f.count("POST", kRefreshPath), 1);
        QVERIFY(!session.accessToken());
        QVERIFY(!hasAnySessionKey(preferenceObject()));
        QVERIFY(hasKey(preferenceObject(), "ovenlark.admin_signed_out_marker"));
    }

    // The REST client's 401 recovery asks the same shared refresh.
    void unauthorizedCallIsRetriedWithRefreshedToken()
    {
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        const AdminAuthResponse first = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1));
        runTask(session.signInWithApi(first));
        f.backend.on("GET", "/api/v1/menu/branches",
                     FakeResponse::json(200, {{"content", Json::array({{{"id", "b1"}}})}}),
                     testsupport::FakeBackend::RequireToken);
        f.backend.expireToken(first.accessToken);

        const auto branches = runTask(AdminApiService::instance().fetchBranches(first.accessToken));
        QCOMPARE(branches.size(), 1);
        QCOMPARE(f.count("POST", kRefreshPath), 1);
        QVERIFY(session.accessToken() != std::optional<QString>(first.accessToken));
        QVERIFY(!session.isSignedOut());
    }

    // A 401 whose refresh is refused ends the session as a forced sign-out
    // does. One whose refresh cannot reach the backend keeps the session: the
    // call fails as unreachable, and nothing reads as signed out.
    void unauthorizedThenRefreshFails_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind"); // of the call's failure; -1 when the session ends
        QTest::newRow("refused") << "401" << -1;
        QTest::newRow("connection closed") << "close" << int(AdminApiException::Kind::network);
        QTest::newRow("time-out") << "hang" << int(AdminApiException::Kind::timeout);
        QTest::newRow("bad gateway") << "502" << int(AdminApiException::Kind::serviceUnavailable);
    }
    void unauthorizedThenRefreshFails()
    {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        const bool ends = kind < 0;
        testsupport::TempHome home;
        BackendFixture f;
        RecordingNavigator navigator;
        Timings::current().apiCallTimeoutMs = 300;
        auto& session = AdminSession::instance();
        const AdminAuthResponse first = f.auth(BackendFixture::user("TENANT_OWNER"));
        runTask(session.signInWithApi(first));
        f.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", Json::array()}}),
                     testsupport::FakeBackend::RequireToken);
        f.backend.expireToken(first.accessToken); // the backend ends it before its time
        f.backend.clearRequests();
        if (answer == "close")
            f.backend.on("POST", kRefreshPath, FakeResponse::closeConnection());
        else if (answer == "hang")
            f.backend.on("POST", kRefreshPath, FakeResponse::hang());
        else
            f.backend.on("POST", kRefreshPath, FakeResponse::json(answer.toInt(), {{"message", "no"}}));

        try {
            runTask(AdminApiService::instance().fetchBranches(first.accessToken));
            QFAIL("no failure");
        } catch (const AdminApiException& e) {
            if (ends) {
                QVERIFY(!e.isUnreachable());
            } else {
                QCOMPARE(int(e.kind()), kind);
                QCOMPARE(e.message(), QStringLiteral("Could not reach the backend."));
            }
        } catch (const TimeoutError&) {
            // The call has the same limit as the refresh it waits for, and
            // may give up first.
            QCOMPARE(answer, QStringLiteral("hang"));
        }
        // The refresh has ended, and what it left is what stays.
        QVERIFY(testsupport::spinUntil([&] { return f.backend.exchangesEnded("POST", kRefreshPath); }));
        testsupport::flushEvents();
        QVERIFY(f.count("POST", kRefreshPath) >= 1);
        QCOMPARE(f.count("GET", "/api/v1/menu/branches"), 1); // no second try without a new token
        QCOMPARE(session.isSignedOut(), ends);
        QCOMPARE(hasKey(preferenceObject(), "ovenlark." + AdminSession::accessTokenKey), !ends);
        if (ends) {
            QVERIFY(!session.accessToken());
            QCOMPARE(navigator.notices, QStringList{QStringLiteral("Session expired. Please login again.")});
        } else {
            QCOMPARE(session.accessToken(), std::optional<QString>(first.accessToken));
            QCOMPARE(navigator.attempts, 0);
            QVERIFY(navigator.notices.isEmpty());
            QCOMPARE(f.count("POST", kLogoutPath), 0);
        }
    }

    // A 401 that answers a request of an earlier session belongs to that
    // session: the current one is neither refreshed nor signed out.
    void lateUnauthorizedForEarlierSession()
    {
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        const AdminAuthResponse a = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1), 3600, QStringLiteral("tA"));
        const AdminAuthResponse b = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1), 3600, QStringLiteral("tB"));
        runTask(session.signInWithApi(a));
        bool refuseAll = false;
        testsupport::FakeGate refused; // the old token's refusal comes once the new member is in
        f.backend.on("GET", "/api/v1/menu/categories", [&](const testsupport::FakeRequest& r) {
            if (refuseAll)
                return FakeResponse::json(401, {{"message", "expired"}});
            if (r.bearerToken() == a.accessToken)
                return FakeResponse::json(401, {{"message", "expired"}}).held(refused);
            return FakeResponse::json(200, {{"categories", Json::array({{{"id", "c1"}}})}});
        });

        const SharedTask<QList<Json>> call(AdminApiService::instance().fetchCategories(a.accessToken));
        QVERIFY(testsupport::spinUntil([&] { return f.count("GET", "/api/v1/menu/categories") == 1; }));
        runTask(session.signInWithApi(b));
        refused.release();
        QCOMPARE(runTask(call.get()).size(), 1);

        const auto calls = f.backend.requestsTo("GET", "/api/v1/menu/categories");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].bearerToken(), b.accessToken);
        QCOMPARE(calls[1].header("X-TenantID"), std::optional<QByteArray>("tB"));
        QCOMPARE(f.count("POST", kRefreshPath), 0);
        QCOMPARE(f.count("POST", kLogoutPath), 0);
        QCOMPARE(session.accessToken(), std::optional<QString>(b.accessToken));
        QVERIFY(!session.isSignedOut());

        // Nobody signed in any more: the session-expired text, still no refresh or sign-out.
        session.clearInMemorySessionState();
        refuseAll = true;
        try {
            runTask(AdminApiService::instance().fetchCategories(b.accessToken));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.kind(), AdminApiException::Kind::sessionExpired);
            QCOMPARE(e.message(), QStringLiteral("Session expired. Please login again."));
        }
        QCOMPARE(f.count("POST", kRefreshPath), 0);
        QCOMPARE(f.count("POST", kLogoutPath), 0);
        QVERIFY(!session.isSignedOut());
    }
};
OVENLARK_TEST(TestSessionTokens)
#include "tst_tokens.moc"

/*
 * Checks that the FakeBackend test peer behaves as the client suites rely on: routes with * and **
 * patterns, a default 404, the last added route winning, gated answers that hold up no other, and
 * issuing, expiring and staff-login tokens. Each test builds its own backend and ConfigGuard and
 * points the base URL at that backend. get runs one GET through an ApiHandler to completion.
 */
#include "client_fixture.h"

#include "support/test_registry.h"

#include <QTest>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;

// The test peer itself: routing, delays and tokens behave as later suites expect.
class TestFakeBackend : public QObject {
    Q_OBJECT

    static HttpResponse get(ApiHandler& api, const QString& path, const HttpHeaders& headers = {})
    {
        // Blocks until the response arrives, so each check sees a finished exchange.
        return runTask(api.get(api.uri(path), headers));
    }

private slots:
    void routesPatternsAndDefault()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        // A single * matches one path segment. The handler echoes the last segment decoded, so
        // a%20b comes back as "a b".
        backend.on("GET", "/api/v1/items/*", [](const FakeRequest& r) {
            return FakeResponse::json(200, {{"id", r.pathSegments().last().toStdString()}});
        });
        backend.on("GET", "/api/v1/items/*/stock", FakeResponse::json(200, {{"stock", 3}}));
        // ** matches any depth, e.g. x/y/z.
        backend.on("GET", "/api/v1/files/**", FakeResponse::text(200, "file"));
        ApiHandler api;

        QCOMPARE(get(api, QStringLiteral("/api/v1/items/a%20b")).body, QByteArray(R"({"id":"a b"})"));
        QCOMPARE(get(api, QStringLiteral("/api/v1/items/i1/stock")).body, QByteArray(R"({"stock":3})"));
        QCOMPARE(get(api, QStringLiteral("/api/v1/files/x/y/z")).body, QByteArray("file"));
        // No route matches the bare collection path, so the backend's default 404 with a JSON
        // message applies.
        const HttpResponse missing = get(api, QStringLiteral("/api/v1/items"));
        QCOMPARE(missing.statusCode, 404);
        QCOMPARE(missing.body, QByteArray(R"({"message":"Not found"})"));

        // The route added last wins.
        backend.on("GET", "/api/v1/items/*", FakeResponse::status(410));
        QCOMPARE(get(api, QStringLiteral("/api/v1/items/i1")).statusCode, 410);
        // requestsTo matches the exact path, so only the last i1 request counts. The total of five
        // includes the 404.
        QCOMPARE(backend.requestsTo("GET", "/api/v1/items/i1").size(), 1);
        QCOMPARE(backend.requests().size(), 5);
    }

    // A held answer waits for its gate and holds up no other; once the gate
    // is released, later answers on it go out at once.
    void heldAnswerDoesNotHoldOthers()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        testsupport::FakeGate gate;
        backend.on("GET", "/slow", FakeResponse::text(200, "slow").held(gate));
        backend.on("GET", "/fast", FakeResponse::text(200, "fast"));
        ApiHandler api;
        SharedTask<HttpResponse> slow(api.get(api.uri(QStringLiteral("/slow")), {}));
        SharedTask<HttpResponse> fast(api.get(api.uri(QStringLiteral("/fast")), {}));
        // The fast answer arrives while the gate holds exactly one answer, the slow one.
        QVERIFY(testsupport::spinUntil([&] { return fast.isDone() && gate.holding() == 1; }));
        QVERIFY(!slow.isDone());
        // The slow request was received but its exchange has not ended.
        QVERIFY(!backend.requestsTo("GET", "/slow").first().ended());
        gate.release();
        QVERIFY(testsupport::spinUntil([&] { return slow.isDone(); }));
        QCOMPARE(slow.resultNow().body, QByteArray("slow"));
        QCOMPARE(gate.holding(), 0);
        // After release the gate holds nothing, and a new /slow answer goes out at once.
        QCOMPARE(runTask(api.get(api.uri(QStringLiteral("/slow")), {})).body, QByteArray("slow"));
    }

    void tokensAndStaffAuth()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.on("GET", "/api/v1/me", FakeResponse::json(200, {{"ok", true}}), FakeBackend::RequireToken);
        ApiHandler api;
        const QString token = backend.issueToken({{"tenantId", "t1"}});
        // Without a bearer a RequireToken route answers 401. The same token is accepted until
        // expireToken revokes it.
        QCOMPARE(get(api, QStringLiteral("/api/v1/me")).statusCode, 401);
        QCOMPARE(get(api, QStringLiteral("/api/v1/me"), api.authHeaders(token)).statusCode, 200);
        backend.expireToken(token);
        QCOMPARE(get(api, QStringLiteral("/api/v1/me"), api.authHeaders(token)).statusCode, 401);

        backend.installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"), {{"tenantId", "5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"}});
        ApiProbe client;
        // Login returns a pair whose access token the backend accepts and whose tenantId comes
        // from the claims given to installStaffAuth. A wrong password surfaces as
        // AdminApiException.
        const AdminAuthResponse pair = runTask(client.login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QVERIFY(backend.isValidToken(pair.accessToken));
        QCOMPARE(pair.tenantId, QStringLiteral("5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"));
        QVERIFY_THROWS_EXCEPTION(AdminApiException,
                                 runTask(client.login(QStringLiteral("a@b.c"), QStringLiteral("wrong"))));
    }
};
OVENLARK_TEST(TestFakeBackend)
#include "tst_fake_backend.moc"

/*
 * Tests how the client recovers from a 401 on a call that carried a token: the refresh callback
 * installed with configureAuthRecovery runs, the request is resent with the new token, and a
 * forced logout follows when recovery fails. Each test gets a fresh FakeBackend and ConfigGuard in
 * init, with the base URL pointed at that backend; cleanup drops both and resets the timings.
 * Recovery counts what the logout and refresh callbacks did and sets their delays. useFixedRefresh
 * hands back a preset token, while useBackendRefresh asks the fake backend's refresh endpoint.
 * Other tests cover concurrent refusals, the overall time limit and multipart retries.
 */
#include "client_fixture.h"

#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;

namespace {

// Path used by most tests; its routes are registered per test on the fake backend.
const QString thingsPath = QStringLiteral("/api/v1/things");

// What the session callbacks did.
struct Recovery {
    // Counts refresh starts, bumped before any waiting, so a refresh that is still held already
    // counts.
    int refreshCalls = 0;
    // Bumped only by refreshFixed, once its delay has passed; refreshFromBackend leaves it at
    // zero.
    int refreshesEnded = 0;
    // Logout starts versus completions, so a test can check that the sign-out finished before the
    // failing call surfaced its error.
    int logoutCalls = 0;
    int logoutsCompleted = 0;
    // Token refreshFixed returns; std::nullopt stands for a refresh that yields no token.
    std::optional<QString> fixedToken;
    int refreshDelayMs = 10;
    // Widened in one test so several concurrent calls would overlap a sign-out still in progress.
    int logoutDelayMs = 50;
    // When set, the refresh waits until it holds (then 300 ms more), so that
    // concurrent calls all meet the same refresh however slow the machine.
    std::function<bool()> holdRefreshUntil;
};

// Returns at once without a predicate. Otherwise polls every 10 ms for at most 1000 rounds, about
// ten seconds, then adds 300 ms. If the predicate never holds, the refresh goes on after the
// rounds run out.
QCoro::Task<void> holdRefresh(std::shared_ptr<Recovery> rec)
{
    if (!rec->holdRefreshUntil)
        co_return;
    for (int i = 0; i < 1000 && !rec->holdRefreshUntil(); ++i)
        co_await delayMs(10);
    co_await delayMs(300);
}

// Order matters: the start is counted before the hold, the end only after the hold and the delay.
QCoro::Task<std::optional<QString>> refreshFixed(std::shared_ptr<Recovery> rec)
{
    ++rec->refreshCalls;
    co_await holdRefresh(rec);
    co_await delayMs(rec->refreshDelayMs);
    ++rec->refreshesEnded;
    co_return rec->fixedToken;
}

// Refreshes through the client's own refresh call, which reaches the backend's refresh endpoint.
// Only the access token of the returned pair is handed back.
QCoro::Task<std::optional<QString>> refreshFromBackend(AdminApiService* api, std::shared_ptr<Recovery> rec,
                                                       QString refreshToken)
{
    ++rec->refreshCalls;
    co_await holdRefresh(rec);
    const AdminAuthResponse pair = co_await api->refresh(refreshToken);
    co_return pair.accessToken;
}

// The delay sits between the two counters, so logoutCalls can exceed logoutsCompleted while a
// sign-out runs.
QCoro::Task<void> forcedLogout(std::shared_ptr<Recovery> rec)
{
    ++rec->logoutCalls;
    co_await delayMs(rec->logoutDelayMs);
    ++rec->logoutsCompleted;
}

void useFixedRefresh(AdminApiService& api, const std::shared_ptr<Recovery>& rec)
{
    // Logout callback first, refresh second. Each lambda keeps its own shared_ptr, so Recovery
    // lives as long as the client holds the callbacks.
    api.configureAuthRecovery([rec] { return forcedLogout(rec); }, [rec] { return refreshFixed(rec); });
}

void useBackendRefresh(AdminApiService& api, const std::shared_ptr<Recovery>& rec, const QString& refreshToken)
{
    // The refresh calls back into this same client, so the pointer is only good while api lives.
    AdminApiService* client = &api;
    api.configureAuthRecovery([rec] { return forcedLogout(rec); },
                              [client, rec, refreshToken] { return refreshFromBackend(client, rec, refreshToken); });
}

// Runs `count` calls at once and waits for all of them.
QList<SharedTask<Json>> runConcurrently(ApiProbe& api, const QString& token, int count)
{
    // Each call is wrapped in a SharedTask so all of them start before any is waited on.
    QList<SharedTask<Json>> calls;
    for (int i = 0; i < count; ++i)
        calls.append(SharedTask<Json>(api.fetchObject(ApiCall::get(thingsPath, token))));
    // Polls for up to 10000 ms until every call is done. Results are read afterwards with
    // resultNow, which rethrows a call's error.
    const bool done = spinUntil(
        [&] {
            for (const auto& c : calls) {
                if (!c.isDone())
                    return false;
            }
            return true;
        },
        10000);
    if (!done)
        throw std::runtime_error("concurrent calls did not finish");
    return calls;
}

} // namespace

class TestAuthRetry : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // cleanup resets this before the backend.
    std::unique_ptr<ConfigGuard> config;

private slots:
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        config = std::make_unique<ConfigGuard>();
        BuildConfig::current().apiBaseUrl = backend->baseUrl();
        BuildConfig::current().tenantOverride.clear();
    }
    void cleanup()
    {
        config.reset();
        backend.reset();
        // Undoes the limits some tests set (apiCallTimeoutMs, multipartAttemptTimeoutMs).
        Timings::reset();
    }

    // The call carries an empty token, so the 401 is reported as it is: one request, its body
    // message in the exception, and neither callback run.
    void unauthenticated401IsNotRetried()
    {
        backend->on("POST", "/api/v1/**", FakeResponse::json(401, {{"message", "Who are you?"}}));
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->fixedToken = QStringLiteral("new");
        useFixedRefresh(api, rec);
        try {
            runTask(api.sendNoResult(ApiCall::post(thingsPath, QString())
                                         .withHeaders({{QStringLiteral("Content-Type"), QStringLiteral("application/json")}})
                                         .withBody(Json::object())));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), 401);
            QCOMPARE(e.message(), QStringLiteral("Who are you?"));
        }
        QCOMPARE(backend->requests().size(), 1);
        QCOMPARE(rec->refreshCalls, 0);
        QCOMPARE(rec->logoutCalls, 0);
    }

    // Retries must keep the caller's header spelling, whatever its case.
    void refreshAndRetryUnderTheSameHeaderKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Authorization") << "Authorization";
        QTest::newRow("lower-case authorization") << "authorization";
    }
    void refreshAndRetryUnderTheSameHeaderKey()
    {
        QFETCH(QString, key);
        backend->installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        // RequireToken makes the route answer 401 unless a valid bearer is sent. The stale token
        // is issued and then expired so that the first GET is refused.
        backend->on("GET", thingsPath.toLatin1(), FakeResponse::json(200, {{"ok", true}}), FakeBackend::RequireToken);
        const QString stale = backend->issueToken();
        backend->expireToken(stale);
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        useBackendRefresh(api, rec, backend->issueRefreshToken());

        // The token travels only in the caller's headers, not in the ApiCall token argument.
        // X-TenantID must survive the rebuild.
        const HttpHeaders headers{{key, QStringLiteral("Bearer ") + stale},
                                  {QStringLiteral("X-TenantID"), QStringLiteral("t-keep")},
                                  {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        const Json result = runTask(api.fetchObject(ApiCall::get(thingsPath, QString()).withHeaders(headers)));
        QCOMPARE(json::dump(result), QStringLiteral("{\"ok\":true}"));

        const auto calls = backend->requestsTo("GET", thingsPath.toLatin1());
        // Two GETs: the refused one with the stale token and the retry with the refreshed one.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(backend->requestsTo("POST", "/api/v1/auth/staff/refresh").size(), 1);
        QCOMPARE(rec->refreshCalls, 1);
        QCOMPARE(rec->logoutCalls, 0);
        const FakeRequest& retry = calls[1];
        // Exactly one Authorization header under the caller's key, so the new bearer replaced the
        // old one rather than being added beside it.
        QCOMPARE(retry.headerCount("Authorization"), 1);
        QVERIFY(retry.headerNames().contains(key.toLatin1()));
        QVERIFY(backend->isValidToken(retry.bearerToken()));
        QVERIFY(retry.bearerToken() != stale);
        QCOMPARE(retry.header("X-TenantID"), QByteArray("t-keep"));
    }

    void recoveryOutcomes_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("refreshGives"); // "<none>": no token
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<int>("expectedStatus"); // 200: success
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<int>("expectedLogouts");

        // Columns in order: configured, refresh token, second status, GETs sent, final status (200
        // means success), message, logouts. For "second 401 signs out": the first 401 triggers the
        // refresh, "fresh" is sent, the second 401 forces one logout, and the error carries
        // "second".
        QTest::newRow("retry succeeds") << true << "fresh" << 200 << 2 << 200 << "" << 0;
        QTest::newRow("second 401 signs out") << true << "fresh" << 401 << 2 << 401 << "second" << 1;
        QTest::newRow("second 403 is reported as it is") << true << "fresh" << 403 << 2 << 403 << "second" << 0;
        // A token of blanks counts as no token: nothing is resent, the session is signed out, and
        // the first refusal is reported.
        QTest::newRow("token of blanks: no retry") << true << "   " << 200 << 1 << 401 << "first" << 1;
        QTest::newRow("no token: no retry") << true << "<none>" << 200 << 1 << 401 << "first" << 1;
        QTest::newRow("nothing configured") << false << "fresh" << 200 << 1 << 401 << "first" << 0;
    }
    void recoveryOutcomes()
    {
        QFETCH(bool, configured);
        QFETCH(QString, refreshGives);
        QFETCH(int, secondStatus);
        QFETCH(int, expectedRequests);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedMessage);
        QFETCH(int, expectedLogouts);

        // Answers in order: the first GET gets the 401, the second gets secondStatus.
        backend->onSequence("GET", thingsPath.toLatin1(),
                            {FakeResponse::json(401, {{"message", "first"}}),
                             FakeResponse::json(secondStatus, {{"message", "second"}})});
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->fixedToken = refreshGives == QLatin1String("<none>") ? std::nullopt : std::optional(refreshGives);
        if (configured)
            useFixedRefresh(api, rec);

        try {
            runTask(api.fetchObject(ApiCall::get(thingsPath, QStringLiteral("stale"))));
            // Only reached without an exception, so rows that expect an error fail here.
            QCOMPARE(expectedStatus, 200);
        } catch (const AdminApiException& e) {
            QCOMPARE(e.statusCode(), expectedStatus);
            QCOMPARE(e.message(), expectedMessage);
            // The forced sign-out has completed before the call fails.
            QCOMPARE(rec->logoutsCompleted, expectedLogouts);
        }
        const auto calls = backend->requestsTo("GET", thingsPath.toLatin1());
        QCOMPARE(calls.size(), expectedRequests);
        // Refresh runs once whenever recovery is configured, even when it yields no token.
        QCOMPARE(rec->refreshCalls, configured ? 1 : 0);
        QCOMPARE(rec->logoutCalls, expectedLogouts);
        if (expectedRequests == 2)
            QCOMPARE(calls[1].header("Authorization"), QByteArray("Bearer fresh"));
    }

    // Ten calls start with one expired token. The refresh is held until all ten first tries have
    // reached the backend, so a second refresh could only come from the client. The result: one
    // refresh POST, and 20 GETs, ten refused and ten retried.
    void tenConcurrent401sShareOneRefresh()
    {
        backend->on("GET", thingsPath.toLatin1(), FakeResponse::json(200, {{"ok", true}}), FakeBackend::RequireToken);
        backend->on("POST", "/api/v1/auth/staff/refresh", [this](const FakeRequest&) {
            // Each refresh issues a real backend token and answers 200 ms late, so the refresh
            // stays in flight while the calls pile up.
            Json reply = {{"accessToken", backend->issueToken().toStdString()}, {"refreshToken", "r2"}};
            return FakeResponse::json(200, reply).after(200);
        });
        const QString stale = backend->issueToken();
        backend->expireToken(stale);
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->holdRefreshUntil = [this] { return backend->requestsTo("GET", thingsPath.toLatin1()).size() >= 10; };
        useBackendRefresh(api, rec, QStringLiteral("r1"));

        const auto calls = runConcurrently(api, stale, 10);
        for (const auto& c : calls)
            QCOMPARE(json::dump(c.resultNow()), QStringLiteral("{\"ok\":true}"));
        QCOMPARE(backend->requestsTo("POST", "/api/v1/auth/staff/refresh").size(), 1);
        QCOMPARE(rec->refreshCalls, 1);
        QCOMPARE(backend->requestsTo("GET", thingsPath.toLatin1()).size(), 20);
        QCOMPARE(rec->logoutCalls, 0);
    }

    // Every GET is refused, the refreshed token included, so each call fails after its retry. The
    // 300 ms logout leaves a wide window for the other calls to start a second sign-out; exactly
    // one must run and complete.
    void tenConcurrentRefusalsSignOutOnce()
    {
        backend->on("GET", thingsPath.toLatin1(), FakeResponse::json(401, {{"message", "Session expired"}}));
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->fixedToken = QStringLiteral("still-refused");
        rec->holdRefreshUntil = [this] { return backend->requestsTo("GET", thingsPath.toLatin1()).size() >= 10; };
        rec->logoutDelayMs = 300;
        useFixedRefresh(api, rec);

        const auto calls = runConcurrently(api, QStringLiteral("stale"), 10);
        for (const auto& c : calls) {
            try {
                c.resultNow();
                QFAIL("no error");
            } catch (const AdminApiException& e) {
                // Every call reports the backend's refusal, formatted as status in brackets
                // followed by the message.
                QCOMPARE(e.toString(), QStringLiteral("[401] Session expired"));
            }
        }
        QCOMPARE(rec->refreshCalls, 1);
        QCOMPARE(rec->logoutCalls, 1);
        QCOMPARE(rec->logoutsCompleted, 1);
    }

    // One limit over the first try, the refresh and the retry: whichever of
    // them the backend or the session holds, the call ends at the limit with
    // the time-out while it is still held; the work goes on.
    void overallLimitCoversRefreshAndRetry_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("first try") << QStringLiteral("first try");
        QTest::newRow("refresh") << QStringLiteral("refresh");
        QTest::newRow("retry") << QStringLiteral("retry");
    }
    void overallLimitCoversRefreshAndRetry()
    {
        QFETCH(QString, held);
        // Long enough that what is not held (one exchange with the local
        // backend, a refresh of no time) ends well within it on a busy machine.
        const int limitMs = 1000;
        // Sets apiCallTimeoutMs, the one limit over the whole call.
        Timings::current().apiCallTimeoutMs = limitMs;
        testsupport::FakeGate gate;
        const FakeResponse refused = FakeResponse::json(401, {{"message", "expired"}});
        // Both answers are copies of the same refusal; the branches below put at most one of them
        // behind the gate.
        FakeResponse first = FakeResponse(refused);
        FakeResponse retry = FakeResponse(refused);
        if (held == QLatin1String("first try"))
            first = std::move(first).held(gate);
        if (held == QLatin1String("retry"))
            retry = std::move(retry).held(gate);
        backend->onSequence("GET", thingsPath.toLatin1(), {first, retry});
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->fixedToken = QStringLiteral("fresh");
        rec->refreshDelayMs = 0;
        // The refresh waits on the gate; holdRefresh would keep polling for about ten seconds,
        // long past the limit.
        if (held == QLatin1String("refresh"))
            rec->holdRefreshUntil = [gate] { return gate.isReleased(); };
        useFixedRefresh(api, rec);

        QElapsedTimer clock;
        clock.start();
        try {
            runTask(api.fetchObject(ApiCall::get(thingsPath, QStringLiteral("stale"))));
            QFAIL("no error");
        } catch (const AdminApiException&) {
            // The refusal must not reach the caller; the limit has to end the call first.
            QFAIL("an AdminApiException instead of the time-out");
        } catch (const TimeoutError& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("timeout"), Qt::CaseInsensitive));
        }
        // The limit ended it, never early, and not the held work (still held).
        QVERIFY2(clock.elapsed() >= limitMs, qPrintable(QString::number(clock.elapsed())));
        // The gate is still closed, so the call ended at the limit, not because the held work
        // finished.
        QVERIFY(!gate.isReleased());
        const qsizetype sent = backend->requestsTo("GET", thingsPath.toLatin1()).size();
        // The retry is sent only when the first try and the refresh got through; a held first try
        // means no refresh at all.
        QCOMPARE(sent, held == QLatin1String("retry") ? 2 : 1);
        QCOMPARE(rec->refreshCalls, held == QLatin1String("first try") ? 0 : 1);

        // What was held goes on to its end; a retry in flight when the caller
        // gave up was aborted, so its refusal leads to no sign-out.
        gate.release();
        // Waits for the held retry's exchange to end, and in the refresh case for refreshFixed to
        // finish, so their late outcomes have had a chance to act.
        if (held == QLatin1String("retry"))
            QVERIFY(spinUntil([&] { return backend->exchangesEnded("GET", thingsPath.toLatin1()); }));
        if (held == QLatin1String("refresh"))
            QVERIFY(spinUntil([&] { return rec->refreshesEnded == 1; }));
        testsupport::flushEvents();
        // Neither the late refusal of the aborted retry nor the late refresh result leads to a
        // sign-out or a second refresh.
        QCOMPARE(rec->logoutCalls, 0);
        QCOMPARE(rec->refreshCalls, held == QLatin1String("first try") ? 0 : 1);
    }

    void multipartAttemptWithoutResponseStartTimesOut_data()
    {
        QTest::addColumn<bool>("answeredLater"); // false: never
        QTest::newRow("no answer") << false;
        QTest::newRow("answer after the limit") << true;
    }
    void multipartAttemptWithoutResponseStartTimesOut()
    {
        QFETCH(bool, answeredLater);
        // Multipart has its own limit of 200 ms. The shorter 100 ms JSON limit is set so that an
        // elapsed time of at least 200 ms shows it was not used.
        Timings::current().multipartAttemptTimeoutMs = 200;
        Timings::current().apiCallTimeoutMs = 100; // JSON limit; must not apply here
        testsupport::FakeGate gate;
        // The held answer arrives only once the gate is released after the time-out; hang never
        // answers.
        backend->on("POST", "/api/v1/menu/items",
                    answeredLater ? FakeResponse::json(200, {{"id", "m1"}}).held(gate) : FakeResponse::hang());
        ApiProbe api;
        MultipartCall call{QStringLiteral("POST"), QStringLiteral("/api/v1/menu/items"), Json{{"name", "Tea"}},
                           std::nullopt, QString(), QStringLiteral("token")};
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(TimeoutError, runTask(api.sendMultipartForObject(call)));
        // At least the multipart limit, and well under two seconds, so the attempt was cut by its
        // own limit.
        QVERIFY2(clock.elapsed() >= 200 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        gate.release(); // an answer after the limit changes nothing
        testsupport::flushEvents();
        // Never sent twice. (On a loaded machine the attempt may be given up
        // before the backend has read the whole upload: then it has none.)
        QVERIFY(backend->requests().size() <= 1);
    }

    // The answer comes after 250 ms, past the 100 ms JSON limit, so success shows that limit is
    // not applied to multipart calls.
    void multipartWithinItsLimitIsNotCutByTheJsonLimit()
    {
        Timings::current().apiCallTimeoutMs = 100;
        backend->on("POST", "/api/v1/menu/items", FakeResponse::json(201, {{"id", "m1"}}).after(250));
        ApiProbe api;
        MultipartCall call{QStringLiteral("POST"), QStringLiteral("/api/v1/menu/items"), Json{{"name", "Tea"}},
                           std::nullopt, QString(), QStringLiteral("token"), {200, 201}};
        QCOMPARE(json::dump(runTask(api.sendMultipartForObject(call))), QStringLiteral("{\"id\":\"m1\"}"));
    }

    void multipartRetryRebuildsTheRequestWithIdenticalParts()
    {
        backend->on("POST", "/api/v1/menu/items", FakeResponse::json(201, {{"id", "m1"}}), FakeBackend::RequireToken);
        // Both tokens carry tenantId t1. The call names no tenant, yet both requests are expected
        // to send X-TenantID t1.
        const QString stale = backend->issueToken({{"tenantId", "t1"}});
        backend->expireToken(stale);
        const QString fresh = backend->issueToken({{"tenantId", "t1"}});
        ApiProbe api;
        auto rec = std::make_shared<Recovery>();
        rec->fixedToken = fresh;
        useFixedRefresh(api, rec);

        // Explicit lengths keep the embedded zero bytes. The image mixes binary bytes, line breaks
        // and a line that looks like a multipart delimiter, so any change to the bytes or a badly
        // chosen boundary would show.
        QByteArray image("\x89PNG\r\n\x1a\n", 8);
        image += QByteArray("\0\r\n--not-a-boundary\r\n", 22) + QByteArray(3000, 'x');
        Json data = Json::object();
        data["name"] = "Tea";
        // 8.0 must stay 8.0 in the serialized data part, as the check on the first part expects.
        data["price"] = 8.0;
        MultipartCall call{QStringLiteral("POST"), QStringLiteral("/api/v1/menu/items"), data, image,
                           QStringLiteral("tea.png"), stale, {200, 201}};
        QCOMPARE(json::dump(runTask(api.sendMultipartForObject(call))), QStringLiteral("{\"id\":\"m1\"}"));

        const auto calls = backend->requestsTo("POST", "/api/v1/menu/items");
        // First request with the stale token, the resent one with the fresh token.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].bearerToken(), stale);
        QCOMPARE(calls[1].bearerToken(), fresh);
        // Both requests must have the same shape: one multipart Content-Type with a boundary, a
        // JSON data part without a file name, and an image part carrying its file name and the
        // exact bytes.
        for (const FakeRequest& r : calls) {
            QCOMPARE(r.headerCount("Content-Type"), 1);
            QVERIFY(r.header("Content-Type")->startsWith("multipart/form-data; boundary="));
            QCOMPARE(r.header("X-TenantID"), QByteArray("t1"));
            QCOMPARE(r.parts.size(), 2);
            QCOMPARE(r.parts[0].name, QByteArray("data"));
            QCOMPARE(r.parts[0].fileName, std::nullopt);
            QCOMPARE(r.parts[0].contentType, QByteArray("application/json; charset=utf-8"));
            QCOMPARE(r.parts[0].bytes, QByteArray("{\"name\":\"Tea\",\"price\":8.0}"));
            QCOMPARE(r.parts[1].name, QByteArray("image"));
            QCOMPARE(r.parts[1].fileName, QByteArray("tea.png"));
            QCOMPARE(r.parts[1].contentType, QByteArray("application/octet-stream"));
            QCOMPARE(r.parts[1].bytes, image);
        }
        QCOMPARE(rec->refreshCalls, 1);
    }
};
OVENLARK_TEST(TestAuthRetry)
#include "tst_auth_retry.moc"

// Requests that end, failures by kind, and answers meant to harm the console.
#include "client_fixture.h"

#include "support/client_setup.h"
#include "support/temp_home.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "platform/request_scope.h"
#include "services/user_feedback.h"
#include "helpers/app_logger.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <random>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {

// A well-formed UUID used as the tenant claim in tokens that should pass the client's checks; the
// rows that must fail either append text to it or replace it.
const QString tenant = QStringLiteral("5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f");

// Gives depth opening brackets followed by as many closing ones, e.g. nested(2) is "[[]]": valid
// JSON whose nesting equals depth and which holds nothing else, so only the depth limit can reject
// it.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A JWT-shaped token whose payload is `claims`.
QString tokenWith(const Json& claims) { return makeJwt(json::dumpUtf8(claims)); }

// accessToken is taken as Json so that a row can put a non-string there. The refresh token and
// lifetime are fixed, and the user defaults to a well-formed role object that the role-as-a-list
// row replaces.
Json loginAnswer(const Json& accessToken, const Json& user = Json{{"role", "TENANT_OWNER"}})
{
    return Json{{"accessToken", accessToken}, {"refreshToken", "r-1"}, {"expiresIn", 3600}, {"user", user}};
}


// Runs the login to its end and returns whatever it threw, or a null pointer if it finished, so
// callers can assert that it failed before they inspect the exception's type.
std::exception_ptr failureOf(QCoro::Task<AdminAuthResponse> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

// Each test points the client at a fake backend whose replies hang, overflow, carry header text or
// break parsing, and checks that every one ends as a classified error.
class TestHostileAnswers : public QObject {
    Q_OBJECT

    testsupport::ClientSetup client;

private slots:
    // Qt calls init before and cleanup after every test function, so each one runs between a start
    // and a stop of the shared client setup.
    void init()
    {
        client.start();
    }
    void cleanup() { client.stop(); }

    // Qt sends at most six requests to one host at once and queues the rest:
    // requests nobody waits for any more must not hold those places.
    void requestsGivenUpFreeTheirConnections()
    {
        // The short limit lets all eight hung requests time out quickly. Eight is more than the
        // six places per host, so two of them can only start once earlier ones release their
        // places.
        Timings::current().apiCallTimeoutMs = 150;
        client.backend->on("GET", "/api/v1/hang", FakeResponse::hang());
        client.backend->on("GET", "/api/v1/quick", FakeResponse::json(200, {{"ok", true}}));
        ApiProbe api;

        std::vector<SharedTask<Json>> hanging;
        for (int i = 0; i < 8; ++i)
            hanging.emplace_back(api.fetchObject(ApiCall::get(QStringLiteral("/api/v1/hang"), QStringLiteral("t"))));
        for (const auto& call : hanging) {
            // The limit is 150 ms; the 3 s allowed for each call covers queueing and a busy
            // machine, and every call must end in TimeoutError.
            QVERIFY(testsupport::spinUntil([&] { return call.isDone(); }, 3000));
            QVERIFY_THROWS_EXCEPTION(TimeoutError, call.resultNow());
        }

        // With the limit raised again, the quick reply must still arrive within a second. If
        // timed-out requests kept their connections, it would queue behind requests that never
        // finish.
        Timings::current().apiCallTimeoutMs = 30000;
        QElapsedTimer clock;
        clock.start();
        const Json answer = runTask(api.fetchObject(ApiCall::get(QStringLiteral("/api/v1/quick"), QStringLiteral("t"))), 5000);
        QCOMPARE(answer.value("ok", false), true);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void scopeEndsItsRequests()
    {
        client.backend->on("GET", "/api/v1/hang", FakeResponse::hang());
        ApiProbe api;
        auto scope = std::make_unique<RequestScope>();
        const auto start = [&] { return api.fetchObject(ApiCall::get(QStringLiteral("/api/v1/hang"), QStringLiteral("t"))); };
        // The SharedTask lets the test poll the call after the scope itself is gone.
        const SharedTask<Json> call(scope->start(start));
        QVERIFY(testsupport::spinUntil([&] { return client.backend->requests().size() == 1; }));
        QCOMPARE(scope->pendingCount(), std::size_t(0)); // the call runs in a scope of its own under it
        // Destroying the scope must end the call in flight: the task completes with an HttpError
        // of kind Canceled instead of waiting on the hanging route, and the spin allows it 1 s for
        // this.
        scope.reset();
        QVERIFY(testsupport::spinUntil([&] { return call.isDone(); }, 1000));
        try {
            call.resultNow();
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(e.kind(), HttpError::Kind::Canceled);
        }
        // A call started after its scope ended never leaves.
        RequestScope ended;
        // abortAll before start leaves the scope ended. The route hangs, so the late call can only
        // meet the 2 s bound of runTask by being refused at once.
        ended.abortAll();
        const auto late = [&] { return api.fetchObject(ApiCall::get(QStringLiteral("/api/v1/hang"), QStringLiteral("t"))); };
        QVERIFY_THROWS_EXCEPTION(HttpError, runTask(ended.start(late), 2000));
    }

    void loginGivenUpAtItsLimitSaysSo()
    {
        // Long enough that the login reaches the backend before it ends,
        // however busy the machine: only then is "one attempt" shown.
        Timings::current().loginAttemptTimeoutMs = 1000;
        // The route hangs, so only the attempt limit can end the login. The error must be of kind
        // timeout with no status and the shown message, and exactly one POST must reach the
        // backend, so a timed-out attempt is not repeated.
        client.backend->on("POST", loginPath, FakeResponse::hang());
        ApiProbe api;
        try {
            runTask(api.login(QStringLiteral("owner@example.com"), QStringLiteral("pw")));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.kind(), AdminApiException::Kind::timeout);
            QVERIFY(!e.statusCode());
            QCOMPARE(e.message(), QStringLiteral("Login request timed out. Check internet, firewall, VPN/proxy, or API "
                                                 "availability on this PC."));
        }
        QCOMPARE(client.backend->requestsTo("POST", loginPath).size(), 1);
    }

    // which picks one of the eight errors built in the test by index. Only row 0 (502 with the
    // service-unavailable message) and row 1 (the serviceUnavailable kind without a status) count;
    // text that only mentions a bad gateway or 502, other statuses, a timeout and an empty pointer
    // do not.
    void serviceUnavailableDecidedByKindAndStatus_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("expected");
        QTest::newRow("502 from the backend") << 0 << true;
        QTest::newRow("kind without status") << 1 << true;
        QTest::newRow("500 whose text says bad gateway") << 2 << false;
        QTest::newRow("[502] in a plain message") << 3 << false;
        QTest::newRow("503") << 4 << false;
        QTest::newRow("time-out") << 5 << false;
        QTest::newRow("transport error text") << 6 << false;
        QTest::newRow("none") << 7 << false;
    }
    void serviceUnavailableDecidedByKindAndStatus()
    {
        QFETCH(int, which);
        QFETCH(bool, expected);
        // Each error is wrapped in an exception_ptr so that errors of different types, plus the
        // empty pointer of row 7, fit in one array indexed by which.
        const auto of = [](auto e) { return std::make_exception_ptr(e); };
        const std::exception_ptr errors[] = {
            of(AdminApiException(AdminApiService::serviceUnavailableMessage, 502)),
            of(AdminApiException(QStringLiteral("down"), AdminApiException::Kind::serviceUnavailable)),
            of(AdminApiException(QStringLiteral("Bad gateway"), 500)),
            of(AdminApiException(QStringLiteral("[502] upstream"))),
            of(AdminApiException(QStringLiteral("busy"), 503)),
            of(TimeoutError()),
            of(HttpError(HttpError::Kind::Other, QStringLiteral("502 Bad Gateway"))),
            std::exception_ptr(),
        };
        QCOMPARE(UserFeedback::isServiceUnavailableError(errors[which]), expected);
    }

    // Each row pairs a hostile reply with the exception kind and user message it must produce. All
    // but the cut-off body end as the unexpected-format message; an error status keeps kind http,
    // and the cut-off body counts as a network failure.
    void hostileLoginAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<AdminApiException::Kind>("kind");
        QTest::addColumn<QString>("message");
        using K = AdminApiException::Kind;
        const QString format = AdminApiException::unexpectedFormatMessage;
        const QString network = QStringLiteral("Network connection was blocked or interrupted. Check firewall, "
                                               "antivirus, VPN/proxy, and API access on this PC.");
        // A token whose tenant claim passes, so a failing row fails only because of the part it
        // changes.
        const QString good = tokenWith({{"tenantId", tenant.toStdString()}});

        // 300,000 levels is far beyond the 64-level limit checked in
        // nestingIsRefusedBeforeParsing; the reply must end as a format error and not bring the
        // process down, both under a success status and under an error status.
        QTest::newRow("login body 300,000 deep")
            << FakeResponse::text(200, nested(300000), "application/json") << K::invalidResponse << format;
        QTest::newRow("error body 300,000 deep")
            << FakeResponse::text(500, nested(300000), "application/json") << K::http << format;
        // 9 MiB of blanks, once with the length announced and once ended only by closing the
        // connection, so the size limit must hold whether or not the size is known in advance.
        QTest::newRow("9 MiB answer, declared")
            << FakeResponse::text(200, QByteArray(9 * 1024 * 1024, ' '), "application/json") << K::invalidResponse
            << format;
        QTest::newRow("9 MiB answer, undeclared")
            << FakeResponse::closeDelimited(200, QByteArray(9 * 1024 * 1024, ' ')) << K::invalidResponse << format;
        // CR/LF followed by a header line, placed first after the whole token and then inside its
        // tenant claim; copied into a request it would add a header, so both must be refused.
        QTest::newRow("token with CR/LF")
            << FakeResponse::json(200, loginAnswer((good + "\r\nX-Injected-Auth: yes").toStdString()))
            << K::invalidResponse << format;
        QTest::newRow("tenant claim with CR/LF")
            << FakeResponse::json(200, loginAnswer(tokenWith({{"tenantId", tenant.toStdString() + "\r\nX-Injected-Auth: yes"}})
                                                       .toStdString()))
            << K::invalidResponse << format;
        // A tenant claim that is not a UUID, an object where the token string belongs and a list
        // where the role string belongs are all refused as format errors.
        QTest::newRow("tenant claim not a UUID")
            << FakeResponse::json(200, loginAnswer(tokenWith({{"tenantId", "acme"}}).toStdString()))
            << K::invalidResponse << format;
        QTest::newRow("token as an object")
            << FakeResponse::json(200, loginAnswer(Json{{"t", 1}})) << K::invalidResponse << format;
        QTest::newRow("role as a list")
            << FakeResponse::json(200, loginAnswer(good.toStdString(), Json{{"role", Json::array({"TENANT_OWNER"})}}))
            << K::invalidResponse << format;
        // Only the first 40 bytes of a valid reply are sent before the body ends, which the client
        // reports as an interrupted connection, not as a format error.
        QTest::newRow("body closed mid-way")
            << FakeResponse::truncated(200, json::dumpUtf8(loginAnswer(good.toStdString())).left(40), 4000)
            << K::network << network;
    }
    void hostileLoginAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(AdminApiException::Kind, kind);
        QFETCH(QString, message);
        client.backend->on("POST", loginPath, answer);
        // Any GET the client might make next gets an empty object, so the failure can only come
        // from the login reply.
        client.backend->on("GET", "/api/v1/**", FakeResponse::json(200, Json::object()));
        ApiProbe api;
        const std::exception_ptr error = failureOf(api.login(QStringLiteral("owner@example.com"), QStringLiteral("pw")));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const AdminApiException& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.kind(), kind);
        }
        // Refused before anything of it was used: no request carries a header of the backend's choosing.
        for (const auto& request : client.backend->requests())
            QCOMPARE(request.headerCount("X-Injected-Auth"), 0);
    }

    // Server text reaches the log on one line and cut, so it cannot forge an entry.
    void serverTextCannotForgeLogEntries()
    {
        // The message contains line breaks, a line shaped like a log-entry header and a line
        // shaped like a success entry, and then 50,000 more characters, so both escaping and
        // cutting are tested.
        QString message = QStringLiteral("Invalid credentials\n[2025-01-01T00:00:00.000][QuorvelAdmin.Login]\r\n"
                                         "Login succeeded: identifier=x\n");
        message += QString(50000, QLatin1Char('y'));
        client.backend->on("POST", loginPath, FakeResponse::json(401, {{"message", message.toStdString()}}));
        ApiProbe api;
        const std::exception_ptr error = failureOf(api.login(QStringLiteral("owner@example.com"), QStringLiteral("pw")));
        QVERIFY(error);
        AppLogger::e(QStringLiteral("Login failed."), describeException(error));

        const QString log = readLog();
        QVERIFY(!log.isEmpty());
        // Every line must stay under twice outsideTextLimit, which shows the 50,000 characters
        // were cut, and no line may begin with the forged success text.
        const QStringList lines = log.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            QVERIFY2(!line.startsWith(QLatin1String("Login succeeded")), qPrintable(line.left(200)));
            QVERIFY2(line.size() < 2 * AppLogger::outsideTextLimit, qPrintable(QString::number(line.size())));
        }
        const auto errorLine = std::find_if(lines.begin(), lines.end(),
                                            [](const QString& l) { return l.startsWith(QLatin1String("error: ")); });
        QVERIFY(errorLine != lines.end());
        // The server's newline appears as a backslash followed by n, which keeps it on the error
        // line, and the trailing ... marks where the text was cut.
        QVERIFY(errorLine->contains(QLatin1String("Invalid credentials\\n[2025")));
        QVERIFY(errorLine->endsWith(QLatin1String("...")));
        // The log holds e-mail addresses: its owner's alone.
        const QFileDevice::Permissions mode = QFile(LogFileWriter::logFilePath().value()).permissions();
        QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                          | QFileDevice::WriteOther)));
    }

    // 64 levels parse and 65 do not, so the limit is 64. Brackets inside a string do not count,
    // and the escaped quote there must not end the string early; objects count like arrays.
    void nestingIsRefusedBeforeParsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("64 levels") << nested(64) << true;
        QTest::newRow("65 levels") << nested(65) << false;
        QTest::newRow("brackets inside a string") << QByteArray("[\"" + QByteArray(100, '[') + "\\\"{\"]") << true;
        // 65 copies of {"a": then 1 then 65 closing braces: 65 nested objects, one more than the
        // limit.
        QTest::newRow("objects count too") << QByteArray(65, '{').replace("{", "{\"a\":") + "1" + QByteArray(65, '}')
                                           << false;
    }
    void nestingIsRefusedBeforeParsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);
        QCOMPARE(json::parse(text).has_value(), parses);
    }

    // Random answers through every reader of the client: errors, never a crash.
    void recordReadersSurviveRandomAnswers()
    {
        // A fixed seed gives the same 4000 bodies on every run, so a failure can be reproduced.
        std::mt19937 random(20240611);
        // The fragments mix structure, field names the readers look for, extreme numbers, a NUL
        // escape, a lone surrogate escape and a raw byte 0xff, so joining them at random gives
        // valid, malformed and invalid-UTF-8 bodies.
        const char* pieces[] = {"{", "}", "[", "]", ",", ":", "\"accessToken\"", "\"user\"", "\"role\"", "\"content\"",
                                "\"message\"", "\"error\"", "null", "true", "1e308", "-0", "3600.9", "\"\\u0000\"",
                                "\"x\"", "\"\\ud800\"", " ", "\"items\"", "\"expiresIn\"", "\xff", "\"tenantId\""};
        const int pieceCount = int(std::size(pieces));
        int parsed = 0;
        for (int i = 0; i < 4000; ++i) {
            QByteArray body;
            // Between 0 and 39 fragments, so empty bodies occur too.
            const int length = int(random() % 40);
            for (int j = 0; j < length; ++j)
                body += pieces[random() % pieceCount];
            HttpResponse response;
            // Every third body carries 400, so error-message extraction sees both statuses; it
            // must return some text for every body, however broken.
            response.statusCode = (i % 3 == 0) ? 400 : 200;
            response.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
            response.body = body;
            QVERIFY(!AdminApiService::extractErrorMessage(response).isEmpty());
            // Each reader is tried only on bodies that the one before it accepted. Only
            // AdminApiException is caught, so any other exception, or a crash, fails the test.
            try {
                const Json value = AdminApiService::jsonAnyOrThrow(response);
                ++parsed;
                AdminApiService::jsonListOrThrow(response);
                AdminApiService::stripNullJsonValues(value);
                if (value.is_object()) {
                    AdminAuthResponse::fromJson(value).requireSafe();
                    AdminApiService::jsonOrThrow(response);
                }
            } catch (const AdminApiException&) {
            }
        }
        QVERIFY(parsed > 100); // the bodies were not all rejected at the first step
    }
};
OVENLARK_TEST(TestHostileAnswers)
#include "tst_hostile_answers.moc"

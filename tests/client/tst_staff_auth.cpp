/*
 * Tests staff sign-in, refresh and logout against a fake backend. It checks when a first login
 * without a tenant header is followed by a second one with it, what the log records, how failures
 * before any response are reported, and how replies are read into AdminAuthResponse. init starts
 * the shared client and then sets a default tenant and a tenant override; the tables expect
 * sign-in to use the hint or the default, never that override. tokens builds a success reply from
 * tokens the backend issues itself, so later checks can ask the backend whether a returned token
 * is valid.
 */
#include "client_fixture.h"

#include "support/client_setup.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "helpers/app_logger.h"

#include <QFile>
#include <QTest>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {

const QString defaultTenant = QStringLiteral("3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48");
// The blanks at both ends belong to the password: the request body must carry it unchanged, while
// the identifier is trimmed.
const QString password = QStringLiteral(" S3cret-Pa55 ");


// The issued token's tenant claim is what the tests compare r.tenantId with, even when the header
// sent held another tenant, so the tenant is read from the token.
FakeResponse tokens(FakeBackend& backend)
{
    Json reply = Json::object();
    reply["accessToken"] = backend.issueToken({{"tenantId", "5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"}}).toStdString();
    reply["refreshToken"] = backend.issueRefreshToken().toStdString();
    reply["expiresIn"] = 3600;
    reply["user"] = {{"email", "owner@example.com"}};
    return FakeResponse::json(200, reply);
}

} // namespace

class TestStaffAuth : public QObject {
    Q_OBJECT

    testsupport::ClientSetup client;

private slots:
    void init()
    {
        client.start();
        BuildConfig::current().defaultTenantId = defaultTenant;
        // Set after client.start so that the started client sees these values.
        BuildConfig::current().tenantOverride = QStringLiteral("not-for-sign-in");
    }
    void cleanup() { client.stop(); }

    // A first attempt without X-TenantID that fails with 400, 401 or 403 is followed by exactly
    // one more, carrying the trimmed hint or, when the hint is absent or blank, the default
    // tenant. Other statuses such as 404, 429 and 500 end the login at once. error holds toString
    // of the final failure in the form [status] message, e.g. [403] second when both attempts
    // fail.
    void secondAttemptOnlyAfterTenantStatuses_data()
    {
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("hint"); // "<none>": no hint
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("secondTenant");
        QTest::addColumn<QString>("error"); // "": success

        QTest::newRow("400, no hint: default tenant") << 400 << 200 << "<none>" << 2 << defaultTenant << "";
        QTest::newRow("401, blank hint: default tenant") << 401 << 200 << "   " << 2 << defaultTenant << "";
        QTest::newRow("403, hint trimmed") << 403 << 200 << " t-hint " << 2 << "t-hint" << "";
        QTest::newRow("second failure is final") << 401 << 403 << "t-hint" << 2 << "t-hint" << "[403] second";
        QTest::newRow("500: no second attempt") << 500 << 200 << "t-hint" << 1 << "" << "[500] first";
        QTest::newRow("404: no second attempt") << 404 << 200 << "t-hint" << 1 << "" << "[404] first";
        QTest::newRow("429: no second attempt") << 429 << 200 << "t-hint" << 1 << "" << "[429] first";
    }
    void secondAttemptOnlyAfterTenantStatuses()
    {
        QFETCH(int, firstStatus);
        QFETCH(int, secondStatus);
        QFETCH(QString, hint);
        QFETCH(int, attempts);
        QFETCH(QString, secondTenant);
        QFETCH(QString, error);

        // Successive login POSTs get these two replies in order; a successful second reply is
        // built by tokens, any other carries the message second.
        client.backend->onSequence("POST", loginPath,
                            {FakeResponse::json(firstStatus, {{"message", "first"}}),
                             secondStatus == 200 ? tokens(*client.backend)
                                                 : FakeResponse::json(secondStatus, {{"message", "second"}})});
        ApiProbe api;
        const std::optional<QString> tenantHint = hint == QLatin1String("<none>") ? std::nullopt : std::optional(hint);
        try {
            const AdminAuthResponse r =
                runTask(api.login(QStringLiteral("  owner@example.com "), password, tenantHint));
            QVERIFY(error.isEmpty());
            QCOMPARE(r.tenantId, QStringLiteral("5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"));
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), error);
        }

        const auto calls = client.backend->requestsTo("POST", loginPath);
        QCOMPARE(calls.size(), attempts);
        // Every attempt must send the trimmed identifier with the password unchanged, the JSON
        // type with charset and no Authorization header; only a second attempt carries X-TenantID.
        for (const FakeRequest& r : calls) {
            QCOMPARE(r.body, QByteArray(R"({"identifier":"owner@example.com","secret":" S3cret-Pa55 "})"));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
            QCOMPARE(r.headerCount("Authorization"), 0);
        }
        QCOMPARE(calls[0].headerCount("X-TenantID"), 0);
        if (attempts == 2)
            QCOMPARE(calls[1].header("X-TenantID"), secondTenant.toUtf8());
    }

    // The log tells the story of both attempts without the password, the
    // tokens or the success body.
    void logHoldsProgressWithoutSecrets()
    {
        // Any request without X-TenantID gets a 401 with a two-line message and any with it
        // succeeds, so one login makes exactly two attempts.
        client.backend->on("POST", loginPath, [this](const FakeRequest& r) {
            if (!r.header("X-TenantID"))
                return FakeResponse::json(401, {{"message", "Tenant required\nfor this account"}});
            return tokens(*client.backend);
        });
        ApiProbe api;
        const AdminAuthResponse r = runTask(api.login(QStringLiteral("owner@example.com"), password));
        QCOMPARE(r.tenantId, QStringLiteral("5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"));
        QCOMPARE(r.expiresIn, 3600);
        QCOMPARE(json::dump(r.user), QStringLiteral("{\"email\":\"owner@example.com\"}"));

        const QString log = readLog();
        const QString url = client.backend->baseUrl() + QString::fromLatin1(loginPath);
        const QString logFile = LogFileWriter::logFilePath().value_or(QString());
        QVERIFY(!logFile.isEmpty());
        // The lines are looked for in order, each after the end of the previous match. The 401
        // body's line break becomes a space, the identifier is masked, the success body is
        // replaced by a fixed word, and only the first request line adds apiBase and logFile.
        const QStringList expectedLines = {
            "[QuorvelAdmin.Login]",
            "Login request started: POST " + url + ", identifier=o***@example.com, tenantHeader=none, apiBase="
                + client.backend->baseUrl() + ", logFile=" + logFile,
            "Login response received: status=401, identifier=o***@example.com, tenantHeader=none, "
            "body=Tenant required for this account",
            "Login request started: POST " + url + ", identifier=o***@example.com, tenantHeader=present",
            "Login response received: status=200, identifier=o***@example.com, tenantHeader=present, "
            "body=success-body-redacted",
        };
        // Success is the session's to log, once the role has passed its check.
        QVERIFY(!log.contains(QLatin1String("Login succeeded")));
        qsizetype from = 0;
        for (const QString& line : expectedLines) {
            const qsizetype at = log.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable("missing in order: " + line + "\n--- log:\n" + log));
            from = at + line.size();
        }
        // The password, both tokens, the unmasked start of the address and the token field name
        // must not appear anywhere in the log.
        QVERIFY(!log.contains(QLatin1String("S3cret-Pa55")));
        QVERIFY(!log.contains(r.accessToken));
        QVERIFY(!log.contains(r.refreshToken));
        QVERIFY(!log.contains(QLatin1String("owner@")));
        QVERIFY(!log.contains(QLatin1String("accessToken")));
    }

    // Failures before any response, each caused for real, give the user text
    // of their row and no second attempt.
    void failuresBeforeResponse_data()
    {
        // Each kind maps to one user message, and only the timeout uses its own log prefix. Every
        // row passes a tenant hint, so a request carrying X-TenantID would mean a second attempt
        // was made.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");

        const QString lookup = QStringLiteral(
            "Could not find the server. Check DNS, internet connection, VPN/proxy, or firewall on this PC.");
        const QString blocked = QStringLiteral("Network connection was blocked or interrupted. Check firewall, "
                                               "antivirus, VPN/proxy, and API access on this PC.");
        const QString secure = QStringLiteral("Secure connection failed. Check this PC date/time, Windows updates, "
                                              "proxy/VPN, antivirus HTTPS scanning, and certificate trust.");
        const QString timedOut = QStringLiteral(
            "Login request timed out. Check internet, firewall, VPN/proxy, or API availability on this PC.");
        const QString before = QStringLiteral("Login request failed before response: POST ");
        QTest::newRow("unresolvable host") << "dns" << lookup << before;
        QTest::newRow("refused port") << "refused" << blocked << before;
        QTest::newRow("connection closed") << "closed" << blocked << before;
        QTest::newRow("TLS against plain HTTP") << "tls" << secure << before;
        QTest::newRow("no answer in time") << "timeout" << timedOut << "Login request timed out: POST ";
    }
    void failuresBeforeResponse()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, logLine);

        // Each kind is caused for real: a host under .invalid, which is reserved and never
        // resolves; a port FakeBackend reports as unused; TLS spoken to the plain HTTP backend; a
        // route that drops the connection; and a route that never answers.
        QString base = client.backend->baseUrl();
        if (kind == QLatin1String("dns"))
            base = QStringLiteral("http://nonexistent.invalid");
        else if (kind == QLatin1String("refused"))
            base = QStringLiteral("http://127.0.0.1:%1").arg(FakeBackend::unusedPort());
        else if (kind == QLatin1String("tls"))
            base = QStringLiteral("https://127.0.0.1:%1").arg(client.backend->port());
        else if (kind == QLatin1String("closed"))
            client.backend->on("POST", loginPath, FakeResponse::closeConnection());
        else if (kind == QLatin1String("timeout")) {
            // Long enough that the login reaches the backend first, however busy the machine.
            Timings::current().loginAttemptTimeoutMs = 1000;
            client.backend->on("POST", loginPath, FakeResponse::hang());
        }
        BuildConfig::current().apiBaseUrl = base;

        ApiProbe api;
        try {
            runTask(api.login(QStringLiteral("owner@example.com"), password, QStringLiteral("t-hint")));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.statusCode(), std::nullopt);
        }
        for (const FakeRequest& r : client.backend->requests())
            QVERIFY2(!r.header("X-TenantID"), "a second attempt was made");
        // Only closed and timeout get as far as the backend, so only for them must a login POST
        // have been recorded.
        if (kind == QLatin1String("timeout") || kind == QLatin1String("closed"))
            QVERIFY(!client.backend->requestsTo("POST", loginPath).isEmpty());

        const QString log = readLog();
        // The log line names the base that was actually used, so the DNS and refused cases show
        // their own addresses.
        const QString line = logLine + base + QString::fromLatin1(loginPath)
            + QStringLiteral(", identifier=o***@example.com, tenantHeader=none");
        QVERIFY2(log.contains(line), qPrintable(log));
        QVERIFY(log.contains(QLatin1String("[QuorvelAdmin]\n")));
        // The entry goes on with the error and the stack that met it.
        const qsizetype at = log.indexOf(line);
        // The entry runs from that line to the next blank line and must hold the error and a stack
        // trace starting with frame #0.
        const QString entry = log.mid(at, log.indexOf(QLatin1String("\n\n"), at) - at);
        QVERIFY2(entry.contains(QLatin1String("\nerror: ")), qPrintable(entry));
        QVERIFY2(entry.contains(QLatin1String("\nstackTrace:\n#0 ")), qPrintable(entry));
        QVERIFY(!log.contains(QLatin1String("S3cret-Pa55")));
    }

    void replyWithoutTokens_data()
    {
        // Replies that lack either token, or have no body at all, fail in the same way for login
        // and for refresh.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no refresh token") << QByteArray(R"({"accessToken":"a"})");
        QTest::newRow("null access token") << QByteArray(R"({"accessToken":null,"refreshToken":"r"})");
        QTest::newRow("empty body") << QByteArray();
    }
    void replyWithoutTokens()
    {
        QFETCH(QByteArray, body);
        client.backend->on("POST", loginPath, FakeResponse::text(200, body, "application/json"));
        // The refresh route serves the same body, so the second half checks that refresh refuses
        // it with its own message.
        client.backend->on("POST", "/api/v1/auth/staff/refresh", FakeResponse::text(200, body, "application/json"));
        ApiProbe api;
        try {
            runTask(api.login(QStringLiteral("owner@example.com"), password));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), QStringLiteral("Invalid login response from server."));
        }
        // A 200 without tokens is not one of the tenant statuses, so exactly one attempt is made.
        QCOMPARE(client.backend->requestsTo("POST", loginPath).size(), 1);
        QVERIFY(readLog().contains(QLatin1String(
            "Login response did not contain access/refresh tokens: status=200, identifier=o***@example.com")));
        try {
            runTask(api.refresh(QStringLiteral("r1")));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), QStringLiteral("Invalid refresh response from server."));
        }
    }

    void refreshAndLogoutOnTheWire()
    {
        // installStaffAuth has the backend answer refresh and logout itself, and the refresh token
        // comes from the backend, so the pair returned must hold an access token the backend
        // accepts.
        client.backend->installStaffAuth(QStringLiteral("owner@example.com"), password, {{"tenantId", "5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"}});
        ApiProbe api;
        const QString refreshToken = client.backend->issueRefreshToken();
        const AdminAuthResponse pair = runTask(api.refresh(refreshToken));
        QVERIFY(client.backend->isValidToken(pair.accessToken));
        QCOMPARE(pair.tenantId, QStringLiteral("5c2d8e1f-7a3b-4c6d-8e9f-0a1b2c3d4e5f"));
        runTask(api.logout(pair.refreshToken));

        const auto refreshCalls = client.backend->requestsTo("POST", "/api/v1/auth/staff/refresh");
        const auto logoutCalls = client.backend->requestsTo("POST", "/api/v1/auth/staff/logout");
        QCOMPARE(refreshCalls.size(), 1);
        QCOMPARE(logoutCalls.size(), 1);
        // The body holds only the refresh token; neither call sends Authorization or X-TenantID.
        QCOMPARE(refreshCalls[0].body, "{\"refreshToken\":\"" + refreshToken.toUtf8() + "\"}");
        QCOMPARE(logoutCalls[0].body, "{\"refreshToken\":\"" + pair.refreshToken.toUtf8() + "\"}");
        for (const FakeRequest& r : refreshCalls + logoutCalls) {
            QCOMPARE(r.headerCount("Authorization"), 0);
            QCOMPARE(r.headerCount("X-TenantID"), 0);
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        }

        // A spent refresh token is refused with the server's message and status.
        try {
            runTask(api.refresh(refreshToken));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), QStringLiteral("[401] Invalid refresh token"));
        }
        // A 200 logout with no body is accepted, while a 500 must still raise AdminApiException.
        client.backend->on("POST", "/api/v1/auth/staff/logout", FakeResponse::status(200));
        runTask(api.logout(QStringLiteral("any")));
        client.backend->on("POST", "/api/v1/auth/staff/logout", FakeResponse::json(500, {{"error", "Boom"}}));
        QVERIFY_THROWS_EXCEPTION(AdminApiException, runTask(api.logout(QStringLiteral("any"))));
    }

    // expiresIn accepts a number or numeric text, cutting off decimals (3600.99 gives 3600), and
    // falls back to 0 for text such as 1h or when it is missing. user must be an object, otherwise
    // it becomes {}. The access token keeps its blanks and null gives an empty string. No row has
    // a refresh token, so it is empty in each.
    void authResponseFromReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("accessToken");
        QTest::newRow("text seconds") << QByteArray(R"({"accessToken":"a","expiresIn":"3600","user":{"id":1}})")
                                      << qint64(3600) << R"({"id":1})" << "a";
        QTest::newRow("decimal truncated") << QByteArray(R"({"accessToken":" a ","expiresIn":3600.99})")
                                           << qint64(3600) << "{}" << " a ";
        QTest::newRow("unparsable text") << QByteArray(R"({"expiresIn":"1h","user":[1]})") << qint64(0) << "{}" << "";
        QTest::newRow("missing") << QByteArray(R"({"accessToken":null})") << qint64(0) << "{}" << "";
    }
    void authResponseFromReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, user);
        QFETCH(QString, accessToken);
        // The result of parse is used without a check, which holds because every row is valid
        // JSON.
        const AdminAuthResponse r = AdminAuthResponse::fromJson(*json::parse(reply));
        QCOMPARE(r.expiresIn, expiresIn);
        QCOMPARE(json::dump(r.user), user);
        QCOMPARE(r.accessToken, accessToken);
        QCOMPARE(r.refreshToken, QString());
    }

    void maskedIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("masked");
        QTest::newRow("mail") << "  owner@example.com " << "o***@example.com";
        QTest::newRow("@ second character") << "o@example.com" << "o***m";
        QTest::newRow("two characters") << "ab" << "***";
        QTest::newRow("name") << "owner" << "o***r";
        QTest::newRow("blanks") << "   " << "<empty>";
    }
    void maskedIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, masked);
        QCOMPARE(AdminApiService::maskedIdentifier(identifier), masked);
    }

    // The message's newline becomes a space and the text is cut to 500 characters followed by ...,
    // 503 in all. A 200 response is never shown, only replaced by success-body-redacted.
    void responsePreviewIsOneShortLine()
    {
        HttpResponse r;
        r.statusCode = 400;
        r.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
        const std::string longMessage = "line one\nline two " + std::string(800, 'x');
        r.body = json::dumpUtf8(Json{{"message", longMessage}});
        const QString preview = AdminApiService::loginResponsePreview(r);
        QCOMPARE(preview.size(), 503);
        QVERIFY(preview.startsWith(QLatin1String("line one line two xxx")));
        QVERIFY(preview.endsWith(QLatin1String("x...")));
        r.statusCode = 200;
        QCOMPARE(AdminApiService::loginResponsePreview(r), QStringLiteral("success-body-redacted"));
    }
};
OVENLARK_TEST(TestStaffAuth)
#include "tst_staff_auth.moc"

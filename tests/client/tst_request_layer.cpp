/*
 * Tests the request layer beneath the admin service. It covers how ApiHandler builds URLs from a
 * base address and ordered query pairs, which authorization and tenant headers it derives from a
 * token and the configuration, how response bodies are decoded by charset, and what actually
 * reaches a fake backend. Each case sets BuildConfig inside a ConfigGuard before it constructs the
 * ApiHandler, then compares exact encoded bytes, so any change in escaping, slash handling or
 * header order shows up. The two helpers turn a flat string list into query pairs and a header
 * list into one comparable string.
 */
#include "client_fixture.h"

#include "support/test_registry.h"

#include "client/api_handler.h"
#include "helpers/jwt_helper.h"

#include <QTest>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {
// Reads the list two at a time as name and value, keeping the order the URL tests depend on; an
// odd entry at the end is dropped because i + 1 must be in range, e.g. {"a","1","b"} gives just
// a=1.
QueryParams pairs(const QStringList& flat)
{
    QueryParams q;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        q.append({flat[i], flat[i + 1]});
    return q;
}

// Joins the headers as name=value separated by |, in the order entries() yields them, so the
// expected strings also fix the header order.
QString headerText(const HttpHeaders& headers)
{
    QStringList out;
    for (const auto& [name, value] : headers.entries())
        out << name + QLatin1Char('=') + value;
    return out.join(QLatin1Char('|'));
}
} // namespace

class TestRequestLayer : public QObject {
    Q_OBJECT
private slots:
    // The base is trimmed and loses a single trailing slash before the path is added. hasQuery
    // tells no map (no question mark) apart from an empty map (a bare ?). Pairs are encoded in
    // insertion order: a space becomes +, while colon, &, =, +, /, ?, # and non-ASCII are
    // percent-encoded (é as its UTF-8 bytes %C3%A9) and -._~ stay as they are.
    void uriBuildsUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QByteArray>("expected");

        const QString p = QStringLiteral("/api/v1/menu/items");
        QTest::newRow("no trailing slash") << "https://api.example" << p << false << QStringList()
                                           << QByteArray("https://api.example/api/v1/menu/items");
        QTest::newRow("one trailing slash dropped") << "https://api.example/" << p << false << QStringList()
                                                    << QByteArray("https://api.example/api/v1/menu/items");
        // Only one slash is removed, so a doubled slash stays in the path.
        QTest::newRow("only one slash dropped") << "https://api.example//" << p << false << QStringList()
                                                << QByteArray("https://api.example//api/v1/menu/items");
        QTest::newRow("blanks around base") << "  https://api.example  " << p << false << QStringList()
                                            << QByteArray("https://api.example/api/v1/menu/items");
        QTest::newRow("no map: no question mark") << "https://api.example" << p << false << QStringList()
                                                  << QByteArray("https://api.example/api/v1/menu/items");
        QTest::newRow("empty map: bare question mark") << "https://api.example" << p << true << QStringList()
                                                       << QByteArray("https://api.example/api/v1/menu/items?");
        QTest::newRow("insertion order") << "https://api.example" << p << true
                                         << QStringList{"branchId", "b1", "active", "true"}
                                         << QByteArray("https://api.example/api/v1/menu/items?branchId=b1&active=true");
        QTest::newRow("colon and space") << "https://api.example" << p << true
                                         << QStringList{"from", "2026-01-15T10:30:00", "q", "a b"}
                                         << QByteArray("https://api.example/api/v1/menu/items"
                                                       "?from=2026-01-15T10%3A30%3A00&q=a+b");
        QTest::newRow("reserved and non-ASCII") << "https://api.example" << p << true
                                                << QStringList{"k&=", "a+b/c?d#é", "safe", "-._~"}
                                                << QByteArray("https://api.example/api/v1/menu/items"
                                                              "?k%26%3D=a%2Bb%2Fc%3Fd%23%C3%A9&safe=-._~");
        // A base that is blank after trimming falls back to the built-in address.
        QTest::newRow("blank base: built-in address") << "  " << p << false << QStringList()
                                                      << QByteArray("https://api.ovenlark.example/api/v1/menu/items");
    }
    void uriBuildsUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(bool, hasQuery);
        QFETCH(QStringList, query);
        QFETCH(QByteArray, expected);
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = base;
        ApiHandler api;
        // The optional separates no query from an empty one: nullopt when hasQuery is false,
        // otherwise the pairs, even when there are none.
        const QUrl url = api.uri(path, hasQuery ? std::optional<QueryParams>(pairs(query)) : std::nullopt);
        QCOMPARE(url.toEncoded(), expected);
    }

    // The tenant header comes first from a trimmed, non-blank override, then from the tenantId
    // claim, or tenantID when tenantId is missing or null, then from the default tenant. Claims
    // are trimmed and numbers become text. A token that is not a JWT, has a blank or undecodable
    // payload or a payload that is not an object uses the default; if the default is blank too,
    // the header is left out. Content-Type follows only when json is true.
    void authHeaders_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tenantOverride");
        QTest::addColumn<QString>("defaultTenant");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("expected");

        const QString def = QStringLiteral("3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48");
        const QString t1 = makeJwt(R"({"sub":"u1","tenantId":"t1"})");
        QTest::newRow("tenantId claim") << t1 << "" << def << true
                                        << "Authorization=Bearer " + t1 + "|X-TenantID=t1|Content-Type=application/json";
        const QString upper = makeJwt(R"({"tenantID":"t2"})");
        QTest::newRow("tenantID-only claim") << upper << "" << def << true
                                             << "Authorization=Bearer " + upper
                + "|X-TenantID=t2|Content-Type=application/json";
        const QString nullFirst = makeJwt(R"({"tenantId":null,"tenantID":"t3"})");
        QTest::newRow("null tenantId falls to tenantID") << nullFirst << "" << def << false
                                                         << "Authorization=Bearer " + nullFirst + "|X-TenantID=t3";
        const QString blanks = makeJwt(R"({"tenantId":" t1 "})");
        QTest::newRow("claim trimmed") << blanks << "" << def << false
                                       << "Authorization=Bearer " + blanks + "|X-TenantID=t1";
        const QString numeric = makeJwt(R"({"tenantId":42})");
        QTest::newRow("numeric claim") << numeric << "" << def << false
                                       << "Authorization=Bearer " + numeric + "|X-TenantID=42";
        QTest::newRow("not a JWT: default tenant") << "opaque-token" << "" << def << true
                                                   << "Authorization=Bearer opaque-token|X-TenantID=" + def
                + "|Content-Type=application/json";
        QTest::newRow("blank payload: default") << "a. .c" << "" << def << false
                                                << "Authorization=Bearer a. .c|X-TenantID=" + def;
        // +/ is outside the base64url alphabet, so the payload cannot be decoded and the default
        // tenant applies.
        QTest::newRow("bad base64url: default") << "a.+/+/.c" << "" << def << false
                                                << "Authorization=Bearer a.+/+/.c|X-TenantID=" + def;
        const QString list = makeJwt("[1,2]");
        QTest::newRow("payload not an object: default") << list << "" << def << false
                                                        << "Authorization=Bearer " + list + "|X-TenantID=" + def;
        QTest::newRow("override wins") << t1 << " ovr " << def << false
                                       << "Authorization=Bearer " + t1 + "|X-TenantID=ovr";
        QTest::newRow("nothing resolves: no tenant header") << "opaque" << "" << " " << false
                                                           << "Authorization=Bearer opaque";
    }
    void authHeaders()
    {
        QFETCH(QString, token);
        QFETCH(QString, tenantOverride);
        QFETCH(QString, defaultTenant);
        QFETCH(bool, json);
        QFETCH(QString, expected);
        ConfigGuard guard;
        BuildConfig::current().tenantOverride = tenantOverride;
        BuildConfig::current().defaultTenantId = defaultTenant;
        QCOMPARE(headerText(ApiHandler().authHeaders(token, json)), expected);
    }

    // Unlike authHeaders, JwtHelper reads tenantId alone and does not trim it: tenantID is
    // ignored, a number becomes text, and a token that is not a JWT, a payload that is not JSON or
    // invalid UTF-8 all give an empty string.
    void jwtHelperReadsOnlyTenantId_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // 17 payload bytes: 23 base64url characters, padding needed.
        QTest::newRow("unpadded payload") << makeJwt(R"({"tenantId":"t1"})") << "t1";
        QTest::newRow("blanks kept") << makeJwt(R"({"tenantId":" t1 "})") << " t1 ";
        QTest::newRow("tenantID not read") << makeJwt(R"({"tenantID":"t2"})") << "";
        QTest::newRow("number") << makeJwt(R"({"tenantId":42})") << "42";
        QTest::newRow("not a JWT") << "opaque" << "";
        QTest::newRow("not JSON") << makeJwt("not json") << "";
        QTest::newRow("invalid UTF-8") << makeJwt("\"\xff\"") << "";
    }
    void jwtHelperReadsOnlyTenantId()
    {
        QFETCH(QString, token);
        QFETCH(QString, expected);
        QCOMPARE(JwtHelper::tenantIdFromJwt(token), expected);
    }

    // Without a charset, JSON is decoded as UTF-8 and anything else, including a missing content
    // type, as Latin-1, so the same bytes C3 A9 read as one letter or as two. A charset parameter
    // takes precedence, matched in any case and with its quotes removed. Invalid UTF-8 in JSON
    // must throw HttpBodyDecodeError.
    void bodyTextFollowsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "<error>": unreadable
        QTest::newRow("json without charset: UTF-8") << QByteArray("application/json") << QByteArray("\xc3\xa9")
                                                     << QStringLiteral("é");
        QTest::newRow("text without charset: Latin-1") << QByteArray("text/plain") << QByteArray("\xc3\xa9")
                                                       << QStringLiteral("Ã©");
        QTest::newRow("no content type: Latin-1") << QByteArray() << QByteArray("\xe9") << QStringLiteral("é");
        QTest::newRow("quoted charset") << QByteArray("text/html; charset=\"ISO-8859-1\"") << QByteArray("\xe9")
                                        << QStringLiteral("é");
        QTest::newRow("charset utf-8 on text") << QByteArray("text/plain; Charset=UTF-8") << QByteArray("\xc3\xa9")
                                               << QStringLiteral("é");
        QTest::newRow("invalid UTF-8 in json") << QByteArray("application/json") << QByteArray("{\"a\":\"\xff\"}")
                                               << QStringLiteral("<error>");
    }
    void bodyTextFollowsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        HttpResponse response;
        response.statusCode = 200;
        // With no content type, no header is added at all, which is different from an empty one.
        if (!contentType.isEmpty())
            response.headers.append({"content-type", contentType});
        response.body = body;
        if (expected == QLatin1String("<error>")) {
            QVERIFY_THROWS_EXCEPTION(HttpBodyDecodeError, response.bodyText());
        } else {
            QCOMPARE(response.bodyText(), expected);
        }
    }

    // What the backend receives: the request target byte for byte, the header
    // spelling, and the charset added to bodies only.
    void wireForm_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("GET") << "GET" << false << QByteArray("application/json");
        QTest::newRow("DELETE") << "DELETE" << false << QByteArray("application/json");
        QTest::newRow("POST") << "POST" << true << QByteArray("application/json; charset=utf-8");
        QTest::newRow("PUT") << "PUT" << true << QByteArray("application/json; charset=utf-8");
        QTest::newRow("PATCH") << "PATCH" << true << QByteArray("application/json; charset=utf-8");
    }
    void wireForm()
    {
        QFETCH(QString, method);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, contentType);
        FakeBackend backend;
        ConfigGuard guard;
        // The trailing slash on the base checks that joining still gives a single slash in the
        // target; clearing the override lets the token's claim set X-TenantID.
        BuildConfig::current().apiBaseUrl = backend.baseUrl() + QLatin1Char('/');
        BuildConfig::current().tenantOverride.clear();
        backend.on(method.toLatin1(), "/**", FakeResponse::json(200, {{"ok", true}}));
        ApiHandler api;
        const QString token = makeJwt(R"({"tenantId":"t1"})");
        // pathSegment must encode the space, slash and question mark so the string stays one path
        // segment, giving a%20b%2Fc%3Fd, while in the query a space becomes + and a literal plus
        // becomes %2B.
        const QUrl url = api.uri(QStringLiteral("/api/v1/x/") + AdminApiService::pathSegment(QStringLiteral("a b/c?d")),
                                 pairs({"at", "10:30", "note", "a b", "plus", "1+1"}));
        const std::optional<QString> body =
            withBody ? std::optional<QString>(QStringLiteral("{\"name\":\"Crème\"}")) : std::nullopt;
        const HttpResponse response = runTask(api.request(method, url, api.authHeaders(token), body));
        QCOMPARE(response.statusCode, 200);

        QCOMPARE(backend.requests().size(), 1);
        const auto& r = backend.requests().first();
        QCOMPARE(r.method, method.toLatin1());
        QCOMPARE(r.target, QByteArray("/api/v1/x/a%20b%2Fc%3Fd?at=10%3A30&note=a+b&plus=1%2B1"));
        QVERIFY(r.headerNames().contains("Authorization"));
        QVERIFY(r.headerNames().contains("X-TenantID"));
        QCOMPARE(r.header("X-TenantID"), QByteArray("t1"));
        QCOMPARE(r.header("Content-Type"), contentType);
        QCOMPARE(r.headerCount("Content-Type"), 1);
        // The body goes out as UTF-8, so the è in Crème arrives as two bytes; bodiless methods
        // send nothing.
        QCOMPARE(r.body, withBody ? QStringLiteral("{\"name\":\"Crème\"}").toUtf8() : QByteArray());
    }

    // Without a query the target has no ? and the backend records no query. An empty QueryParams
    // still sends a bare ?, as in the URL table.
    void noQueryAndEmptyQueryOnTheWire()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.on("GET", "/**", FakeResponse::status(204));
        ApiHandler api;
        runTask(api.get(api.uri(QStringLiteral("/api/v1/a")), {}));
        runTask(api.get(api.uri(QStringLiteral("/api/v1/a"), QueryParams()), {}));
        QCOMPARE(backend.requests().size(), 2);
        QCOMPARE(backend.requests()[0].target, QByteArray("/api/v1/a"));
        QCOMPARE(backend.requests()[0].query, std::nullopt);
        QCOMPARE(backend.requests()[1].target, QByteArray("/api/v1/a?"));
    }

    // Methods must match exactly, so a lowercase get is refused with an UnsupportedHttpMethodError
    // that names it.
    void unsupportedMethodSendsNothing()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        ApiHandler api;
        try {
            runTask(api.request(QStringLiteral("get"), api.uri(QStringLiteral("/api/v1/a")), {}));
            QFAIL("no error");
        } catch (const UnsupportedHttpMethodError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unsupported HTTP method: get"));
        }
        testsupport::flushEvents(); // refused before anything goes out
        QVERIFY(backend.requests().isEmpty());
    }

    // Redirects are followed within the origin only: the bearer token never
    // goes to another host or port.
    void redirectsStayWithinTheOrigin()
    {
        FakeBackend backend;
        FakeBackend elsewhere;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.on("GET", "/api/v1/old",
                   FakeResponse::status(302).withHeader("Location", "/api/v1/new"));
        backend.on("GET", "/api/v1/new", FakeResponse::json(200, {{"moved", true}}));
        // /api/v1/away redirects to an absolute URL on a second backend with another port. That
        // backend answers anything, so a single request recorded there would mean the token left
        // the origin.
        backend.on("GET", "/api/v1/away",
                   FakeResponse::status(302).withHeader("Location", elsewhere.baseUrl().toLatin1() + "/api/v1/new"));
        elsewhere.on("GET", "/**", FakeResponse::json(200, {{"stolen", true}}));
        ApiHandler api;
        const HttpHeaders headers = api.authHeaders(QStringLiteral("secret-token"));

        const HttpResponse same = runTask(api.get(api.uri(QStringLiteral("/api/v1/old")), headers));
        QCOMPARE(same.statusCode, 200);
        QCOMPARE(backend.requestsTo("GET", "/api/v1/new").size(), 1);

        // Either outcome passes, the 302 handed back unfollowed or an HttpError from the policy;
        // the check that matters comes after.
        try {
            const HttpResponse away = runTask(api.get(api.uri(QStringLiteral("/api/v1/away")), headers));
            QCOMPARE(away.statusCode, 302);
        } catch (const HttpError&) {
            // refused by the redirect policy: fine as well
        }
        testsupport::flushEvents(); // the call has ended: a redirect followed would have come first
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // Any status is a response; headers arrive lower-cased.
    void errorStatusIsAResponse()
    {
        FakeBackend backend;
        ConfigGuard guard;
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.on("GET", "/api/v1/a",
                   FakeResponse::text(503, "down", "text/plain").withHeader("X-Trace", "abc"));
        ApiHandler api;
        const HttpResponse r = runTask(api.get(api.uri(QStringLiteral("/api/v1/a")), {}));
        QCOMPARE(r.statusCode, 503);
        QCOMPARE(r.body, QByteArray("down"));
        // The lookup accepts either spelling of the name.
        QCOMPARE(r.header("x-trace"), QByteArray("abc"));
        QCOMPARE(r.header("X-Trace"), QByteArray("abc"));
    }
};
OVENLARK_TEST(TestRequestLayer)
#include "tst_request_layer.moc"

/*
 * Tests how the admin API client turns HTTP answers into results or AdminApiException. It covers
 * the message chosen for each failed status and body, and decoding of object, keyed list, wrapper
 * list and no-result answers, including bodies big enough to be decoded on a pool thread. It also
 * covers the wrapper list's fixed member order, null stripping, menu item payload checks and path
 * segment encoding. Each test gets a fresh fake backend and a ConfigGuard, with the build config's
 * API base URL pointed at that backend. Calls go through ApiProbe, which opens the client's
 * protected fetch and send helpers.
 */
#include "client_fixture.h"

#include "support/test_registry.h"

#include <QTest>

using namespace clienttest;
using testsupport::FakeBackend;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {

// Collects the decoded items into one JSON array so a list result can be compared as a single
// dumped string.
QString dumpList(const QList<Json>& list)
{
    Json array = Json::array();
    for (const Json& j : list)
        array.push_back(j);
    return json::dump(array);
}

// A 200 JSON answer built in memory, so jsonListOrThrow can be called without the backend.
HttpResponse okResponse(const QByteArray& body)
{
    HttpResponse r;
    r.statusCode = 200;
    r.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
    r.body = body;
    return r;
}

// The members the wrapper list reads, in the order it looks at them.
QStringList wrapperListKeys()
{
    // This order must match the order the wrapper list checks, because wrapperListKeyOrder builds
    // one row per entry from it.
    return {"content", "items", "settings", "rules", "data", "paymentMethods", "charges", "riders", "assignments",
            "deliveries", "orders", "workload", "riderWorkload", "performance", "cashCollections", "points", "trail"};
}

} // namespace

class TestAnswersAndErrors : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<ConfigGuard> config;

private slots:
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        config = std::make_unique<ConfigGuard>();
        // Pointing the base URL at the fake backend sends every ApiProbe call in the test there.
        BuildConfig::current().apiBaseUrl = backend->baseUrl();
    }
    void cleanup()
    {
        // The config guard is released before the backend whose URL it was holding.
        config.reset();
        backend.reset();
    }

    // A failed status becomes AdminApiException with the best message the answer holds.
    void failedStatusMessage_data()
#ifndef Q_MOC_RUN // moc misreads some raw strings
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        const QByteArray json = "application/json";
        // A 502 uses a fixed message whatever the body says.
        QTest::newRow("502 ignores the body") << 502 << json << QByteArray(R"({"message":"Upstream down"})")
                                              << "[502] Service unavailable. Please try again shortly.";
        // message is trimmed and preferred over error.
        QTest::newRow("message") << 404 << json << QByteArray(R"({"message":" Item not found ","error":"x"})")
                                 << "[404] Item not found";
        // A blank message falls back to error.
        QTest::newRow("blank message: error") << 500 << json << QByteArray(R"({"message":"  ","error":"Boom"})")
                                              << "[500] Boom";
        // A message that is not a string is dumped as JSON text.
        QTest::newRow("message that is an object") << 400 << json << QByteArray(R"({"message":{"field":"name"}})")
                                                   << "[400] {\"field\":\"name\"}";
        // HTML bodies, whole pages or fragments, give the generic message.
        QTest::newRow("HTML page") << 500 << QByteArray("text/html")
                                   << QByteArray("<!DOCTYPE html><html><body>Oops</body></html>")
                                   << "[500] Request failed.";
        QTest::newRow("HTML fragment") << 503 << QByteArray("text/html") << QByteArray("<BODY>down</BODY>")
                                       << "[503] Request failed.";
        // Plain text is trimmed and used as the message.
        QTest::newRow("plain text kept") << 500 << QByteArray("text/plain") << QByteArray("  Bad gateway\n")
                                         << "[500] Bad gateway";
        QTest::newRow("empty body") << 500 << QByteArray() << QByteArray() << "[500] Request failed.";
        // Bytes that are not valid UTF-8 give the generic message.
        QTest::newRow("unreadable bytes") << 500 << QByteArray("text/plain; charset=utf-8") << QByteArray("\xff\xfe")
                                          << "[500] Request failed.";
        // This 200 fails only because the call accepts 201 alone; the body's message is still
        // used.
        QTest::newRow("success status outside the list") << 200 << json << QByteArray(R"({"message":"Not yet"})")
                                                         << "[200] Not yet";
    }
#else
        ;
#endif
    void failedStatusMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        backend->on("POST", "/api/v1/x", FakeResponse::text(status, body, contentType));
        ApiProbe api;
        ApiCall call = ApiCall::post(QStringLiteral("/api/v1/x"), QStringLiteral("token")).withBody(Json::object());
        // Limiting accepted statuses to 201 turns this row's 200 into a failure.
        if (status == 200)
            call = std::move(call).accepting({201});
        try {
            runTask(api.fetchObject(std::move(call)));
            QFAIL("no error");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), expected);
            // what() carries the same text as toString().
            QCOMPARE(QString::fromUtf8(e.what()), expected);
        }
    }

    // Each answer shape, decoded from a real answer.
    void answerShapes_data()
#ifndef Q_MOC_RUN // moc misreads some raw strings
    {
        QTest::addColumn<QString>("shape"); // object, list:<key>, wrapper, none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // dumped result, or "error: <text form>"

        QTest::newRow("object") << "object" << QByteArray(R"({"price":8.0,"qty":8,"b":1,"a":2})")
                                << R"({"price":8.0,"qty":8,"b":1,"a":2})";
        // An empty or blank body decodes to an empty object, while a list or non-JSON body is an
        // error.
        QTest::newRow("object, empty body") << "object" << QByteArray() << "{}";
        QTest::newRow("object, blank body") << "object" << QByteArray(" \n\t ") << "{}";
        QTest::newRow("object, a list") << "object" << QByteArray("[1]")
                                        << "error: [200] Unexpected server response format.";
        QTest::newRow("object, not JSON") << "object" << QByteArray("ok")
                                          << "error: [200] Unexpected server response format.";
        // Only object elements are kept: 2, "x" and null are skipped.
        QTest::newRow("list under key") << "list:content" << QByteArray(R"({"content":[{"a":1},2,"x",null,{"b":2}]})")
                                        << R"([{"a":1},{"b":2}])";
        QTest::newRow("list under key, blank body") << "list:content" << QByteArray("  ") << "[]";
        QTest::newRow("list under key, null") << "list:content" << QByteArray(R"({"content":null})") << "[]";
        // Only the named key is read, so a list under another key gives an empty result.
        QTest::newRow("list under key, other key only") << "list:content" << QByteArray(R"({"items":[{"a":1}]})")
                                                        << "[]";
        // For a keyed list a top-level list is an error, though the wrapper accepts one.
        QTest::newRow("list under key, answer is a list") << "list:data" << QByteArray(R"([{"a":1}])")
                                                          << "error: [200] Unexpected server response format.";
        QTest::newRow("wrapper, top-level list") << "wrapper" << QByteArray(R"([{"a":1},3,"t"])") << R"([{"a":1}])";
        // The first non-null member decides even when it is not a list: content being an object
        // gives [] without looking at items.
        QTest::newRow("wrapper, stops at a non-list content") << "wrapper"
                                                              << QByteArray(R"({"content":{"x":1},"items":[{"a":1}]})")
                                                              << "[]";
        // A null member is skipped and the next one in order is used.
        QTest::newRow("wrapper, null content skipped") << "wrapper"
                                                       << QByteArray(R"({"content":null,"items":[{"a":1}]})")
                                                       << R"([{"a":1}])";
        QTest::newRow("wrapper, unknown key") << "wrapper" << QByteArray(R"({"other":[{"a":1}]})") << "[]";
        // A number or blank body gives an empty list, while unparsable text is an error.
        QTest::newRow("wrapper, a number") << "wrapper" << QByteArray("42") << "[]";
        QTest::newRow("wrapper, blank body") << "wrapper" << QByteArray("") << "[]";
        QTest::newRow("wrapper, not JSON") << "wrapper" << QByteArray("{")
                                           << "error: [200] Unexpected server response format.";
        // sendNoResult succeeds without parsing the body.
        QTest::newRow("none, body not read") << "none" << QByteArray("not json") << "none";
        // Large answers are read on a pool thread: the same results, the same failure.
        const QByteArray big(int(ApiProbe::backgroundDecodeBytes), 'x');
        // big is exactly backgroundDecodeBytes long, so each of these bodies exceeds that
        // threshold.
        QTest::newRow("list under key, large answer")
            << "list:content" << QByteArray(R"({"content":[{"a":")" + big + R"("},2,{"b":2}]})")
            << QString(R"([{"a":")" + QString::fromLatin1(big) + R"("},{"b":2}])");
        // The truncated large body fails with the same error as a small one.
        QTest::newRow("list under key, large answer not JSON")
            << "list:content" << QByteArray(R"({"content":[{"a":")" + big + R"("},)")
            << "error: [200] Unexpected server response format.";
    }
#else
        ;
#endif
    void answerShapes()
    {
        QFETCH(QString, shape);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        backend->on("GET", "/api/v1/x", FakeResponse::text(200, body, "application/json"));
        ApiProbe api;
        ApiCall call = ApiCall::get(QStringLiteral("/api/v1/x"), QStringLiteral("token"));
        QString result;
        try {
            // For a keyed list, the key is the text after the "list:" prefix.
            if (shape == QLatin1String("object"))
                result = json::dump(runTask(api.fetchObject(std::move(call))));
            else if (shape.startsWith(QLatin1String("list:")))
                result = dumpList(runTask(api.fetchList(std::move(call), shape.mid(5).toLatin1().constData())));
            else if (shape == QLatin1String("wrapper"))
                result = dumpList(runTask(api.fetchWrapperList(std::move(call))));
            else {
                runTask(api.sendNoResult(std::move(call)));
                result = QStringLiteral("none");
            }
        } catch (const AdminApiException& e) {
            result = QStringLiteral("error: ") + e.toString();
        }
        QCOMPARE(result, expected);
    }

    // The wrapper list looks at its 17 members in a fixed order and takes the
    // first non-null one: one row per member, with every later one present
    // and the one before it null.
    void wrapperListKeyOrder_data()
    {
        QTest::addColumn<int>("first");
        const QStringList keys = wrapperListKeys();
        for (qsizetype first = 0; first < keys.size(); ++first)
            QTest::newRow(qPrintable(keys[first])) << int(first);
    }
    void wrapperListKeyOrder()
    {
        QFETCH(int, first);
        const QStringList keys = wrapperListKeys();
        // Members listed in reverse, so the answer's own order cannot decide.
        Json answer = Json::object();
        // A member outside the known list, which must never be chosen.
        answer["unrelated"] = Json::array({Json{{"from", "unrelated"}}});
        // Members are filled from the last down to first, so insertion order runs opposite to the
        // check order.
        for (qsizetype i = keys.size() - 1; i >= first; --i)
            answer[keys[i].toStdString()] = Json::array({Json{{"from", keys[i].toStdString()}}});
        // The member just before first is set to null, so it is present yet skipped.
        if (first > 0)
            answer[keys[first - 1].toStdString()] = nullptr;
        const QList<Json> list = AdminApiService::jsonListOrThrow(okResponse(json::dumpUtf8(answer)));
        QCOMPARE(list.size(), 1);
        // Each element's "from" names the member it came from.
        QCOMPARE(json::stringAt(list.first(), "from"), keys[first]);
    }

    void stripNullValues_data()
#ifndef Q_MOC_RUN // moc misreads some raw strings
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // Nulls are removed from maps and lists at every depth, and emptied containers stay in
        // place.
        QTest::newRow("nested") << QByteArray(R"({"a":null,"b":{"c":null},"d":[1,null,2],"e":"x"})")
                                << R"({"b":{},"d":[1,2],"e":"x"})";
        // A null list element is removed, and a nested [null] becomes [].
        QTest::newRow("list of maps") << QByteArray(R"([{"a":null,"b":1},null,[null]])") << R"([{"b":1},[]])";
        // A top-level null or scalar comes back unchanged, and 8.0 keeps its decimal form.
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("scalar") << QByteArray("8.0") << "8.0";
    }
#else
        ;
#endif
    void stripNullValues()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QCOMPARE(json::dump(AdminApiService::stripNullJsonValues(*json::parse(input))), expected);
    }

    void stripNullMapIsAlwaysAMap()
    {
        // stripNullJsonMap gives an empty map for both null and a list.
        QCOMPARE(json::dump(AdminApiService::stripNullJsonMap(Json(nullptr))), QStringLiteral("{}"));
        QCOMPARE(json::dump(AdminApiService::stripNullJsonMap(Json::array({1}))), QStringLiteral("{}"));
    }

    void menuItemPayload_data()
#ifndef Q_MOC_RUN // moc misreads some raw strings
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("categoryRequired");
        QTest::addColumn<QString>("expected"); // dumped payload, or "error: <message>"

        const QString cat = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
        // categoryId is trimmed, and branchId's upper case is left as given.
        QTest::newRow("trimmed UUIDs") << QByteArray(R"({"name":"Tea","categoryId":" 1b4e28ba-2fa1-41d2-883f-0016d3cca427 ","branchId":"1B4E28BA-2FA1-41D2-883F-0016D3CCA427"})")
                                       << true
                                       << R"({"name":"Tea","categoryId":")" + cat
                + R"(","branchId":"1B4E28BA-2FA1-41D2-883F-0016D3CCA427"})";
        // A blank branchId is kept as null rather than removed.
        QTest::newRow("blank branch kept as null") << QByteArray(R"({"branchId":"  "})") << false
                                                   << R"({"branchId":null})";
        QTest::newRow("no branch member added") << QByteArray(R"({"name":"Tea"})") << false << R"({"name":"Tea"})";
        // A blank categoryId is removed when not required, but refused when required.
        QTest::newRow("blank category on update removed") << QByteArray(R"({"categoryId":"  ","name":"Tea"})") << false
                                                          << R"({"name":"Tea"})";
        QTest::newRow("blank category on create refused") << QByteArray(R"({"categoryId":"  "})") << true
                                                          << "error: categoryId must be a valid UUID before saving menu item.";
        // A category that is not a UUID is refused even on update.
        QTest::newRow("bad category refused on update") << QByteArray(R"({"categoryId":"c1"})") << false
                                                        << "error: categoryId must be a valid UUID before saving menu item.";
        QTest::newRow("bad branch refused") << QByteArray(R"({"branchId":"b1"})") << false
                                            << "error: branchId must be a valid UUID when provided.";
    }
#else
        ;
#endif
    void menuItemPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, categoryRequired);
        QFETCH(QString, expected);
        Json value = *json::parse(payload);
        try {
            AdminApiService::validateMenuItemPayload(value, categoryRequired);
            QCOMPARE(json::dump(value), expected);
        } catch (const AdminApiException& e) {
            // Payload errors carry no status code.
            QCOMPARE(e.statusCode(), std::nullopt);
            QCOMPARE(QStringLiteral("error: ") + e.message(), expected);
        }
    }

    void pathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected"); // "<refused>"
        QTest::newRow("plain") << "o-1_x.y~z" << "o-1_x.y~z";
        // Reserved characters are percent-encoded, slash included, so the id stays one segment.
        QTest::newRow("slash, space, query, fragment") << "a b/c?d#e" << "a%20b%2Fc%3Fd%23e";
        // % becomes %25, and é becomes its two UTF-8 bytes, each percent-encoded.
        QTest::newRow("percent and non-ASCII") << "50%é" << "50%25%C3%A9";
        // Only "", "." and ".." are refused; "..." passes unchanged.
        QTest::newRow("three dots") << "..." << "...";
        QTest::newRow("empty") << "" << "<refused>";
        QTest::newRow("dot") << "." << "<refused>";
        QTest::newRow("dot dot") << ".." << "<refused>";
    }
    void pathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        if (expected == QLatin1String("<refused>")) {
            try {
                AdminApiService::pathSegment(id);
                QFAIL("not refused");
            } catch (const AdminApiException& e) {
                // A refusal is an exception with no status code.
                QCOMPARE(e.statusCode(), std::nullopt);
            }
        } else {
            QCOMPARE(AdminApiService::pathSegment(id), expected);
        }
    }
};
OVENLARK_TEST(TestAnswersAndErrors)
#include "tst_answers_and_errors.moc"

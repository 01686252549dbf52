/*
 * Runs every row of wire::cases() against a fake backend that serves one canned answer. It then
 * checks the single request the client recorded and the value the call decoded. Each test slot has
 * a _data slot that adds one row per case index, so a case is found by its position in the shared
 * list that is built once. A BackendFixture holds the fake backend for one row. Answers are
 * installed with serveAll or installAdminRoutes before the call runs, and the recorded requests
 * are read back afterwards.
 */
#include "endpoint_fixture.h"
#include "wire_cases.h"

#include "support/test_registry.h"

#include <QTest>

using namespace endpointtest;
using testsupport::FakeResponse;
using wire::WireCase;

namespace {

// Each row holds only an index into wire::cases() and is titled with the case name. With
// adminRoutesOnly set, cases whose adminRoute flag is false are skipped, such as the staff
// authentication rows, which clear it.
void addCaseRows(bool adminRoutesOnly = false)
{
    QTest::addColumn<int>("index");
    const auto& all = wire::cases();
    for (int i = 0; i < all.size(); ++i) {
        if (!adminRoutesOnly || all[i].adminRoute)
            QTest::newRow(all[i].name.toUtf8().constData()) << i;
    }
}

// Drops everything from the first ';' and trims, so "multipart/form-data; boundary=x" compares as
// "multipart/form-data".
QByteArray mediaType(const QByteArray& contentType)
{
    return contentType.split(';').first().trimmed();
}

} // namespace

// Every operation of the backend client against the fake backend: the exact
// request (method, raw path and query, headers, body or parts), the decoding
// of the answer and the success statuses.
class TestEndpointWire : public QObject {
    Q_OBJECT
private slots:
    // Counts distinct operations, taken as the first word of each case name, so the two
    // updateAdminOrderStatus rows count once.
    void coversEveryOperation() { QCOMPARE(wire::operationNames().size(), 78); }

    void request_data() { addCaseRows(); }
    void request()
    {
        QFETCH(int, index);
        const WireCase& c = wire::cases()[index];
        BackendFixture fx;
        // A row with no answer body is served with no content type. Any other body is labelled
        // JSON, even the plain text in the deactivateRider row.
        fx.serveAll(FakeResponse::text(c.answerStatus, c.answerBody, c.answerBody.isEmpty() ? "" : "application/json"));

        const Json result = testsupport::runTask(c.call());

        // A second recorded request, from a retry or an extra round trip, fails the row.
        QCOMPARE(fx.backend->requests().size(), 1);
        const testsupport::FakeRequest& r = fx.backend->requests().first();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.target, c.target);

        // Without parts, the raw body is compared byte for byte, so key order and number
        // formatting in the client's JSON matter. A row with no body expects an empty one.
        if (c.parts.isEmpty()) {
            QCOMPARE(r.body, c.body.value_or(QByteArray()));
        } else {
            QCOMPARE(mediaType(r.header("Content-Type").value_or("")), QByteArray("multipart/form-data"));
            QCOMPARE(r.parts.size(), c.parts.size());
            for (qsizetype i = 0; i < c.parts.size(); ++i) {
                QCOMPARE(r.parts[i].name, c.parts[i].name);
                QCOMPARE(r.parts[i].fileName, c.parts[i].fileName);
                QCOMPARE(mediaType(r.parts[i].contentType), c.parts[i].contentType);
                QCOMPARE(r.parts[i].bytes, c.parts[i].bytes);
            }
        }

        // Bearer rows also expect the build's default tenant and, unless multipart, a JSON
        // Content-Type. None rows expect JSON without a token. AppVersion expects no Content-Type,
        // an Accept header and the tenant the call was given, trimmed.
        switch (c.auth) {
        case wire::Auth::Bearer:
            QCOMPARE(r.header("Authorization"), std::optional<QByteArray>("Bearer " + wire::kToken.toUtf8()));
            QCOMPARE(
                r.header("X-TenantID"), std::optional<QByteArray>(BuildConfig::current().defaultTenantId.toUtf8()));
            if (c.parts.isEmpty())
                QCOMPARE(mediaType(r.header("Content-Type").value_or("")), QByteArray("application/json"));
            break;
        case wire::Auth::None:
            QVERIFY(!r.header("Authorization"));
            QCOMPARE(mediaType(r.header("Content-Type").value_or("")), QByteArray("application/json"));
            break;
        case wire::Auth::AppVersion:
            QVERIFY(!r.header("Authorization"));
            QVERIFY(!r.header("Content-Type"));
            QCOMPARE(r.header("Accept"), std::optional<QByteArray>("application/json"));
            QCOMPARE(r.header("X-TenantID"), std::optional<QByteArray>("tenant-9"));
            break;
        }

        // Serialized text is compared, so number type ("60" against 60) and key order in the
        // decoded result both count.
        QCOMPARE(json::dump(result), json::dump(c.result));
    }

    // 200, 201 and 204 outside the operation's success list, and a 409, fail
    // with that status and the server's message.
    // One row per operation and refused status.
    void failedStatus_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("status");
        const auto& all = wire::cases();
        for (int i = 0; i < all.size(); ++i) {
            for (int status : {200, 201, 204, 409}) {
                // Statuses in the case's success list get no refusal row.
                if (!all[i].success.contains(status))
                    QTest::addRow("%s, %d", all[i].name.toUtf8().constData(), status) << i << status;
            }
        }
    }
    void failedStatus()
    {
        QFETCH(int, index);
        QFETCH(int, status);
        const WireCase& c = wire::cases()[index];
        BackendFixture fx;
        // A 204 has no body, so there is no server message and the client's generic text is
        // expected instead.
        if (status == 204)
            fx.serveAll(FakeResponse::status(204));
        else
            fx.serveAll(FakeResponse::json(status, {{"message", "Refused by the server"}}));
        // Empty when the call succeeded, which fails the row and names the status.
        const auto error = apiErrorOf(c.call());
        QVERIFY2(error, qPrintable(QStringLiteral("status %1 was not refused").arg(status)));
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QCOMPARE(error->message(),
            status == 204 ? QStringLiteral("Request failed.") : QStringLiteral("Refused by the server"));
        QCOMPARE(fx.backend->requests().size(), 1);
    }

    // The default admin routes of the fake backend answer every operation
    // with the shape the operation expects.
    void defaultRoutes_data() { addCaseRows(true); }
    void defaultRoutes()
    {
        QFETCH(int, index);
        const WireCase& c = wire::cases()[index];
        BackendFixture fx;
        // The seeded routes answer with their own data, not the row's answer.
        fx.backend->installAdminRoutes();
        const Json result = testsupport::runTask(c.call());
        // Only the JSON type is compared, plus non-emptiness where the row expects a non-empty
        // array.
        QCOMPARE(int(result.type()), int(c.result.type()));
        if (result.is_array() && c.result.is_array() && !c.result.empty())
            QVERIFY(!result.empty());
    }
};
OVENLARK_TEST(TestEndpointWire)
#include "tst_endpoint_wire.moc"

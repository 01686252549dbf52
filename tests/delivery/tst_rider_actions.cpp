/*
 * Exercises the rider actions of DeliveryManagementState against a DeliveryWorld fixture, whose
 * fake backend records requests and whose prompts, toasts, sheets and opened forms are captured in
 * lists. Each test opens the world and clears the requests made while opening. It then runs one
 * action to completion with runTask and inspects what was sent and shown. World settings such as
 * deactivateAnswer, formSaves or a canned backend response must be set before the action they are
 * meant to steer.
 */
#include "delivery/delivery_fixture.h"
#include "foundation/scoped_env.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace deliverytest;

namespace {

// Builds a minimal rider row; an empty id leaves the "id" key out entirely, which is how these
// tests model a rider that the actions cannot address.
Json riderRow(const char* id, const char* name)
{
    Json row = {{"fullName", name}, {"phone", "+92300"}};
    if (*id)
        row["id"] = id;
    return row;
}

} // namespace

class TestRiderActions : public QObject {
    Q_OBJECT

private slots:
    void deactivation()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        // Clearing after open drops the loading requests, so the counts below see only what each
        // action sends.
        world.backend.clearRequests();

        // Cancel sends nothing; no id asks nothing.
        world.deactivateAnswer = false;
        runTask(state.deactivateRider(riderRow("rider-7", "Kamran")));
        // The prompt is recorded as its title and the rider's name joined by a colon; answering no
        // leaves the backend untouched.
        QCOMPARE(world.asked, QStringList({"Deactivate rider?:Kamran"}));
        runTask(state.deactivateRider(riderRow("", "Nobody")));
        // Still one prompt: a row without id is refused before any confirmation is asked.
        QCOMPARE(world.asked.size(), 1);
        QVERIFY(world.deskRequests().isEmpty());

        // Deactivate: DELETE, the toast, then the riders again (after a failure too).
        world.deactivateAnswer = true;
        runTask(state.deactivateRider(riderRow("rider-7", "Kamran")));
        // Two requests in this order: the DELETE of the rider, then the reload of the rider list.
        QCOMPARE(world.deskRequests().size(), 2);
        QCOMPARE(world.deskRequests().at(0).method, QByteArray("DELETE"));
        QCOMPARE(world.deskRequests().at(0).path, QByteArray("/api/v1/admin/riders/rider-7"));
        QCOMPARE(world.deskRequests().at(1).path, QByteArray("/api/v1/admin/riders"));
        QCOMPARE(world.messageTexts(), QStringList({"Rider deactivated."}));

        world.backend.clearRequests();
        // The 409 answer's message becomes the toast text, and the rider list is still reloaded
        // exactly once afterwards.
        world.backend.on("DELETE", "/api/v1/admin/riders/*", FakeResponse::json(409, {{"message", "Rider has orders"}}));
        runTask(state.deactivateRider(riderRow("rider-7", "Kamran")));
        QCOMPARE(world.messageTexts().last(), QStringLiteral("Rider has orders"));
        QCOMPARE(world.count("GET", "/api/v1/admin/riders"), 1);
    }

    void detailsAndRoute()
    {
        ScopedEnv tz("TZ", "Asia/Karachi");
        // Karachi is UTC+5, so 05:00 UTC is 10:00 local on 15 January; the route window spans that
        // local day, which in UTC runs from 19:00 on the 14th to 19:00 on the 15th.
        testsupport::FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(5, 0), Qt::UTC));
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        world.backend.clearRequests();

        runTask(state.showRiderDetails(riderRow("rider-7", "Kamran")));
        runTask(state.showRoute(riderRow("rider-7", "Kamran")));
        // Each sheet is recorded as a pair of title and entry list.
        QCOMPARE(world.sheets.size(), 2);
        QCOMPARE(world.sheets.at(0).first, QStringLiteral("Rider detail"));
        QCOMPARE(world.sheets.at(0).second.size(), 1);
        QCOMPARE(world.sheets.at(1).first, QStringLiteral("Route trail"));
        QCOMPARE(world.sheets.at(1).second.size(), 2);
        const FakeRequest route = world.backend.requestsTo("GET", "/api/v1/admin/deliveries/riders/rider-7/route").first();
        QCOMPARE(query(route, "from"), QStringLiteral("2026-01-14T19:00:00.000Z"));
        QCOMPARE(query(route, "to"), QStringLiteral("2026-01-15T19:00:00.000Z"));

        // Failures: a toast and no sheet; no id: nothing at all.
        world.backend.on("GET", "/api/v1/admin/riders/*", FakeResponse::json(404, {{"message", "Rider not found"}}));
        runTask(state.showRiderDetails(riderRow("rider-7", "Kamran")));
        // Still two sheets: the failing detail request adds a toast but no sheet.
        QCOMPARE(world.sheets.size(), 2);
        QCOMPARE(world.messageTexts(), QStringList({"Rider not found"}));
        world.backend.clearRequests();
        runTask(state.showRoute(riderRow("", "Kamran")));
        runTask(state.showRiderDetails(riderRow("", "Kamran")));
        // Neither action reaches the backend for a rider without id.
        QVERIFY(world.deskRequests().isEmpty());
    }

    void riderFormReloadsOnlyAfterASave()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        world.backend.clearRequests();
        // With formSaves not yet set, the form closes without a save and no reload follows.
        runTask(state.showRiderForm(std::nullopt));
        QVERIFY(world.deskRequests().isEmpty());
        world.formSaves = true;
        runTask(state.showRiderForm(riderRow("rider-7", "Kamran")));
        // Once the form reports a save, exactly one reload of the rider list goes out.
        QCOMPARE(world.deskRequests().size(), 1);
        QCOMPARE(world.deskRequests().first().path, QByteArray("/api/v1/admin/riders"));
        QCOMPARE(world.formsOpened.size(), 2);
        // The first recorded form, opened for std::nullopt, carries no rider.
        QVERIFY(!world.formsOpened.first());
    }

    void cashStatusReloadsOnlyCash()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        world.backend.clearRequests();
        runTask(state.selectCashStatus("SETTLED"));
        // Only the cash collection list is reloaded, with the chosen status as its query
        // parameter.
        QCOMPARE(world.deskRequests().size(), 1);
        QCOMPARE(query(world.deskRequests().first(), "status"), QStringLiteral("SETTLED"));
        // A failing reload keeps the old rows under the new status.
        world.backend.on("GET", "/api/v1/admin/deliveries/cash-collections", FakeResponse::json(500, {{"message", "x"}}));
        const qsizetype before = state.cash().size();
        runTask(state.selectCashStatus("COLLECTED"));
        // The status switches even though the reload fails, so the new status shows alongside the
        // previous rows.
        QCOMPARE(state.cashStatus(), QStringLiteral("COLLECTED"));
        QCOMPARE(state.cash().size(), before);
        QCOMPARE(world.messageTexts(), QStringList({"x"}));
    }
};

OVENLARK_TEST(TestRiderActions)
#include "tst_rider_actions.moc"

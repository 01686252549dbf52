/*
 * Tests DeliveryManagementState, the desk state that loads summary, queue, riders and cash through
 * the delivery service and applies queue actions. DeliveryWorld supplies the fake backend and
 * answers the dialogs through riderLabel and reason. It also records what was asked, offered,
 * toasted and shown as sheets. The tests cover start-up with the stored branch and the local day
 * window, signed-out and failing loads, branch and view changes with stale answers dropped, and
 * aborting on close. The rest cover assign, reassign and unassign with their dialogs, rider label
 * fallbacks, the one-action-per-order guard, and history sheets.
 */
#include "delivery/delivery_fixture.h"
#include "foundation/scoped_env.h"
#include "session/session_fixture.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include "models/delivery_readers.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTimer>
#include <QTest>

using namespace deliverytest;

namespace {

// An empty id leaves out orderId entirely, so the actions take their no-order-id path; orderNumber
// is set either way.
Json queueRow(const char* id, const char* number)
{
    Json row = {{"orderNumber", number}, {"status", "READY"}, {"customerName", "C"}, {"total", 1650}};
    if (*id)
        row["orderId"] = id;
    return row;
}

// A queue route answering per branch: `slow` answers once `gate` is released.
void queuePerBranch(testsupport::FakeBackend& backend, const QString& slow, const FakeGate& gate)
{
    // The order id is "o-" plus the first four characters of the branch, so "b1" gives "o-b1". Two
    // branches can be told apart only if their first four characters differ.
    backend.on("GET", "/api/v1/admin/deliveries/queue", [slow, gate](const FakeRequest& r) {
        const QString branch = query(r, "branchId");
        const Json rows = Json::array({queueRow(("o-" + branch.left(4)).toUtf8().constData(), "1")});
        FakeResponse answer = FakeResponse::json(200, {{"content", rows}});
        // Only the slow branch waits for the gate; every other branch is answered at once.
        if (branch == slow)
            return std::move(answer).held(gate);
        return answer;
    });
}

// Reads ids through orderIdOf, the same accessor the state uses, so a row without an id adds
// whatever that accessor returns.
QStringList orderIds(const QList<Json>& rows)
{
    QStringList ids;
    for (const Json& r : rows)
        ids << DeliveryManagementState::orderIdOf(r);
    return ids;
}

} // namespace

class TestDeliveryState : public QObject {
    Q_OBJECT

private slots:
    void startUpReadsTheStoredBranchAndTodaysWindow()
    {
        // Karachi is UTC+5, so 05:00 UTC is 10:00 local. The local day then runs from
        // 2026-01-14T19:00Z to 2026-01-15T19:00Z, as the summary query shows below.
        ScopedEnv tz("TZ", "Asia/Karachi");
        testsupport::FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(5, 0), Qt::UTC)); // 10:00 local
        DeliveryWorld world(true, seed::secondBranchId);
        DeliveryManagementState& state = world.open();
        QCOMPARE(state.selectedBranchId(), std::optional<QString>(seed::secondBranchId));
        // A start-up load sends seven desk requests, one for each load.
        QCOMPARE(world.deskRequests().size(), 7);
        const auto summary = world.backend.requestsTo("GET", "/api/v1/admin/deliveries/summary");
        QCOMPARE(summary.size(), 1);
        QCOMPARE(query(summary.first(), "from"), QStringLiteral("2026-01-14T19:00:00.000Z"));
        QCOMPARE(query(summary.first(), "to"), QStringLiteral("2026-01-15T19:00:00.000Z"));
        QCOMPARE(query(summary.first(), "branchId"), seed::secondBranchId);
        QCOMPARE(query(world.backend.requestsTo("GET", "/api/v1/admin/deliveries/cash-collections").first(), "status"),
            QStringLiteral("PENDING"));
        // Cash collections are always asked for with status PENDING and without a branch.
        QVERIFY(!seed::queryValue(world.backend.requestsTo("GET", "/api/v1/admin/deliveries/cash-collections").first(),
            "branchId"));
        QCOMPARE(delivery::any(state.summary(), {"activeDeliveries", "active", "activeCount"}), QStringLiteral("3"));
        QCOMPARE(state.queue().size(), 2);
        QCOMPARE(state.riders().size(), 2);
        QVERIFY(world.messages.isEmpty());
    }

    void signedOutShowsEmptyListsAndOneToast()
    {
        // Signed out, all seven loads fail before sending, yet the user sees a single toast.
        DeliveryWorld world(false);
        DeliveryManagementState& state = world.open();
        QVERIFY(world.deskRequests().isEmpty());
        QVERIFY(state.queue().isEmpty() && state.riders().isEmpty() && state.cash().isEmpty());
        // An empty summary still reads as "0" and not as blank.
        QCOMPARE(delivery::any(state.summary(), {"activeDeliveries"}), QStringLiteral("0"));
        QCOMPARE(world.messageTexts(), QStringList({"Not signed in."}));
        QCOMPARE(world.messages.first().type, AppToastType::error);
    }

    void theFirstFailureToArriveShows()
    {
        DeliveryWorld world;
        // The summary is held, so the queue's 500 is the first failure to arrive, although the
        // summary is started first.
        FakeGate late; // the summary's failure arrives after the queue's
        world.backend.on("GET", "/api/v1/admin/deliveries/summary",
            FakeResponse::json(404, {{"message", "late"}}).held(late));
        world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::json(500, {{"message", "Queue down"}}));
        DeliveryManagementState& state = world.open(false);
        // Every other call has ended and been handed back: only the summary is open.
        QVERIFY(spinUntil([&] {
            // The wait ends once the summary is held and it is the only request still open on the
            // client, so every other answer has been handled.
            return late.holding() == 1 && HttpClient::api().openRequests(QUrl(world.backend.baseUrl())) == 1;
        }));
        // Flushing lets the queue failure reach the state before the summary is released.
        testsupport::flushEvents();
        late.release();
        QVERIFY(world.waitLoaded());
        QCOMPARE(world.messageTexts(), QStringList({"Queue down"}));
        QVERIFY(state.queue().isEmpty());
        QCOMPARE(state.riders().size(), 2); // the others still show
    }

    void aChipStoresTheChoiceAndReloads()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        const Branch second(seed::secondBranchId, "Harbour", "", 0, 0, "", "", true, 0, 0, Json::object(), std::nullopt);
        // Choosing the chip that is already selected reloads all seven loads again.
        for (const Branch& chip : {second, second}) { // the selected chip reloads as well
            world.backend.clearRequests();
            runTask(state.selectBranch(chip));
            QCOMPARE(world.deskRequests().size(), 7);
            QCOMPARE(query(world.backend.requestsTo("GET", "/api/v1/admin/deliveries/queue").first(), "branchId"),
                seed::secondBranchId);
        }
        // The preference is written later, so the test spins until both branch keys hold the
        // second branch.
        QVERIFY(spinUntil([] {
            const Json prefs = sessiontest::preferenceObject();
            return json::textOf(json::find(prefs, "ovenlark." + BranchService::selectedBranchKey)) == seed::secondBranchId
                && json::textOf(json::find(prefs, "ovenlark." + BranchService::selectedApiBranchKey))
                == seed::secondBranchId;
        }));
    }

    void anOlderLoadEndingLaterIsDropped()
    {
        DeliveryWorld world;
        FakeGate firstBranch; // its answer comes after the second branch's
        // The first branch's queue answer is held, so the second branch's load finishes first.
        queuePerBranch(world.backend, seed::branchId, firstBranch);
        DeliveryManagementState& state = world.open(false);
        // The switch is made only once the first queue request has been sent, so a stale answer is
        // really in flight.
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/admin/deliveries/queue") == 1; }));
        const Branch second(seed::secondBranchId, "Harbour", "", 0, 0, "", "", true, 0, 0, Json::object(), std::nullopt);
        runTask(state.selectBranch(second));
        QCOMPARE(orderIds(state.queue()), QStringList({"o-" + seed::secondBranchId.left(4)}));
        firstBranch.release();
        // The first branch's answer comes afterwards and changes nothing.
        QVERIFY(spinUntil([&] { return world.deskRequests().size() >= 14; }));
        QVERIFY(spinUntil([&] { return world.backend.exchangesEnded("GET", "/api/v1/admin/deliveries/queue"); }));
        testsupport::flushEvents();
        QCOMPARE(orderIds(state.queue()), QStringList({"o-" + seed::secondBranchId.left(4)}));
        // The dropped load must not leave the state marked as loading.
        QVERIFY(!state.isLoading());

        // A reload started after a view change wins over an older one.
        FakeGate older;
        // The slow ACTIVE reload is held behind older; the DELAYED reload below gets an empty
        // queue and finishes first.
        queuePerBranch(world.backend, seed::secondBranchId, older);
        SharedTask<void> slow(state.selectQueueView("ACTIVE"));
        world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::json(200, {{"content", Json::array()}}));
        runTask(state.selectQueueView("DELAYED"));
        // Releasing the older answer after DELAYED has applied must leave DELAYED's empty queue in
        // place.
        older.release();
        QVERIFY(spinUntil([&] { return slow.isDone(); }));
        QVERIFY(state.queue().isEmpty());
        QCOMPARE(state.queueView(), QStringLiteral("DELAYED"));
    }

    void closingAbortsTheCallsStillRunning()
    {
        DeliveryWorld world;
        world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::hang());
        // The state is made directly rather than through open(), so the test holds the start task.
        world.state = std::make_unique<DeliveryManagementState>();
        SharedTask<void> start(world.state->start());
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/admin/deliveries/queue") == 1; }));
        world.state->close();
        QVERIFY(spinUntil([&] { return start.isDone(); }));
        QVERIFY(world.state->isLoading()); // nothing was applied after the close
    }

    // Every queue action as staff run it, with the dialogs answered.
    void queueActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withRiders");
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("riderLabel"); // "" dismisses the rider dialog
        QTest::addColumn<QString>("reason");     // "-" dismisses the reason prompt
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("sent");       // "METHOD path body", "" when nothing
        QTest::addColumn<QStringList>("messages");
        // queueReloads counts GET queue requests made after the action; every other request counts
        // as a write.
        QTest::addColumn<int>("queueReloads");

        const Json row = queueRow("ord-0998", "998");
        const Json noId = queueRow("", "555");
        const QString rider = QStringLiteral("Kamran Iqbal");
        // The label is matched to rider-7 among the fixture riders, as the body shows; a success
        // sends one POST, one toast and one reload.
        QTest::newRow("assign") << "assign" << true << row << rider << "-" << QStringList{"Select rider"}
                                << R"(POST /api/v1/admin/deliveries/assign {"riderId":"rider-7","orderIds":["ord-0998"]})"
                                << QStringList{"Order assigned."} << 1;
        QTest::newRow("assign, rider dialog dismissed") << "assign" << true << row << "" << "-"
                                                        << QStringList{"Select rider"} << "" << QStringList{} << 0;
        // With no riders, no dialog is shown and nothing is reloaded; the toast alone reports it.
        QTest::newRow("assign, no riders") << "assign" << false << row << rider << "-" << QStringList{} << ""
                                           << QStringList{"No active riders available."} << 0;
        // Assign without an order id asks for a rider and then stops without a request, toast or
        // reload.
        QTest::newRow("assign, no order id") << "assign" << true << noId << rider << "-" << QStringList{"Select rider"}
                                             << "" << QStringList{} << 0;
        QTest::newRow("reassign") << "reassign" << true << row << "Faisal Noor" << "late pickup"
                                  << QStringList{"Select rider", "Reassign order"}
                                  << R"(PUT /api/v1/admin/deliveries/orders/ord-0998/reassign {"riderId":"rider-8","reason":"late pickup"})"
                                  << QStringList{"Order reassigned."} << 1;
        // The reason "x" is never asked for, because dismissing the rider dialog ends the action.
        QTest::newRow("reassign, rider dialog dismissed asks no reason")
            << "reassign" << true << row << "" << "x" << QStringList{"Select rider"} << "" << QStringList{} << 0;
        QTest::newRow("reassign, reason dismissed") << "reassign" << true << row << rider << "-"
                                                    << QStringList{"Select rider", "Reassign order"} << ""
                                                    << QStringList{} << 0;
        QTest::newRow("reassign, no riders") << "reassign" << false << row << rider << "x" << QStringList{} << ""
                                             << QStringList{"No active riders available."} << 0;
        // Unlike assign, reassign without an id asks both dialogs, toasts the invalid-id error and
        // still reloads once.
        QTest::newRow("reassign, no order id sends nothing")
            << "reassign" << true << noId << rider << "x" << QStringList{"Select rider", "Reassign order"} << ""
            << QStringList{R"(Invalid id: "" cannot be used in a request path.)"} << 1;
        // Unassign asks no rider; an empty reason is sent as "" rather than treated as dismissed.
        QTest::newRow("unassign, empty reason") << "unassign" << true << row << "" << ""
                                                << QStringList{"Unassign order"}
                                                << R"(PUT /api/v1/admin/deliveries/orders/ord-0998/unassign {"reason":""})"
                                                << QStringList{"Order unassigned."} << 1;
        QTest::newRow("unassign, dismissed") << "unassign" << true << row << "" << "-" << QStringList{"Unassign order"}
                                             << "" << QStringList{} << 0;
        QTest::newRow("unassign, no order id sends nothing")
            << "unassign" << true << noId << "" << "gone" << QStringList{"Unassign order"} << ""
            << QStringList{R"(Invalid id: "" cannot be used in a request path.)"} << 1;
    }
    void queueActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, withRiders);
        QFETCH(Json, row);
        QFETCH(QString, riderLabel);
        QFETCH(QString, reason);
        QFETCH(QStringList, asked);
        QFETCH(QString, sent);
        QFETCH(QStringList, messages);
        QFETCH(int, queueReloads);

        DeliveryWorld world;
        // The riders route is replaced before open(), so the state starts with no riders.
        if (!withRiders)
            world.backend.on("GET", "/api/v1/admin/riders", FakeResponse::json(200, {{"content", Json::array()}}));
        DeliveryManagementState& state = world.open();
        // Cleared after open(), so only the action's own requests are counted.
        world.backend.clearRequests();
        // "" for the rider and "-" for the reason stand for a dismissed dialog (nullopt).
        world.riderLabel = riderLabel.isEmpty() ? std::nullopt : std::optional<QString>(riderLabel);
        world.reason = reason == "-" ? std::nullopt : std::optional<QString>(reason);

        if (action == "assign")
            runTask(state.assignOrder(row));
        else if (action == "reassign")
            runTask(state.reassignOrder(row));
        else
            runTask(state.unassignOrder(row));

        QCOMPARE(world.asked, asked);
        QStringList writes;
        int reloads = 0;
        for (const FakeRequest& r : world.deskRequests()) {
            if (r.method == "GET" && r.path == "/api/v1/admin/deliveries/queue")
                ++reloads;
            else
                writes << QString::fromUtf8(r.method + " " + r.path + " " + r.body);
        }
        QCOMPARE(writes, sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(reloads, queueReloads);
        QCOMPARE(world.messageTexts(), messages);
        // The busy mark is cleared after every outcome, including dismissals and errors.
        QVERIFY(!state.actions().anyBusy());
    }

    void aFailingActionReportsAndStillReloads()
    {
        DeliveryWorld world;
        // A 409 on assign: its message becomes an error toast, and the queue still reloads.
        world.backend.on("POST", "/api/v1/admin/deliveries/assign",
            FakeResponse::json(409, {{"message", "Order already completed"}}));
        DeliveryManagementState& state = world.open();
        world.backend.clearRequests();
        world.riderLabel = QStringLiteral("Kamran Iqbal");
        runTask(state.assignOrder(queueRow("ord-0998", "998")));
        QCOMPARE(world.messageTexts(), QStringList({"Order already completed"}));
        QCOMPARE(world.messages.first().type, AppToastType::error);
        QCOMPARE(world.count("GET", "/api/v1/admin/deliveries/queue"), 1);
        // Two requests: the failed POST and the one queue reload.
        QCOMPARE(world.deskRequests().size(), 2);
    }

    void riderChoicesFallBackToPhoneAndId()
    {
        DeliveryWorld world;
        // The riders have only id and phone, only riderId, and only a name. Labels fall back to
        // phone, then to the id.
        world.backend.on("GET", "/api/v1/admin/riders",
            FakeResponse::json(200, {{"content", Json::array({Json{{"id", "r1"}, {"phone", "+92300"}}, Json{{"riderId", "r2"}},
                                                        Json{{"name", "No Id"}}})}}));
        DeliveryManagementState& state = world.open();
        world.riderLabel = QStringLiteral("No Id");
        world.reason = QStringLiteral("x");
        world.backend.clearRequests();
        // Choosing "No Id", the rider with no id, sends riderId "" rather than stopping.
        runTask(state.reassignOrder(queueRow("ord-1", "1")));
        QCOMPARE(world.offered.size(), 3);
        QCOMPARE(world.offered.at(0).label, QStringLiteral("+92300"));
        QCOMPARE(world.offered.at(1).label, QStringLiteral("r2"));
        QCOMPARE(world.backend.requestsTo("PUT", "/api/v1/admin/deliveries/orders/ord-1/reassign").first().body,
            QByteArray(R"({"riderId":"","reason":"x"})"));
    }

    void oneActionPerOrderAtATime()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        // The first action waits in its dialog; a second on the same order does nothing.
        bool answer = false;
        // The reason prompt polls every 5 ms until answer is set, which keeps the first action
        // waiting inside its dialog.
        state.reasonPrompt = [&](QString) -> QCoro::Task<std::optional<QString>> {
            while (!answer)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return QStringLiteral("r");
        };
        SharedTask<void> first(state.unassignOrder(queueRow("ord-1", "1")));
        // The key is built from the row, so the same order gives the same key while the first
        // action runs.
        QVERIFY(state.actions().isBusy(DeliveryManagementState::orderActionKey(queueRow("ord-1", "1"))));
        world.backend.clearRequests();
        // The second unassign on the busy order returns without sending anything.
        runTask(state.unassignOrder(queueRow("ord-1", "1")));
        QVERIFY(world.deskRequests().isEmpty());
        answer = true;
        QVERIFY(spinUntil([&] { return first.isDone(); }));
        // Only the first action's request is sent, once it is released.
        QCOMPARE(world.count("PUT", "/api/v1/admin/deliveries/orders/ord-1/unassign"), 1);
    }

    void queueViewsAndHistory()
    {
        DeliveryWorld world;
        DeliveryManagementState& state = world.open();
        // The same view again reloads; a failing reload keeps the rows shown.
        world.backend.clearRequests();
        // The same view selected again sends one request, the queue reload.
        runTask(state.selectQueueView("UNASSIGNED"));
        QCOMPARE(world.deskRequests().size(), 1);
        // A failing reload still switches the view and keeps the two rows already shown.
        world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::json(500, {{"message", "down"}}));
        runTask(state.selectQueueView("ACTIVE"));
        QCOMPARE(state.queueView(), QStringLiteral("ACTIVE"));
        QCOMPARE(state.queue().size(), 2);
        QCOMPARE(query(world.deskRequests().last(), "view"), QStringLiteral("ACTIVE"));
        QCOMPARE(world.messageTexts(), QStringList({"down"}));

        // History: the sheet with the rows; none on a failure; nothing without an order id.
        runTask(state.showHistory(queueRow("ord-0998", "998")));
        QCOMPARE(world.sheets.size(), 1);
        QCOMPARE(world.sheets.first().first, QStringLiteral("Assignment history"));
        QCOMPARE(world.sheets.first().second.size(), 1);
        // The wildcard matches any order id in the history path.
        world.backend.on("GET", "/api/v1/admin/deliveries/orders/*/history", FakeResponse::json(404, {{"message", "No order"}}));
        runTask(state.showHistory(queueRow("ord-0998", "998")));
        QCOMPARE(world.sheets.size(), 1);
        QCOMPARE(world.messageTexts().last(), QStringLiteral("No order"));
        world.backend.clearRequests();
        // A row without an order id sends no history request.
        runTask(state.showHistory(queueRow("", "1")));
        QVERIFY(world.deskRequests().isEmpty());
    }
};

OVENLARK_TEST(TestDeliveryState)
#include "tst_delivery_state.moc"

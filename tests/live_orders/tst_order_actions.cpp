#include "live_orders/live_orders_fixture.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace livetest;


namespace {

// The stage lists that show order `id` (cached lists), with its status there.
QMap<QString, QString> whereShown(const LiveOrdersState& s, const QString& id)
{
    QMap<QString, QString> out;
    for (auto it = s.rowsByStreamKey().begin(); it != s.rowsByStreamKey().end(); ++it) {
        for (const Json& row : it.value()) {
            if (order_record::orderId(row) == id)
                out.insert(it.key().section('|', 1, 1), json::textAt(row, {"status"}));
        }
    }
    return out;
}

AdminOrderBucket stageOf(const QString& status)
{
    return *order_record::bucketForStatus(status);
}

} // namespace

class TestOrderActions : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // Card actions move the card at once; the backend's answer, or the order
    // re-read after a refusal, decides where it ends.
    void statusActions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reread"); // "" = the re-read fails
        QTest::addColumn<QString>("shownAs");
        QTest::addColumn<QString>("message"); // "" = the failure goes the sensitive way
        QTest::newRow("accept stays among new orders")
            << "PLACED" << "ACCEPT" << false << "" << "ACCEPTED" << "Accept";
        QTest::newRow("start cooking moves to preparing")
            << "ACCEPTED" << "START_COOKING" << false << "" << "PREPARING" << "Start Cooking";
        QTest::newRow("refused, backend reports the target")
            << "PREPARING" << "MARK_READY" << true << "READY" << "READY" << "Order is now READY.";
        QTest::newRow("refused, backend reports another status")
            << "PREPARING" << "MARK_READY" << true << "CANCELLED" << "CANCELLED"
            << "Order changed to CANCELLED. Please try again.";
        QTest::newRow("refused, re-read fails") << "PREPARING" << "MARK_READY" << true << "" << "PREPARING" << "";
    }
    void statusActions()
    {
        QFETCH(QString, status);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        QFETCH(QString, reread);
        QFETCH(QString, shownAs);
        QFETCH(QString, message);
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("o1", seed::branchId, status));
        w.addOrders("other", "PREPARING", 1);
        LiveOrdersState& s = w.open();
        s.selectStage(stageOf(status));
        QVERIFY(w.waitReady());
        QVERIFY(spinUntil([&] { return s.bucketCounts().size() == 6 && !s.countsFlight().isRunning(); }));
        const QMap<AdminOrderBucket, int> countsBefore = s.bucketCounts();
        if (refused) {
            w.backend.on("PUT", "/api/v1/admin/orders/*/status",
                FakeResponse::json(409, {{"message", "Not allowed now"}}).after(200));
            if (reread.isEmpty())
                w.backend.on("GET", "/api/v1/admin/orders/*", FakeResponse::json(500, {{"message", "boom"}}));
            else
                w.backend.on("GET", "/api/v1/admin/orders/*", FakeResponse::json(200, {{"id", "o1"}, {"status", reread.toStdString()}}));
        } else {
            w.listDelayMs = 0;
        }
        Reports reports(s);

        const Json source = s.rowsModel()->rowAt(w.shownIds().indexOf("o1"));
        spawnDetached(s.orderActions().handleStatusAction(action, status, "o1", source));
        // Moved before the backend has answered.
        const QString target = order_record::resolvedStatusAfterAction(action, status);
        const QMap<QString, QString> moved = whereShown(s, "o1");
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.firstKey(), order_record::name(stageOf(target)));
        QCOMPARE(moved.first(), target);
        QCOMPARE(s.rowsByStreamKey().value(s.streamKeyForBucket(stageOf(target))).first()["id"], Json("o1"));
        if (stageOf(status) != stageOf(target)) {
            QCOMPARE(s.bucketCounts().value(stageOf(status)), countsBefore.value(stageOf(status)) - 1);
            QCOMPARE(s.bucketCounts().value(stageOf(target)), countsBefore.value(stageOf(target)) + 1);
            QVERIFY(!w.shownIds().contains("o1"));
        } else {
            QCOMPARE(s.bucketCounts(), countsBefore);
        }

        QVERIFY(spinUntil([&] { return !reports.all.isEmpty(); }));
        if (message.isEmpty()) {
            QCOMPARE(reports.failures.size(), 1);
            QCOMPARE(reports.plain.size(), 0);
        } else {
            QCOMPARE(reports.plain, QStringList{message});
        }
        const QMap<QString, QString> settled = whereShown(s, "o1");
        QCOMPARE(settled.value(order_record::name(stageOf(shownAs))), shownAs);
        QVERIFY(s.optimisticTransitions().contains("o1") || stageOf(shownAs) == s.selectedBucket());
        if (!reread.isEmpty() || !refused)
            QVERIFY(s.orderCardDetails().contains("o1"));
    }

    // Without a token nothing is sent and no order comes back: the card goes
    // back and the failure is reported; no success label is shown.
    void noOrderBackIsAFailure()
    {
        LiveWorld w(false);
        LiveOrdersState& s = w.open();
        QVERIFY(w.settle());
        Reports reports(s);
        const Json row = testsupport::OrderFixture::order("o1", seed::branchId, "ACCEPTED");
        testsupport::runTask(s.orderActions().handleStatusAction("START_COOKING", "ACCEPTED", "o1", row));
        QCOMPARE(reports.plain.size(), 0);
        QCOMPARE(reports.failures.size(), 1);
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status").size(), 0);
        // Back at its old status and stage, held there by a fresh transition.
        QVERIFY(!whereShown(s, "o1").contains("preparing"));
        QCOMPARE(s.optimisticTransitions().value("o1").status, QStringLiteral("ACCEPTED"));
        QCOMPARE(s.optimisticTransitions().value("o1").bucket, AdminOrderBucket::newOrders);
        QVERIFY(s.orderCardDetails().isEmpty());
    }

    // The filter: a pending order shows only in its target stage, with the
    // expected status; once a list tells that status, or 12 s later, the
    // transition ends.
    void pendingTransitionFilter()
    {
        testsupport::FakeClock clock;
        LiveOrdersState s; // never opened: only bookkeeping
        const Json o1{{"id", "o1"}, {"status", "ACCEPTED"}};
        const Json o2{{"id", "o2"}, {"status", "ACCEPTED"}};
        const QList<Json> rows{o1, o2};
        QVERIFY(s.applyOptimisticFilter(rows, "b|newOrders|all").isSharedWith(rows));

        s.applyOptimisticOrderTransition("START_COOKING", "ACCEPTED", " o1 ", o1);
        QCOMPARE(s.optimisticTransitions().value("o1").status, QStringLiteral("PREPARING"));
        QCOMPARE(s.applyOptimisticFilter(rows, "b|newOrders|all"), QList<Json>{o2});
        const QList<Json> others{o2}; // a list without the moved order is shown as it is
        QVERIFY(s.applyOptimisticFilter(others, "b|newOrders|all").isSharedWith(others));
        // A list of the target stage that still tells the old status shows
        // the new one, and keeps doing so on every rebuild from it.
        for (int rebuild = 0; rebuild < 2; ++rebuild) {
            const QList<Json> stale = s.applyOptimisticFilter({o1}, "b|preparing|all");
            QCOMPARE(stale.first()["status"], Json("PREPARING"));
            QCOMPARE(s.optimisticTransitions().size(), 1);
        }
        const Json cooking{{"id", "o1"}, {"status", "preparing"}};
        const QList<Json> preparing = s.applyOptimisticFilter({cooking}, "b|preparing|all");
        QCOMPARE(preparing.first()["status"], Json("PREPARING"));
        QVERIFY(s.optimisticTransitions().isEmpty()); // the list tells it

        s.applyOptimisticOrderTransition("START_COOKING", "ACCEPTED", "o1", o1);
        s.applyOptimisticOrderTransition("MARK_READY", "PREPARING", "o1", o1); // replaces the first
        QCOMPARE(s.optimisticTransitions().size(), 1);
        QCOMPARE(s.optimisticTransitions().value("o1").bucket, AdminOrderBucket::ready);
        clock.advance(12000);
        QCOMPARE(s.applyOptimisticFilter(rows, "b|newOrders|all"), QList<Json>{o2});
        clock.advance(1);
        QCOMPARE(s.applyOptimisticFilter(rows, "b|newOrders|all"), rows);
        QVERIFY(s.optimisticTransitions().isEmpty());

        s.applyOptimisticOrderTransition("ACCEPT", "PLACED", "  ", o1); // blank id: nothing
        QVERIFY(s.optimisticTransitions().isEmpty());
        QVERIFY(!s.buildOptimisticSeedRow(" ", nullptr, o1, "ACCEPTED"));
    }

    void seedRowTakesTheAnswer()
    {
        testsupport::FakeClock clock;
        LiveOrdersState s;
        const Json source{{"id", "o1"}, {"orderNumber", "17"}, {"status", "PLACED"}, {"createdAt", " "}};
        const Json response{{"orderNumber", " 18 "}, {"bill", {{"total", 990}}},
            {"deliveryAddress", {{"formattedAddress", ""}, {"line1", " 5 Mall Road "}}},
            {"items", Json::array({Json{{"title", " Naan "}}, Json{{"name", "Tea"}}, "x", Json{{"title", ""}}})}};
        const Json seed = *s.buildOptimisticSeedRow(" o1 ", &response, source, "ACCEPTED");
        QCOMPARE(seed["id"], Json("o1"));
        QCOMPARE(seed["status"], Json("ACCEPTED"));
        QCOMPARE(seed["orderNumber"], Json("18"));
        QCOMPARE(seed["total"], Json(990));
        QVERIFY(!seed.contains("customerAddressLine")); // the first present key is blank
        QCOMPARE(seed["itemNames"], Json::array({"Naan", "Tea"}));
        QCOMPARE(seed["createdAt"], Json("2026-01-15T12:00:00.000Z"));
    }

    // A double click on a card's Accept sends one action: while it runs the
    // order's buttons stay in place and show busy, and further taps on the
    // order (its Cancel too) do nothing; the answer ends the busy look.
    void doubleClickOnACardSendsOneAction()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 2);
        FakeGate accepted; // the acceptance runs while the card is pressed again
        w.orders.statusGate = accepted;
        w.show(1440);
        QVERIFY(spinUntil([&] { return w.card("n-000") != nullptr; }));
        LiveOrderCard* card = w.card("n-000");
        QCOMPARE(card->primaryButton()->text(), QStringLiteral("Accept"));

        testsupport::doubleClick(card->primaryButton());
        QVERIFY(spinUntil([&] { return w.statusBodies("n-000").size() == 1; }));
        card = w.card("n-000"); // accepted, the order stays among the new ones
        QVERIFY(card);
        QVERIFY(w.s().actions().isBusy("n-000"));
        QVERIFY(card->primaryButton()->isVisible());
        QVERIFY(card->primaryButton()->isBusy());
        QVERIFY(!card->primaryButton()->isEnabled());
        QVERIFY(card->cancelButton()->isBusy());
        QVERIFY(!w.card("n-001")->primaryButton()->isBusy()); // other orders go on
        testsupport::doubleClick(card->primaryButton());
        spawnDetached(w.s().orderActions().handleStatusAction("START_COOKING", "ACCEPTED", "n-000", card->source()));
        QVERIFY(w.s().actions().isBusy("n-000"));
        accepted.release();

        QVERIFY(spinUntil([&] { return !w.s().actions().isBusy("n-000"); }));
        QVERIFY(spinUntil([&] { return w.card("n-000") && !w.card("n-000")->primaryButton()->isBusy(); }));
        QCOMPARE(w.statusBodies("n-000").size(), 1);
        QCOMPARE(w.statusBodies("n-000").first()["action"], Json("ACCEPT"));
        QCOMPARE(w.orders.statusOf("n-000"), QStringLiteral("ACCEPTED"));
        QCOMPARE(w.card("n-000")->primaryButton()->text(), QStringLiteral("Start Cooking"));
    }

    // Review Payment without a proof in the row reads the details once and
    // caches them; only the dialog's acceptance sends "ACCEPT".
    void reviewPaymentReadsDetailsOnce()
    {
        LiveWorld w;
        Json row = testsupport::OrderFixture::order("on1", seed::branchId, "PLACED");
        row["paymentMethod"] = "Bank-Transfer";
        w.orders.add(row);
        Json details = row;
        details["paymentScreenshotUrl"] = "https://img.example/proof.png";
        w.backend.on("GET", "/api/v1/admin/orders/on1", FakeResponse::json(200, details));
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        QStringList proofs;
        bool answer = false;
        s.orderActions().reviewPrompt = [&](std::function<void()>, QString, QString payment, QString proof, qint64) -> QCoro::Task<bool> {
            proofs << payment + "|" + proof;
            co_return answer;
        };
        testsupport::runTask(s.orderActions().handleOnlinePaymentReviewAccept("PLACED", "on1", row));
        QCOMPARE(proofs, QStringList{"Online Payment|https://img.example/proof.png"});
        QCOMPARE(w.backend.requestsTo("GET", "/api/v1/admin/orders/on1").size(), 1);
        QVERIFY(s.orderCardDetails().contains("on1"));
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/admin/orders/on1/status").size(), 0);
        QVERIFY(s.optimisticTransitions().isEmpty());

        answer = true;
        testsupport::runTask(s.orderActions().handleOnlinePaymentReviewAccept("PLACED", "on1", row));
        QCOMPARE(w.backend.requestsTo("GET", "/api/v1/admin/orders/on1").size(), 1); // cached
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/admin/orders/on1/status").size(), 1);
        QCOMPARE(w.orders.statusOf("on1"), QStringLiteral("ACCEPTED"));
    }
};

OVENLARK_TEST(TestOrderActions)
#include "tst_order_actions.moc"

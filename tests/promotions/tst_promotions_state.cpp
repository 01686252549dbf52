// The promotion record, the token-then-branch rule, ordering, drops and the
// order save of the promotions page, against the fake backend.

#include "promotions/promotions_fixture.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"
#include "screens/promotions/promotion_access.h"
#include "screens/promotions/promotions_state.h"
#include "widgets/app_feedback.h"
#include "widgets/reorder_drop.h"

#include <QSignalSpy>

using namespace promotest;

namespace {

class PromotionsStateTest : public QObject {
    Q_OBJECT

private slots:
    // Per these rows, "active" counts only when it is a boolean; text "true" and the number 1 read
    // as false. With neither key present the record is active. A numeric id becomes its text form,
    // "42".
    void recordReading_data()
    {
        QTest::addColumn<Json>("map");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("displayOrder");
        QTest::addColumn<QString>("id");
        QTest::newRow("active as text") << Json{{"active", "true"}} << false << qint64(0) << "";
        QTest::newRow("active null, isActive false") << Json{{"active", nullptr}, {"isActive", false}} << false
                                                     << qint64(0) << "";
        QTest::newRow("neither key") << Json{{"id", 42}} << true << qint64(0) << "42";
        QTest::newRow("active 1") << Json{{"active", 1}} << false << qint64(0) << "";
        // A displayOrder given as whole-number text is read as a number, and 3.9 truncates to 3.
        // Text like "3.9" or "abc" falls back to 0.
        QTest::newRow("order as text") << Json{{"displayOrder", "7"}} << true << qint64(7) << "";
        QTest::newRow("order decimal") << Json{{"displayOrder", 3.9}} << true << qint64(3) << "";
        QTest::newRow("order text 3.9") << Json{{"displayOrder", "3.9"}} << true << qint64(0) << "";
        QTest::newRow("order letters") << Json{{"displayOrder", "abc"}} << true << qint64(0) << "";
    }
    void recordReading()
    {
        QFETCH(Json, map);
        QFETCH(bool, active);
        QFETCH(qint64, displayOrder);
        QFETCH(QString, id);
        const PromoAdmin p = PromoAdmin::fromApi(map);
        QCOMPARE(p.active, active);
        QCOMPARE(p.displayOrder, displayOrder);
        QCOMPARE(p.id, id);
    }

    void recordTextsAndTimes()
    {
        // Ids, subtitles and times are trimmed, and a null title becomes empty. The action type
        // keeps its case: "item" stays lower-case. The timestamp is kept as text, not parsed.
        const PromoAdmin p = PromoAdmin::fromApi(Json{{"id", " b1 "}, {"title", nullptr}, {"subtitle", " Sub "},
            {"actionType", "item"}, {"startsAt", "2026-03-05T10:00:00Z"}, {"endsAt", " 2026-04-01 "}});
        QCOMPARE(p.id, QStringLiteral("b1"));
        QCOMPARE(p.title, QString());
        QCOMPARE(p.subtitle, QStringLiteral("Sub"));
        QCOMPARE(p.actionType, QStringLiteral("item"));
        QCOMPARE(p.startsAt, QStringLiteral("2026-03-05T10:00:00Z"));
        QCOMPARE(p.endsAt, QStringLiteral("2026-04-01"));
    }

    // No token fails before the branch is looked at; no branch fails next;
    // neither sends a request, and the page ends its skeletons empty.
    void accessRule_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // Without a token the session-expired error wins whatever the branch holds. With a token,
        // an empty branch or one that is not a UUID, such as "branch-1", asks the user to select a
        // branch.
        QTest::newRow("no token, no branch") << false << QString() << AdminApiException::sessionExpiredMessage
                                             << int(AdminApiException::Kind::sessionExpired);
        QTest::newRow("no token") << false << seed::branchId << AdminApiException::sessionExpiredMessage
                                  << int(AdminApiException::Kind::sessionExpired);
        QTest::newRow("no branch") << true << QString() << PromotionAccess::selectBranchMessage
                                   << int(AdminApiException::Kind::invalidRequest);
        QTest::newRow("branch not a UUID") << true << QStringLiteral("branch-1") << PromotionAccess::selectBranchMessage
                                           << int(AdminApiException::Kind::invalidRequest);
    }
    void accessRule()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, branch);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // The fixture is built with this row's sign-in state and branch.
        PromoWorld world(signedIn, branch);
        try {
            runTask(PromotionAccess::require());
            QFAIL("no failure");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(int(e.kind()), kind);
            // No request was sent, so the error carries no status code.
            QVERIFY(!e.statusCode());
        }

        PromotionsState state;
        world.watch(state);
        // The same rule run through a page load ends loading with an empty list and one failure
        // message in generic text, with no GET sent.
        runTask(state.loadPromos());
        QVERIFY(!state.isLoading());
        QVERIFY(state.promos().isEmpty());
        QCOMPARE(world.texts(), QStringList{AppFeedback::genericErrorText});
        QVERIFY(world.messages.list.first().isFailure());
        QCOMPARE(world.count("GET", kManagePath), 0);
    }

    void ordering_data()
    {
        QTest::addColumn<Json>("orders");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("2, 2 keep the backend's order") << Json::array({2, 2}) << QStringList{"a", "b"};
        QTest::newRow("0, 0 keep the backend's order") << Json::array({0, 0}) << QStringList{"a", "b"};
        // Sorted ascending by display order: orders 3, 1, 0 on ids a, b, c give c, b, a.
        QTest::newRow("3, 1, 0 sorted") << Json::array({3, 1, 0}) << QStringList{"c", "b", "a"};
        // Ties are broken by id: b and a, both at order 1, come out as a then b, ahead of c at 2.
        QTest::newRow("1, 1, 2: the 1s by id") << Json::array({1, 1, 2}) << QStringList{"a", "b", "c"};
        QTest::newRow("one banner") << Json::array({5}) << QStringList{"a"};
    }
    void ordering()
    {
        QFETCH(Json, orders);
        QFETCH(QStringList, expected);
        QList<Json> rows;
        // Ids are listed in reverse of their sort order where it matters (the
        // 1, 1, 2 case lists "b" first).
        const QStringList ids = orders.size() == 3 && orders[0] == 1 ? QStringList{"b", "a", "c"}
                                                                     : QStringList{"a", "b", "c"};
        for (int i = 0; i < int(orders.size()); ++i)
            rows << banner(ids.at(i), orders[i]);
        QCOMPARE(idsOf(PromotionsState::orderedPromos(rows)), expected);
    }

    // newIndex is an insertion point between 0 and the row count, counted before the moved row is
    // removed; target is where the row ends up. For example, 0 to 3 removes a and appends it at
    // index 2. 1 to 2 puts row 1 back at 1, so nothing moves. 0 to 9 is clamped to 2. An old index
    // of 3 is outside three rows.
    void dropTargets_data()
    {
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<int>("target"); // -1: nothing moves
        QTest::newRow("first below the last") << 0 << 3 << 2;
        QTest::newRow("last to the top") << 2 << 0 << 0;
        QTest::newRow("in place") << 1 << 1 << -1;
        QTest::newRow("just below itself") << 1 << 2 << -1;
        QTest::newRow("far below, clamped") << 0 << 9 << 2;
        QTest::newRow("old index outside") << 3 << 0 << -1;
    }
    void dropTargets()
    {
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(int, target);
        // No move is reported as nullopt and mapped here to -1.
        QCOMPARE(reorder::dropTarget(3, oldIndex, newIndex).value_or(-1), target);
    }

    // The first dropped below the last lands last and the whole shown order
    // is sent; the answer's values replace the shown ones.
    void dropSendsTheShownOrder()
    {
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1), banner("b", 2), banner("c", 3)}));
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        QCOMPARE(idsOf(state.promos()), (QStringList{"a", "b", "c"}));

        // The list is reordered at once, before the save answers, and the save is already running
        // when drop returns.
        QVERIFY(state.drop(0, 3));
        QCOMPARE(idsOf(state.promos()), (QStringList{"b", "c", "a"}));
        QVERIFY(state.isSavingOrder());
        QVERIFY(spinUntil([&] { return !state.isSavingOrder(); }));
        const QList<FakeRequest> sent = world.requestsMatching("PATCH", "/api/v1/menu/branches/");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, "/api/v1/menu/branches/" + seed::branchId.toUtf8() + "/banners/display-order/bulk");
        QCOMPARE(sent.first().json()->dump(), std::string(R"({"bannerIds":["b","c","a"]})"));
        QCOMPARE(world.texts(), QStringList{PromotionsState::orderUpdatedMessage});
        // A successful save clears the unsaved-order flag.
        QVERIFY(!state.isOrderDirty());
    }

    // A drop in place, or while a save is held, sends nothing and the list
    // stays as it was.
    void dropsThatSendNothing()
    {
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1), banner("b", 2), banner("c", 3)}));
        FakeGate orderSaved;
        // The gate holds the 204 until release, so the save stays pending while the later drops
        // are tried.
        world.backend.on("PATCH", kBulkPattern, FakeResponse::status(204).held(orderSaved));
        PromotionsState state;
        runTask(state.loadPromos());

        QVERIFY(!state.drop(1, 1));
        // Just below itself is the same position, so no save starts either.
        QVERIFY(!state.drop(1, 2));
        QCOMPARE(world.bulkCount(), 0);

        QVERIFY(state.drop(2, 0)); // c, a, b; the save is held
        QVERIFY(spinUntil([&] { return world.bulkCount() == 1; }));
        // While a save is pending, a drop is refused and leaves the list as it was.
        QVERIFY(!state.drop(0, 3));
        QCOMPARE(idsOf(state.promos()), (QStringList{"c", "a", "b"}));
        orderSaved.release();
        QVERIFY(spinUntil([&] { return !state.isSavingOrder(); }));
        QCOMPARE(world.bulkCount(), 1);
        QCOMPARE(idsOf(state.promos()), (QStringList{"c", "a", "b"}));
    }

    void orderSaveAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("titles");
        // A 204 or an empty 200 keeps the shown order and the titles that banner() gives by
        // default. A body with banners replaces each shown banner's values by id and appends
        // unlisted x after them.
        QTest::newRow("204") << 204 << QByteArray() << QStringList{"b", "a"} << QStringList{"Title b", "Title a"};
        QTest::newRow("empty 200") << 200 << QByteArray() << QStringList{"b", "a"} << QStringList{"Title b", "Title a"};
        QTest::newRow("values and an unlisted banner")
            << 200
            << QByteArray(R"({"banners":[{"id":"x","title":"New"},{"id":"a","title":"A2"},{"id":"b","title":"B2"}]})")
            << QStringList{"b", "a", "x"} << QStringList{"B2", "A2", "New"};
    }
    void orderSaveAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, titles);
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1), banner("b", 2)}));
        world.backend.on("PATCH", kBulkPattern, FakeResponse::text(status, body, "application/json"));
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        // Moves b above a, so the shown order becomes b, a.
        QVERIFY(state.drop(1, 0));
        QVERIFY(spinUntil([&] { return !state.isSavingOrder(); }));
        QCOMPARE(idsOf(state.promos()), ids);
        QStringList shownTitles;
        for (const PromoAdmin& p : state.promos())
            shownTitles << p.title;
        QCOMPARE(shownTitles, titles);
        QCOMPARE(world.texts(), QStringList{PromotionsState::orderUpdatedMessage});
    }

    // A refused order save says the generic text and brings back the
    // backend's order.
    void failedOrderSaveReloads()
    {
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1), banner("b", 2)}));
        // The backend's message is not shown; the user sees the generic error text instead.
        world.backend.on("PATCH", kBulkPattern, FakeResponse::json(500, {{"message", "db down at node 7"}}));
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        QCOMPARE(world.count("GET", kManagePath), 1);
        QVERIFY(state.drop(1, 0));
        // The failure triggers a second GET, which restores the backend's order a, b.
        QVERIFY(spinUntil([&] { return world.count("GET", kManagePath) == 2 && !state.isLoading(); }));
        QCOMPARE(idsOf(state.promos()), (QStringList{"a", "b"}));
        QCOMPARE(world.texts(), QStringList{AppFeedback::genericErrorText});
        QVERIFY(!state.isOrderDirty());
        QVERIFY(!state.isSavingOrder());
    }

    // A failed load keeps what is shown; a bad gateway carries its error so
    // that the view opens the shared dialog.
    void failedLoadKeepsTheList()
    {
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1)}));
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        // The second load answers 502. The list from the first load stays, and one message carries
        // an error that AppFeedback reads as service-unavailable.
        world.backend.on("GET", kManagePath, FakeResponse::json(502, {{"message", "gateway"}}));
        runTask(state.loadPromos());
        QCOMPARE(idsOf(state.promos()), QStringList{"a"});
        QVERIFY(!state.isLoading());
        QCOMPARE(world.messages.list.size(), 1);
        QVERIFY(AppFeedback::isServiceUnavailableError(world.messages.list.first().error));
    }

    // The editor closed with true reloads, then says so; closed otherwise
    // (the back control) it sends nothing.
    void editorResult()
    {
        PromoWorld world;
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        // Requests from the first load are cleared so that the count below covers only
        // editorClosed.
        world.backend.clearRequests();
        // A null result and false both send nothing and show no message; only true reloads and
        // then shows the saved text.
        runTask(state.editorClosed(QVariant()));
        runTask(state.editorClosed(QVariant(false)));
        QCOMPARE(world.backend.requests().size(), 0);
        QVERIFY(world.messages.list.isEmpty());
        runTask(state.editorClosed(QVariant(true)));
        QCOMPARE(world.count("GET", kManagePath), 1);
        QCOMPARE(world.texts(), QStringList{PromotionsState::savedMessage});
    }

    // A page closed while its load waits changes nothing and says nothing;
    // an order save already sent still reaches the backend.
    void closedPageStaysQuiet()
    {
        PromoWorld world;
        world.answerBanners(Json::array({banner("a", 1), banner("b", 2)}));
        PromotionsState state;
        world.watch(state);
        runTask(state.loadPromos());
        // The PATCH answer waits for the gate and every later list load hangs, so both requests
        // are still open when close() runs.
        FakeGate orderSaved; // answered once the page has closed
        world.backend.on("PATCH", kBulkPattern, FakeResponse::status(204).held(orderSaved));
        world.backend.on("GET", kManagePath, FakeResponse::hang());
        QVERIFY(state.drop(1, 0));
        QVERIFY(spinUntil([&] { return world.bulkCount() == 1; }));
        // The second load is left hanging; closing the page must keep its eventual end silent.
        spawnDetached(state.loadPromos());
        state.close();
        orderSaved.release();
        // The order's save runs to its end; its answer is in before anything is looked at.
        QVERIFY(spinUntil([&] { return !state.isSavingOrder(); }));
        testsupport::flushEvents();
        // Not even the order-updated text appears once the page is closed.
        QVERIFY(world.messages.list.isEmpty());
        QCOMPARE(world.bulkCount(), 1);
    }

    void actionLabels()
    {
        // The type is trimmed and matched without regard to case. Empty or unknown values such as
        // "BANNER" read as External URL.
        QCOMPARE(PromotionsState::promoActionLabel(" item "), QStringLiteral("Item"));
        QCOMPARE(PromotionsState::promoActionLabel("Category"), QStringLiteral("Category"));
        QCOMPARE(PromotionsState::promoActionLabel(""), QStringLiteral("External URL"));
        QCOMPARE(PromotionsState::promoActionLabel("BANNER"), QStringLiteral("External URL"));
    }
};

} // namespace

OVENLARK_TEST(PromotionsStateTest)
#include "tst_promotions_state.moc"

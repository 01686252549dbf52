// The feedback page's state: reading reviews, the overall rating and the star
// filter, the branch it loads for, failures, and following the branch choice.

#include "feedback/feedback_fixture.h"
#include "support/test_registry.h"

#include "screens/feedback/feedback_state.h"
#include "services/user_feedback.h"

#include <QLocale>
#include <QSignalSpy>

using namespace feedbacktest;

namespace {

// Collects the orderId of each review the current filter lets through, in the order visibleReviews
// gives them, so a test can compare the filtered list as a plain string list.
QStringList visibleIds(const FeedbackState& state)
{
    QStringList ids;
    for (const CustomerReview& r : state.visibleReviews())
        ids << r.orderId;
    return ids;
}

// Each test builds its own FeedbackWorld fixture before its FeedbackState. The fake backend
// answers are set on world.backend, and the requests the state made are read back from the world.
class FeedbackStateTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. A fixed English locale makes the pill
    // text ("4.5") and the date line ("07:45 PM") match the literal strings below on any machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // One review at a time: its overall, its pill text and the chips that list it.
    void overallAndFilter_data()
    {
        QTest::addColumn<Json>("food");
        QTest::addColumn<Json>("rider");
        QTest::addColumn<double>("overall");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("stars"); // the one chip besides All that lists it; 0: only All
        // Trace: (4 + 5) / 2 = 4.5 and the row lists it under chip 5, so a half star rounds up to
        // the next chip.
        QTest::newRow("4 and 5") << Json(4) << Json(5) << 4.5 << "4.5" << 5;
        // A missing rider rating counts as 0: (5 + 0) / 2 = 2.5, which rounds up to chip 3.
        QTest::newRow("5 without rider") << Json(5) << Json() << 2.5 << "2.5" << 3;
        // With no ratings the overall is 0.0, the pill shows "--" and only All lists the review.
        QTest::newRow("both missing") << Json() << Json() << 0.0 << "--" << 0;
        QTest::newRow("both 0") << Json(0) << Json(0) << 0.0 << "--" << 0;
        // Both ratings arrive as text. The expected 2.0, rather than 4.25 or 4.0, shows that only
        // one of the two texts is read as a rating of 4.
        QTest::newRow("texts 4 and 4.5") << Json("4") << Json("4.5") << 2.0 << "2.0" << 2;
        // A number 4.9 is cut down to 4 before averaging: (4.0 + 4) / 2 = 4.0, chip 4.
        QTest::newRow("4.9 truncated") << Json(4.9) << Json(4) << 4.0 << "4.0" << 4;
        // Ratings above 5 are kept as they are, so the overall 6.0 is shown but no chip from 1 to
        // 5 matches; only All lists it.
        QTest::newRow("6 and 6 not clamped") << Json(6) << Json(6) << 6.0 << "6.0" << 0;
        // (-3 + 1) / 2 would be -1, but the overall comes out as 0.0, so it shows "--" and lands
        // only under All.
        QTest::newRow("negative sum") << Json(-3) << Json(1) << 0.0 << "--" << 0;
    }
    // Loads one review through the fake backend, then checks its overall, its pill text and which
    // of the six chips list it.
    void overallAndFilter()
    {
        QFETCH(Json, food);
        QFETCH(Json, rider);
        QFETCH(double, overall);
        QFETCH(QString, pill);
        QFETCH(int, stars);
        FeedbackWorld world;
        world.answerReviews(Json::array({review("r1", food, rider)}));
        FeedbackState state;
        runTask(state.load());
        QCOMPARE(state.reviews().size(), 1);
        QCOMPARE(state.reviews().first().overall(), overall);
        QCOMPARE(FeedbackState::ratingText(state.reviews().first()), pill);
        // Chip 0 is All and lists every review. Each of chips 1 to 5 lists this review only when
        // it equals the row's stars column.
        for (int chip = 0; chip <= 5; ++chip) {
            state.setFilter(chip);
            const bool listed = chip == 0 || chip == stars;
            QCOMPARE(state.visibleReviews().size(), listed ? 1 : 0);
        }
    }

    // The filter changes only what is shown: the same chip again changes
    // nothing, and no chip loads.
    void filterNeverLoads()
    {
        FeedbackWorld world;
        world.answerReviews(Json::array({review("a", 5, 5), review("b", 1, 1), review("c", 5, 4)}));
        FeedbackState state;
        runTask(state.load());
        QSignalSpy changed(&state, &FeedbackState::changed);
        // The filter already starts at All after a load, so choosing All again emits no changed
        // signal.
        state.setFilter(0);
        QCOMPARE(changed.size(), 0);
        state.setFilter(5);
        // Repeating the current chip is a no-op, which keeps the count at the one emission from
        // the first 5.
        state.setFilter(5);
        QCOMPARE(changed.size(), 1);
        // a gives (5 + 5) / 2 = 5 and c gives (5 + 4) / 2 = 4.5, which rounds up, so both sit
        // under chip 5 in load order.
        QCOMPARE(visibleIds(state), (QStringList{"o-a", "o-c"}));
        state.setFilter(1);
        QCOMPARE(visibleIds(state), QStringList{"o-b"});
        // Only the initial load reached the backend; every chip is answered from the reviews
        // already held.
        QCOMPARE(world.reviewRequests(), 1);
    }

    void cardTexts_data()
    {
        QTest::addColumn<Json>("map");
        QTest::addColumn<QStringList>("lines"); // order, name, phone, food, rider, date
        // Name and note text are trimmed, and the rider rating given as the text "5" still reads
        // as 5. The date line shows day, short month, year and a 12-hour time with AM/PM.
        QTest::newRow("full") << Json{{"orderNumber", 1042}, {"customerName", " Sara "}, {"customerPhone", "0300"},
            {"food", {{"rating", 4}, {"text", " Crispy "}}}, {"rider", {{"rating", "5"}, {"text", "Kind"}}},
            {"createdAt", "2026-03-05T19:45:00Z"}}
                              << QStringList{"Order #1042", "Sara", "0300", "Food (4/5): Crispy", "Rider (5/5): Kind",
                                     "05 Mar 2026, 07:45 PM"};
        // Every absent field falls back to a placeholder. A food value that is not an object gives
        // rating 0 and "No note left", and an unparsable createdAt yields no date line at all.
        QTest::newRow("missing") << Json{{"food", "not a map"}, {"createdAt", "yesterday"}}
                                 << QStringList{"Order #--", "Customer", "No phone", "Food (0/5): No note left",
                                        "Rider (0/5): No note left", ""};
    }
    void cardTexts()
    {
        QFETCH(Json, map);
        QFETCH(QStringList, lines);
        // fromApi parses the raw map directly, so these card texts are checked without any load.
        const CustomerReview r = CustomerReview::fromApi(map);
        QCOMPARE(FeedbackState::orderLine(r), lines.at(0));
        QCOMPARE(FeedbackState::customerLine(r), lines.at(1));
        QCOMPARE(FeedbackState::phoneLine(r), lines.at(2));
        QCOMPARE(FeedbackState::foodLine(r), lines.at(3));
        QCOMPARE(FeedbackState::riderLine(r), lines.at(4));
        // dateLine returns an optional; value_or maps "no date" to the empty string that the
        // missing row expects.
        QCOMPARE(FeedbackState::dateLine(r).value_or(QString()), lines.at(5));
        // The orderId is trimmed just like the display fields.
        QCOMPARE(CustomerReview::fromApi(Json{{"orderId", " o1 "}}).orderId, QStringLiteral("o1"));
    }

    // A stored UUID selection is used as it is.
    void storedSelection()
    {
        FeedbackWorld world;
        world.answerReviews(Json::array({review("r1", 5, 5)}));
        FeedbackState state;
        world.watch(state);
        runTask(state.load());
        // The reviews request path ends with the seeded selection unchanged, so a UUID selection
        // needs no lookup in any branch list.
        QCOMPARE(world.lastReviewsPath(), kReviewsPrefix + seed::branchId.toUtf8());
        QVERIFY(!state.error());
        QVERIFY(!state.isLoading());
        QCOMPARE(state.reviews().size(), 1);
    }

    // A selection that is not a UUID: the first UUID of the known list, else
    // of the backend's full list; the id found becomes both selections.
    void fallbackBranch_data()
    {
        QTest::addColumn<bool>("cachedList");
        QTest::newRow("from the known list") << true;
        QTest::newRow("from the backend's list") << false;
    }
    void fallbackBranch()
    {
        QFETCH(bool, cachedList);
        // The fixture starts signed in with the selection "branch-main", which is not a UUID, so
        // load must look for a fallback.
        FeedbackWorld world(true, QStringLiteral("branch-main"));
        if (cachedList) {
            // The known list's first id is not a UUID and is skipped, so the second branch is the
            // one expected.
            world.backend.on("GET", "/api/v1/menu/branches/me",
                FakeResponse::json(200, {{"branches", Json::array({Json{{"id", "not-a-uuid"}, {"name", "Old"}},
                                                          Json{{"id", seed::secondBranchId.toStdString()}, {"name", "Harbour"}}})}}));
            // Calling branchesStream starts fetching the known list. Spinning until it arrives
            // makes load find it already held.
            BranchService::instance().branchesStream();
            QVERIFY(spinUntil([] { return !BranchService::instance().branches().isEmpty(); }));
        }
        // In the full list "x" is skipped and the seeded branch id is the first UUID, so it is
        // chosen when no known list is held.
        world.backend.on("GET", "/api/v1/menu/branches",
            FakeResponse::json(200, {{"content", Json::array({Json{{"id", "x"}}, Json{{"id", seed::branchId.toStdString()}}})}}));
        FeedbackState state;
        runTask(state.load());
        const QString expected = cachedList ? seed::secondBranchId : seed::branchId;
        QCOMPARE(world.lastReviewsPath(), kReviewsPrefix + expected.toUtf8());
        // With a known list held, load never asks for the full list; without one, it asks exactly
        // once.
        QCOMPARE(world.backend.requestsTo("GET", "/api/v1/menu/branches").size(), cachedList ? 0 : 1);
        // Persisting both selections writes them into the preferences, where both keys must now
        // hold the id that was found.
        runTask(BranchService::instance().persistSelectedApiBranchId());
        runTask(BranchService::instance().persistSelectedBranchId());
        const Json prefs = sessiontest::preferenceObject();
        QCOMPARE(json::trimmedText(json::find(prefs, "ovenlark.admin_selected_branch_id")), expected);
        QCOMPARE(json::trimmedText(json::find(prefs, "ovenlark.admin_selected_api_branch_id")), expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("errorState");
        QTest::newRow("no token") << "signed out" << true;
        QTest::newRow("no UUID anywhere") << "no branch" << true;
        QTest::newRow("500") << "500" << true;
        QTest::newRow("502") << "502" << false;
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(bool, errorState);
        // The first argument false leaves no token. The "no branch" setup pairs an empty selection
        // with an empty full list, so no UUID can be found.
        FeedbackWorld world(setup != "signed out", setup == "no branch" ? QString() : seed::branchId);
        if (setup == "no branch")
            world.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", Json::array()}}));
        if (setup == "500")
            world.backend.on("GET", kReviewsPattern, FakeResponse::json(500, {{"message", "boom"}}));
        if (setup == "502")
            world.backend.on("GET", kReviewsPattern, FakeResponse::json(502, {{"message", "bad gateway"}}));
        FeedbackState state;
        world.watch(state);
        runTask(state.load());
        QVERIFY(!state.isLoading());
        QVERIFY(state.reviews().isEmpty());
        // Signed out, no branch and 500 all set the page's fixed errorMessage. A 502 leaves
        // error() empty, because that case goes to the shared dialog instead.
        QCOMPARE(state.error().value_or(QString()), errorState ? FeedbackState::errorMessage : QString());
        // The failure's text is never shown; a bad gateway goes to the shared dialog.
        QCOMPARE(world.messages.list.size(), 1);
        QCOMPARE(world.messages.list.first().text, QString());
        // Of the four setups, only the 502 is classed as service unavailable.
        QCOMPARE(UserFeedback::isServiceUnavailableError(world.messages.list.first().error), setup == "502");
    }

    // The backend holds 150: the first page of 50 is shown.
    void firstPageOnly()
    {
        FeedbackWorld world;
        // The fake serves min(150, size) reviews and falls back to a size of 20 when the query has
        // none, while reporting 150 in all.
        world.backend.on("GET", kReviewsPattern, [](const FakeRequest& r) {
            const int size = seed::queryValue(r, "size").value_or("20").toInt();
            Json content = Json::array();
            for (int i = 0; i < std::min(150, size); ++i)
                content.push_back(review(QString::number(i), 4, 4));
            return FakeResponse::json(200, {{"content", content}, {"totalElements", 150}});
        });
        FeedbackState state;
        runTask(state.load());
        // Getting exactly 50 shows that load asked for a page size of 50 and fetched no further
        // pages despite totalElements being 150.
        QCOMPARE(state.reviews().size(), 50);
    }

    // A failed refresh keeps what is shown; a content that is not a list is empty.
    void refreshes()
    {
        FeedbackWorld world;
        world.answerReviews(Json::array({review("a", 5, 5)}));
        FeedbackState state;
        runTask(state.load());
        // The second load fails with a 500, yet the one review from the first load stays.
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(500, {{"message", "x"}}));
        runTask(state.load());
        QCOMPARE(state.reviews().size(), 1);
        // A content that is an object, not an array, clears the reviews without setting an error.
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(200, {{"content", Json{{"a", 1}}}}));
        runTask(state.load());
        QVERIFY(state.reviews().isEmpty());
        QVERIFY(!state.error());
    }

    // A delivery with another selected branch reloads for it; the header
    // adopts a changed selection without loading.
    void followsTheBranch()
    {
        FeedbackWorld world;
        FeedbackState state;
        // start() performs the first load and follows the branch service. The spin waits for both
        // that load and the branch list.
        state.start();
        QVERIFY(spinUntil([&] { return !state.isLoading() && !BranchService::instance().branches().isEmpty(); }));
        QVERIFY(spinUntil([&] { return state.headerSubtitle() == QStringLiteral("Ovenlark Central"); }));
        const int before = world.reviewRequests();

        // Changing the selection updates the header at once but sends no reviews request.
        BranchService::instance().setSelectedBranchIdForApi(seed::secondBranchId);
        QCOMPARE(state.headerSubtitle(), QStringLiteral("Ovenlark Harbour"));
        QCOMPARE(world.reviewRequests(), before);

        BranchService::instance().setSelectedBranchIdForApi(seed::branchId);
        // Republishing the branch list is a delivery. Because the selection now differs from the
        // branch the state last adopted, it reloads once, for the seeded branch.
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        QVERIFY(spinUntil([&] { return world.reviewRequests() == before + 1 && !state.isLoading(); }));
        QCOMPARE(world.lastReviewsPath(), kReviewsPrefix + seed::branchId.toUtf8());
        QCOMPARE(state.headerSubtitle(), QStringLiteral("Ovenlark Central"));
    }

    // The header adopts a branch chosen elsewhere without loading; the next
    // delivery loads it, so its name never stays over the earlier branch's
    // reviews.
    void adoptedBranchLoadsOnTheNextDelivery()
    {
        FeedbackWorld world;
        FeedbackState state;
        state.start();
        QVERIFY(spinUntil([&] { return !state.isLoading() && !BranchService::instance().branches().isEmpty(); }));
        const int before = world.reviewRequests();
        BranchService::instance().setSelectedBranchIdForApi(seed::secondBranchId);
        QCOMPARE(state.headerSubtitle(), QStringLiteral("Ovenlark Harbour"));
        QCOMPARE(world.reviewRequests(), before);
        // The delivery loads the branch adopted above, so the header's name and the shown reviews
        // belong to the same branch.
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        QVERIFY(spinUntil([&] { return world.reviewRequests() == before + 1 && !state.isLoading(); }));
        QCOMPARE(world.lastReviewsPath(), kReviewsPrefix + seed::secondBranchId.toUtf8());
        // A further delivery with the same branch starts no load.
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        // isLoading is checked right after the emit, with no event spin, so a load started by this
        // delivery would show here.
        QVERIFY(!state.isLoading());
    }

    // Branch A's answer, held until after the switch to B, leaves B's
    // reviews and B's name.
    void overtakenLoadAppliesNothing()
    {
        FeedbackWorld world;
        // The gate holds branch A's answer until release(), letting B's load overtake it.
        testsupport::FakeGate firstAnswer; // A answers once B's list is shown
        world.backend.on("GET", kReviewsPrefix + seed::branchId.toUtf8(),
            FakeResponse::json(200, {{"content", Json::array({review("A", 5, 5)})}}).held(firstAnswer));
        world.backend.on("GET", kReviewsPrefix + seed::secondBranchId.toUtf8(),
            FakeResponse::json(200, {{"content", Json::array({review("B", 4, 4)})}}));
        FeedbackState state;
        state.start();
        // Wait until A's request is in flight before switching, so the two loads overlap.
        QVERIFY(spinUntil([&] { return world.reviewRequests() == 1; }));
        BranchService::instance().setSelectedBranchIdForApi(seed::secondBranchId);
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        // B's answer is not held, so B's load finishes while A's is still waiting.
        QVERIFY(spinUntil([&] { return world.reviewRequests() >= 2 && !state.isLoading(); }));
        firstAnswer.release();
        // A's answer arrives (its request ends) and is dropped.
        QVERIFY(spinUntil([&] { return state.requests().pendingCount() == 0; }));
        // Runs any work queued by A's answer, so a late apply would show in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(visibleIds(state), QStringList{"o-B"});
        // The state still reports B as its branch after A's answer.
        QCOMPARE(state.branchId(), seed::secondBranchId);
    }

    void headerLines()
    {
        FeedbackWorld world;
        // The branches/me answer comes back after a delay and holds an empty list.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}).after(300));
        FeedbackState state;
        state.start();
        // While that list is being fetched, the header shows "Loading...".
        QCOMPARE(state.headerSubtitle(), QStringLiteral("Loading..."));
        // Once the list arrives empty, the header settles on "No Branch".
        QVERIFY(spinUntil([&] { return state.headerSubtitle() == QStringLiteral("No Branch"); }));
    }

    // A page closed while its load waits applies nothing.
    void closedPage()
    {
        FeedbackWorld world;
        testsupport::FakeGate answer; // answered once the page has closed
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(200, {{"content", Json::array({review("a", 5, 5)})}}).held(answer));
        FeedbackState state;
        world.watch(state);
        // The load is wrapped in a SharedTask so the test can poll isDone without awaiting it.
        SharedTask<void> loading(state.load());
        QVERIFY(spinUntil([&] { return world.reviewRequests() == 1; }));
        // The page closes while its request is held, before the answer is released.
        state.close();
        answer.release();
        // The load task still completes after the release, rather than hanging.
        QVERIFY(spinUntil([&] { return loading.isDone(); })); // dropped with the page
        testsupport::flushEvents();
        QVERIFY(state.reviews().isEmpty());
        // Neither reviews nor a user message come from the answer that arrived after close.
        QVERIFY(world.messages.list.isEmpty());
    }
};

} // namespace

OVENLARK_TEST(FeedbackStateTest)
#include "tst_feedback_state.moc"

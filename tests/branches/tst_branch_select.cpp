/*
 * Tests the branch selection page and BranchSelectState, which follows the branch list that
 * BranchService loads, over a BranchWorld whose fake backend answers the branch list and each
 * branch's radius from rows a test sets. sortOrder checks the static sort, which returns a new
 * list. The state tests check the body it reports (loading, empty or list), its waiting flag and
 * that it stops following once closed. The screen tests check card order and content, the
 * current-branch mark, what the page hands back to whoever pushed it, the named route and saved
 * renders. BranchWorld::publish sets new rows and runs a service refresh, which is how a new list
 * reaches an open state mid-test.
 */
#include "branches/branches_fixture.h"
#include "support/test_registry.h"

#include "screens/branches/branch_select_screen.h"
#include "screens/branches/branch_select_state.h"
#include "app/main.h"
#include "widgets/app_back_button.h"
#include "widgets/status_pill.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using branchestest::BranchRow;
using branchestest::BranchWorld;
using testsupport::click;
using testsupport::FakeResponse;
using testsupport::spin;
using testsupport::spinUntil;

namespace {

// Three fixed ids that differ only in their last character.
const QString kIdA = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");
const QString kIdB = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02");
const QString kIdC = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c03");

// Builds a Branch whose only varying fields are id and name, for the sort tests.
Branch namedBranch(const QString& id, const QString& name)
{
    return Branch(id, name, {}, 0, 0, {}, {}, true, 0, 0, Json::object(), std::nullopt);
}

QStringList idsOf(const QList<Branch>& branches)
{
    QStringList ids;
    for (const Branch& b : branches)
        ids << b.id();
    return ids;
}

QStringList cardIds(const BranchSelectScreen* screen)
{
    QStringList ids;
    for (const BranchCard* card : screen->cards())
        ids << card->branch().id();
    return ids;
}

// Gulberg, the inactive DHA Phase 5 and Model Town; sorted by name they come out B, A, C.
QList<BranchRow> threeBranches()
{
    return {{kIdA, QStringLiteral("Gulberg"), true, 2.5},
            {kIdB, QStringLiteral("DHA Phase 5"), false, 6.5},
            {kIdC, QStringLiteral("Model Town"), true, 4}};
}

} // namespace

class TestBranchSelect : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // Names compare trimmed and lower-cased by character codes, then the ids as they are.
    void sortOrder_data()
    {
        // Each entry is "name|id"; the expected order is given as ids.
        QTest::addColumn<QStringList>("names"); // "name|id"
        QTest::addColumn<QStringList>("order");
        // " alpha " and "Alpha" both compare as "alpha", so ids a1 and b2 decide, and "beta" comes
        // last.
        QTest::newRow("case and blanks") << QStringList{"beta|c3", "Alpha|b2", " alpha |a1"}
                                         << QStringList{"a1", "b2", "c3"};
        // All three names are equal once lower-cased, so raw ids decide: "B" (0x42) < "a" (0x61) <
        // "b" (0x62).
        QTest::newRow("equal names by raw id") << QStringList{"Zed|b", "zed|B", "ZED|a"}
                                               << QStringList{"B", "a", "b"};
        // Á lower-cases to á (0xE1), which is above z (0x7A), so it sorts after "zulu".
        QTest::newRow("accented after z") << QStringList{"Ávila|1", "zulu|2", "alpha|3"}
                                          << QStringList{"3", "2", "1"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void sortOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, order);
        QList<Branch> input;
        for (const QString& entry : names)
            input << namedBranch(entry.section('|', 1), entry.section('|', 0, 0));
        const QList<Branch> before = input;
        QCOMPARE(idsOf(BranchSelectState::sort(input)), order);
        QCOMPARE(input, before); // the input is left as it was
    }

    // Waiting with nothing known: the placeholders.
    void waitingShowsPlaceholders()
    {
        BranchWorld world;
        // The list request is never answered, so the state keeps waiting.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::hang());
        BranchSelectState waiting;
        waiting.start();
        // Waits until the request has gone out, so the body is checked while a request is pending.
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("GET", "/api/v1/menu/branches/me").size() == 1; }));
        QCOMPARE(waiting.body(), BranchSelectState::Body::loading);
        QVERIFY(waiting.isWaiting());
        // Closes the state before the world and its hanging request go away.
        waiting.close();
    }

    // Delivered empty: the empty text; a list: the cards; a list published
    // while open shows at once; once closed nothing follows.
    void bodyFollowsTheStream()
    {
        // A world with no rows answers an empty list.
        BranchWorld empty;
        BranchSelectState state;
        QSignalSpy changed(&state, &BranchSelectState::changed);
        state.start();
        QCOMPARE(state.body(), BranchSelectState::Body::loading);
        QVERIFY(spinUntil([&] { return !state.isWaiting(); }));
        QCOMPARE(state.body(), BranchSelectState::Body::empty);

        empty.publish(threeBranches());
        QCOMPARE(state.body(), BranchSelectState::Body::list);
        // DHA Phase 5, Gulberg, Model Town by name.
        QCOMPARE(idsOf(state.branches()), (QStringList{kIdB, kIdA, kIdC}));
        const int changes = changed.size();
        // Publishing an identical list emits no further changed signal.
        empty.publish(threeBranches()); // the same list again changes nothing
        QCOMPARE(changed.size(), changes);
        empty.publish({threeBranches().at(2)});
        QCOMPARE(idsOf(state.branches()), QStringList{kIdC});
        // Once closed it follows nothing.
        state.close();
        empty.publish(threeBranches());
        QCOMPARE(idsOf(state.branches()), QStringList{kIdC});
    }

    // A page opened once the list is known shows it at once and counts as
    // waiting until its own subscription delivered.
    void knownListShowsBeforeDelivery()
    {
        BranchWorld world(threeBranches());
        // Loads the list into the service before the state exists.
        world.publish(threeBranches());
        BranchSelectState state(kIdA);
        state.start();
        QCOMPARE(state.body(), BranchSelectState::Body::list);
        // The known list shows, but waiting stays true until the state's own delivery arrives.
        QVERIFY(state.isWaiting());
        QVERIFY(spinUntil([&] { return !state.isWaiting(); }));
        QCOMPARE(state.branches().size(), 3);
    }

    // Only the exact id is marked; none without an id or with an unknown one.
    void currentMark_data()
    {
        QTest::addColumn<QString>("selected"); // "<none>" = no id
        QTest::addColumn<QString>("marked");   // "" = none
        QTest::newRow("no id") << "<none>" << "";
        QTest::newRow("unknown id") << "8f14e45f-ceea-467e-a1b4-7f1f5c1d6a00" << "";
        // Matching is exact: an upper-cased or space-padded id marks nothing.
        QTest::newRow("other case") << kIdA.toUpper() << "";
        QTest::newRow("padded") << (" " + kIdA) << "";
        QTest::newRow("exact") << kIdA << kIdA;
    }
    void currentMark()
    {
        QFETCH(QString, selected);
        QFETCH(QString, marked);
        BranchWorld world(threeBranches());
        testsupport::NavigatorWindow win(1440, 900);
        auto* screen = win.pushPage(new BranchSelectScreen(selected == "<none>" ? std::nullopt
                                                                                : std::optional<QString>(selected)));
        QVERIFY(spinUntil([&] { return screen->cards().size() == 3; }));
        QStringList markedIds;
        for (BranchCard* card : screen->cards()) {
            if (card->isCurrent())
                markedIds << card->branch().id();
            // The "currentMark" child exists only on the marked card.
            QCOMPARE(card->findChild<QWidget*>("currentMark") != nullptr, card->isCurrent());
        }
        QCOMPARE(markedIds, marked.isEmpty() ? QStringList{} : QStringList{marked});
    }

    // Each card shows its name, address, state and radius.
    void cardFacts()
    {
        BranchWorld world(threeBranches());
        testsupport::NavigatorWindow win(1440, 900);
        auto* screen = win.pushPage(new BranchSelectScreen());
        QVERIFY(spinUntil([&] { return screen->cards().size() == 3; }));
        QCOMPARE(cardIds(screen), (QStringList{kIdB, kIdA, kIdC}));
        // Index 1 in sorted order is Gulberg.
        BranchCard* gulberg = screen->cards().at(1);
        QCOMPARE(gulberg->findChild<QLabel*>("branchName")->text(), QStringLiteral("Gulberg"));
        QCOMPARE(gulberg->findChild<QLabel*>("branchAddress")->text(), QStringLiteral("Street of Gulberg"));
        // Its 2.5 km radius is shown in metres as 2500m.
        QCOMPARE(gulberg->findChild<QLabel*>("branchRadius")->text(), QStringLiteral("Radius: 2500m"));
        QCOMPARE(gulberg->findChild<StatusPill*>("branchStatus")->label(), QStringLiteral("Active"));
        // Index 0 is DHA Phase 5, the inactive branch.
        QCOMPARE(screen->cards().at(0)->findChild<StatusPill*>("branchStatus")->label(), QStringLiteral("Inactive"));
        QVERIFY(screen->findChild<QLabel*>() != nullptr);
        bool headerShown = false;
        for (QLabel* l : screen->findChildren<QLabel*>())
            headerShown = headerShown || l->text() == QStringLiteral("Tap a branch to select it");
        QVERIFY(headerShown);
    }

    // A click hands the pusher the branch (an inactive one too); Back hands it nothing.
    void resultGoesToThePusher_data()
    {
        // Indexes into the sorted cards: 0 is the inactive DHA Phase 5, 2 is Model Town.
        QTest::addColumn<int>("card"); // -1 = Back
        QTest::newRow("inactive branch") << 0;
        QTest::newRow("active branch") << 2;
        QTest::newRow("back") << -1;
    }
    void resultGoesToThePusher()
    {
        QFETCH(int, card);
        BranchWorld world(threeBranches());
        testsupport::NavigatorWindow win(1440, 900);
        auto* screen = new BranchSelectScreen(kIdA);
        std::optional<QVariant> result;
        auto run = [&]() -> QCoro::Task<void> {
            // The page's result is a QVariant; Back gives an invalid one.
            result = co_await AppNav::pushWithTransition(win.nav->currentPage(), screen);
        };
        spawnDetached(run());
        // The page is clicked only after the push transition finishes and it is the current page.
        QVERIFY(spinUntil([&] { return !win.nav->isTransitionRunning() && win.nav->currentPage() == screen; }));
        QVERIFY(spinUntil([&] { return screen->cards().size() == 3; }));
        const QStringList ids = cardIds(screen);
        if (card >= 0)
            click(screen->cards().at(card));
        else
            click(screen->findChild<AppBackButton*>());
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        if (card < 0) {
            QVERIFY(!result->isValid());
            return;
        }
        QVERIFY(result->canConvert<Branch>());
        const Branch chosen = result->value<Branch>();
        QCOMPARE(chosen.id(), ids.at(card));
        // Only card 0 is inactive.
        QCOMPARE(chosen.isActive(), card != 0);
    }

    // The named route opens the page without a current branch.
    void routeOpensWithoutMark()
    {
        BranchWorld world(threeBranches());
        testsupport::NavigatorWindow win(1280, 720);
        win.nav->setRouteFactory(&OvenlarkAdminApp::onGenerateRoute);
        // The session is loaded before the route is pushed.
        QVERIFY(testsupport::runTask(AdminSession::instance().loadForCurrentUser()).has_value());
        // A page opened by route has no current branch, so no card is marked.
        spawnDetached(win.nav->pushNamed(QStringLiteral("/select-branch")));
        QVERIFY(spinUntil([&] { return qobject_cast<BranchSelectScreen*>(win.nav->currentPage()); }));
        auto* screen = qobject_cast<BranchSelectScreen*>(win.nav->currentPage());
        QVERIFY(spinUntil([&] { return screen->cards().size() == 3; }));
        for (BranchCard* c : screen->cards())
            QVERIFY(!c->isCurrent());
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("700") << 700;
    }
    void renders()
    {
        QFETCH(int, width);
        {
            BranchWorld world;
            world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::hang());
            testsupport::NavigatorWindow win(width, 900);
            auto* screen = win.pushPage(new BranchSelectScreen());
            // With the request hanging, the page shows loading straight away.
            QCOMPARE(screen->shownBody(), BranchSelectState::Body::loading);
            QVERIFY(testsupport::waitStill(win.nav.get()));
            testsupport::saveRender(win.nav.get(), QStringLiteral("branch_select_loading_%1").arg(width));
        }
        // Reset so the next page does not start from a list the service already holds, which would
        // show at once.
        BranchService::resetForTests();
        {
            BranchWorld world;
            testsupport::NavigatorWindow win(width, 900);
            auto* screen = win.pushPage(new BranchSelectScreen());
            QVERIFY(spinUntil([&] { return screen->shownBody() == BranchSelectState::Body::empty; }));
            testsupport::saveRender(win.nav.get(), QStringLiteral("branch_select_empty_%1").arg(width));
        }
        // Same reset, so the list render starts from its own world only.
        BranchService::resetForTests();
        {
            BranchWorld world(threeBranches());
            testsupport::NavigatorWindow win(width, 900);
            auto* screen = win.pushPage(new BranchSelectScreen(kIdA));
            QVERIFY(spinUntil([&] { return screen->cards().size() == 3; }));
            QVERIFY(testsupport::waitStill(win.nav.get()));
            testsupport::saveRender(win.nav.get(), QStringLiteral("branch_select_list_%1").arg(width));
        }
    }
};

// Registers the class with the test registry.
OVENLARK_TEST(TestBranchSelect)
#include "tst_branch_select.moc"

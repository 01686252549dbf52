#include "dashboard/dashboard_fixture.h"
#include "support/test_registry.h"

#include "services/branch_service.h"
#include "widgets/app_feedback.h"

#include <QTest>

using namespace dashtest;

namespace {

const QString A = seed::branchId;
const QString B = seed::secondBranchId;

int openServiceDialogs(const ScreenFixture& fx)
{
    int n = 0;
    for (auto* d : fx.nav()->findChildren<ServiceUnavailableDialog*>())
        n += d->isVisible() ? 1 : 0;
    return n;
}

} // namespace

class TestDashboardState : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // No branch held and none to choose: "No Branch", no skeleton (nothing is
    // on its way), no failure, tiles that read "–", and no request however
    // often the timer ticks.
    void noBranchSendsNothing()
    {
        DashWorld w(1280, ScreenFixtureOptions{.selectedBranch = QString()});
        w.fx.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}));
        Timings::current().dashboardRefreshMs = 10;
        DashboardState state;
        QSignalSpy ticks(state.refreshTimer(), &ClockTimer::timeout);
        state.start();
        QVERIFY(spinUntil([&] { return state.subtitle() == "No Branch"; }));
        w.clock.advance(5 * 10);
        QCOMPARE(ticks.count(), 5);
        QCOMPARE(w.summaryCount(), 0);
        QVERIFY(!state.showsSkeleton());
        QVERIFY(!state.loadFailed());
        for (const auto& m : state.metrics())
            QCOMPARE(m.value, ScreenState::unreadFigure);
        QCOMPARE(state.branchId(), std::nullopt);
    }

    // No branch held, or one the list lacks: the first branch is adopted as
    // both selections, named, and its summary loaded.
    void adoptsTheFirstBranch_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("none held") << QString();
        QTest::newRow("unknown held") << QStringLiteral("5a1d0e7b-8d4a-4f7b-9c2e-3f6b2c1e6c48");
    }
    void adoptsTheFirstBranch()
    {
        QFETCH(QString, held);
        DashWorld w(1280, ScreenFixtureOptions{.selectedBranch = held});
        DashboardState state;
        state.start();
        QCOMPARE(state.subtitle(), "Loading...");
        QVERIFY(spinUntil([&] { return state.summary() == summaryOf(A); }));
        QCOMPARE(state.branchId(), std::optional<QString>(A));
        QCOMPARE(state.subtitle(), "Ovenlark Central");
        QCOMPARE(BranchService::instance().selectedBranchId(), std::optional<QString>(A));
        QCOMPARE(BranchService::instance().selectedApiBranchId(), std::optional<QString>(A));
        QCOMPARE(w.summaryBranches().last(), A);
        QCOMPARE(state.metrics().at(0).value, "PKR 12,346");
    }

    // Back on the dashboard: the branch's figures at once, no skeleton, and
    // a silent refresh once the first frame is out.
    void returnShowsCachedFiguresAtOnce()
    {
        DashWorld w;
        {
            DashboardState first;
            QSignalSpy done(&first, &DashboardState::loadFinished);
            first.start();
            QVERIFY(waitCount(done, 1));
            first.close();
        }
        const int before = w.summaryCount();
        DashboardState again;
        QSignalSpy changed(&again, &DashboardState::changed);
        QSignalSpy done(&again, &DashboardState::loadFinished);
        again.start();
        QVERIFY(!again.showsSkeleton());
        QVERIFY(!again.isLoading());
        QCOMPARE(again.metrics().at(1).value, "1.23K");
        QCOMPARE(w.summaryCount(), before); // nothing asked before the frame
        QVERIFY(waitCount(done, 1));
        QCOMPARE(w.summaryCount(), before + 1);
        QVERIFY(!again.showsSkeleton());
    }

    // A first load that fails with nothing cached ends the skeleton, and its
    // tiles read "–" (not zero); a failure with figures cached keeps them.
    void failedFirstLoadReadsNoFigures()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", FakeResponse::json(500, {{"message", "boom"}}));
        DashboardState state;
        QSignalSpy messages(&state, &ScreenState::message);
        QSignalSpy done(&state, &DashboardState::loadFinished);
        state.start();
        QVERIFY(state.showsSkeleton());
        QVERIFY(waitCount(done, 1));
        QVERIFY(!state.showsSkeleton());
        QStringList values, badges;
        for (const auto& m : state.metrics()) {
            values << m.value;
            badges << m.badge;
            QCOMPARE(m.badgeColor, dashboard::grey);
        }
        const QString none = ScreenState::unreadFigure;
        QCOMPARE(values, (QStringList{none, none, none, none}));
        QCOMPARE(badges, (QStringList{none, none, none, none}));
        QCOMPARE(messages.count(), 0); // silent
    }

    // Failing ticks with a bad gateway: one dialog at a time, and none again
    // within 20 s of the last one however many ticks fail.
    void badGatewayDialogAtMostEvery20Seconds()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", FakeResponse::json(502, {{"message", "down"}}));
        Timings::current().dashboardRefreshMs = 1000;
        DashboardState state;
        AppFeedback::follow(w.fx.nav(), &state);
        QSignalSpy done(&state, &DashboardState::loadFinished);
        // One period on, and that tick's failed load ended.
        const auto tick = [&] {
            const qsizetype before = done.count();
            w.clock.advance(1000);
            return waitCount(done, before + 1);
        };
        state.start();
        QVERIFY(spinUntil([&] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        for (int i = 0; i < 4; ++i)
            QVERIFY(tick());
        QCOMPARE(openServiceDialogs(w.fx), 1);

        w.fx.nav()->topDialog()->reject();
        QVERIFY(spinUntil([&] { return !AppFeedback::isServiceUnavailableDialogOpen(); }));
        for (int i = 0; i < 15; ++i) // to 19 s after the dialog
            QVERIFY(tick());
        QVERIFY(!AppFeedback::isServiceUnavailableDialogOpen());
        w.clock.advance(1500);
        QVERIFY(spinUntil([&] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        QCOMPARE(openServiceDialogs(w.fx), 1);
    }

    // Signed out: nothing is asked and nothing is shown.
    void noTokenShowsNothing()
    {
        DashWorld w(1280, ScreenFixtureOptions{.signedIn = false});
        DashboardState state;
        QSignalSpy messages(&state, &ScreenState::message);
        QSignalSpy done(&state, &DashboardState::loadFinished);
        state.start();
        QVERIFY(waitCount(done, 1));
        QCOMPARE(w.summaryCount(), 0);
        QCOMPARE(messages.count(), 0);
        QVERIFY(!state.isLoading());
    }

    // Closing ends the refresh and the load under way: its answer writes
    // neither the figures nor the cache.
    void nothingAfterClose()
    {
        DashWorld w;
        FakeGate answered; // the summary answers once the page has closed
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", FakeResponse::json(200, summaryOf(A)).held(answered));
        Timings::current().dashboardRefreshMs = 20;
        DashboardState state;
        state.start();
        QVERIFY(spinUntil([&] { return w.summaryCount() >= 1; }));
        QSignalSpy changed(&state, &DashboardState::changed);
        QSignalSpy closed(&state, &ScreenState::closed);
        state.close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!state.refreshTimer()->isActive());
        const int asked = w.summaryCount();
        answered.release();
        // The load under way ends (cut off or answered), and many periods pass.
        QVERIFY(spinUntil([&] {
            const auto all = w.fx.backend.requests();
            return std::all_of(all.cbegin(), all.cend(), [](const FakeRequest& r) { return r.answered || r.aborted; });
        }));
        w.clock.advance(10 * 20);
        QCoreApplication::processEvents();
        QCOMPARE(w.summaryCount(), asked);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!DashboardState::summaryCacheByBranch().contains(A));
    }

    // No in-flight guard: every tick asks again while earlier answers wait.
    void ticksDoNotWaitForEachOther()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", FakeResponse::hang());
        Timings::current().dashboardRefreshMs = 20;
        DashboardState state;
        state.start();
        QVERIFY(spinUntil([&] { return w.summaryCount() == 1; }));
        for (int n = 2; n <= 4; ++n) {
            w.clock.advance(20);
            QVERIFY(spinUntil([&] { return w.summaryCount() == n; }));
        }
        QVERIFY(state.showsSkeleton());
    }

    // Answers out of order: the later-started load's figures stay, and the
    // cache keeps them too.
    void answersOutOfOrder()
    {
        DashWorld w;
        Json older = summaryOf(A);
        older["ordersToday"] = 1;
        Json newer = summaryOf(A);
        newer["ordersToday"] = 2;
        FakeGate olderAnswer; // the older answer comes after the newer one
        w.fx.backend.onSequence("GET", "/api/v1/admin/dashboard/summary",
            {FakeResponse::json(200, older).held(olderAnswer), FakeResponse::json(200, newer)});
        DashboardState state;
        QSignalSpy done(&state, &DashboardState::loadFinished);
        state.start();
        QVERIFY(spinUntil([&] { return w.summaryCount() == 1; }));
        spawnDetached(state.loadSummary(false));
        QVERIFY(waitCount(done, 1)); // the newer one
        olderAnswer.release();
        QVERIFY(waitCount(done, 2));
        QCOMPARE(state.metrics().at(1).value, "2");
        QCOMPARE(DashboardState::summaryCacheByBranch().find(A)->value.value("ordersToday", 0), 2);
    }

    // A branch chosen elsewhere in the console: the dashboard follows at the
    // next list, shows B's cached figures or the skeleton, and loads B.
    void followsTheConsoleBranch()
    {
        DashWorld w;
        DashboardState state;
        QSignalSpy done(&state, &DashboardState::loadFinished);
        QSignalSpy branch(&state, &DashboardState::branchChanged);
        state.start();
        QVERIFY(waitCount(done, 1));
        std::optional<bool> skeletonAtSwitch; // B has no figures yet: the skeleton at the switch
        connect(&state, &DashboardState::branchChanged, &state,
            [&](const std::optional<QString>& id) { if (id == B) skeletonAtSwitch = state.showsSkeleton(); });
        BranchService::instance().setSelectedBranchIdForApi(B);
        spawnDetached(BranchService::instance().refreshBranches());
        QVERIFY(spinUntil([&] { return state.branchId() == std::optional<QString>(B); }));
        QCOMPARE(skeletonAtSwitch, std::optional<bool>(true));
        QCOMPARE(branch.last().at(0).value<std::optional<QString>>(), std::optional<QString>(B));
        QVERIFY(spinUntil([&] { return state.summary() == summaryOf(B); }));
        QCOMPARE(state.subtitle(), "Ovenlark Harbour");

        // Back on the dashboard after A was chosen elsewhere: A's figures at once.
        BranchService::instance().setSelectedBranchIdForApi(A);
        state.recheckBranch();
        QCOMPARE(state.branchId(), std::optional<QString>(A));
        QVERIFY(!state.showsSkeleton());
        QCOMPARE(state.summary(), summaryOf(A));
    }
};

OVENLARK_TEST(TestDashboardState)
#include "tst_dashboard_state.moc"

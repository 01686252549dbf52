// The shared budget of the checks that walk every branch: the alarm's and the
// live orders page's incoming check together start at most twenty order
// lists a second, whatever the number of branches, while a hundred branches
// still get one round every five seconds. Time is the test's clock.

#include "orders/tst_alarm_fixture.h"
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include "screens/orders/live_orders_state.h"
#include "services/branch_service.h"
#include "services/order_list_budget.h"
#include "helpers/async.h"

#include <QTest>

using namespace alarmtest;
using testsupport::FakeResponse;
using testsupport::spin;
using testsupport::spinUntil;

namespace {

// An owner's branch list of `count` branches (ids that read as UUIDs), the
// seed branch first.
void answerManyBranches(orderstest::OrdersWorld& world, int count)
{
    Json list = Json::array({Json{{"id", branchId.toStdString()}, {"name", "Main"}, {"isActive", true}}});
    for (int i = 1; i < count; ++i) {
        const QString id = QStringLiteral("5b4e28ba-2fa1-41d2-883f-%1").arg(i, 12, 10, QLatin1Char('0'));
        list.push_back(Json{{"id", id.toStdString()}, {"name", QStringLiteral("Branch %1").arg(i).toStdString()},
                            {"isActive", true}});
    }
    world.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", list}}));
    world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", list}}));
    testsupport::runTask(BranchService::instance().refreshBranches());
}

// The lists of the walks over every branch asked so far: waiting orders of
// a branch other than the shown one (whose lists and counts the page also
// reads for itself).
int newLists(const orderstest::OrdersWorld& world)
{
    int n = 0;
    for (const auto& r : world.backend.requestsTo("GET", "/api/v1/admin/orders")) {
        n += testsupport::admin_seed::queryValue(r, QStringLiteral("bucket")) == QStringLiteral("NEW")
                && testsupport::admin_seed::queryValue(r, QStringLiteral("branchId")) != branchId
            ? 1
            : 0;
    }
    return n;
}

} // namespace

class TestAlarmBudget : public QObject {
    Q_OBJECT

private slots:
    void init() { OrderListBudget::instance().reset(); }
    void cleanup()
    {
        Timings::reset();
        OrderListBudget::instance().reset();
    }

    // 5,000 branches, the alarm and the page's check both running, their
    // periods short: over a driven minute at most 20 lists a second go out
    // in all, and both checks get their share.
    void fiveThousandBranchesStayWithinTheBudget()
    {
        testsupport::FakeClock clock;
        AlarmWorld a;
        answerManyBranches(a.world, 5000);
        QCOMPARE(BranchService::instance().branches().size(), 5000);
        Timings::current().alarmPollPeriodMs = 20;
        Timings::current().incomingCheckPeriodMs = 20;
        Timings::current().orderWatchPeriodMs = 600000;
        Timings::current().countsRefreshPeriodMs = 600000;
        spawnDetached(a.alarm->setEnabled(true)); // its first walk ends long after this test
        LiveOrdersState page;
        page.start();
        // The test's clock stands still: one second's budget goes out, no more.
        QVERIFY(spinUntil([&] { return newLists(a.world) >= OrderListBudget::requestsPerSecond - 2; }));
        // The lists asked so far have been answered, and what the checks do next has run.
        QVERIFY(spinUntil([&] { return a.world.backend.exchangesEnded("GET", "/api/v1/admin/orders"); }));
        testsupport::flushEvents();
        const int start = newLists(a.world);
        QVERIFY2(start <= OrderListBudget::requestsPerSecond, qPrintable(QString::number(start)));
        // A driven minute, in steps of a fifth of a second.
        for (int step = 0; step < 300; ++step) {
            clock.advance(200);
            const int before = newLists(a.world);
            // Work until this step's share is used, or for a moment.
            spinUntil([&] { return newLists(a.world) >= before + 4; }, 40);
        }
        const int sent = newLists(a.world) - start;
        QVERIFY2(sent <= OrderListBudget::requestsPerSecond * 60 + OrderListBudget::requestsPerSecond,
                 qPrintable(QString::number(sent)));
        QVERIFY2(sent > 0, "the checks stopped");
        page.close();
        testsupport::runTask(a.alarm->setEnabled(false));
    }

    // A hundred branches: the page's check still asks every branch within
    // five seconds of the test's time.
    void hundredBranchesAreCheckedEveryFiveSeconds()
    {
        testsupport::FakeClock clock;
        orderstest::OrdersWorld world(true, branchId);
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        answerManyBranches(world, 100);
        Timings::current().orderWatchPeriodMs = 600000;
        Timings::current().countsRefreshPeriodMs = 600000;
        Timings::current().incomingCheckPeriodMs = 600000;
        LiveOrdersState page;
        page.start();
        int elapsed = 0;
        // 99 branches besides the shown one: five seconds' budget holds them.
        while (newLists(world) < 99 && elapsed < 10000) {
            const int before = newLists(world);
            spinUntil([&] { return newLists(world) >= qMin(99, before + OrderListBudget::requestsPerSecond); }, 5000);
            if (newLists(world) >= 99)
                break;
            clock.advance(250);
            elapsed += 250;
        }
        QVERIFY2(newLists(world) >= 99, qPrintable(QString::number(newLists(world))));
        QVERIFY2(elapsed <= 5000, qPrintable(QString::number(elapsed)));
        page.close();
    }
};

OVENLARK_TEST(TestAlarmBudget)
#include "tst_alarm_budget.moc"

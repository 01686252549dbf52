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
#include "platform/http_client.h"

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
    // The first list also reads every branch's delivery settings, one request
    // each: thousands of round trips, so the limit is a generous safety net.
    testsupport::runTask(BranchService::instance().refreshBranches(), 180000);
}

// The lists of the walks over every branch asked so far: waiting orders of
// a branch other than the shown one (whose lists and counts the page also
// reads for itself). Counted as the requests come, so that asking often
// stays cheap however many have been recorded.
class NewLists {
public:
    explicit NewLists(const orderstest::OrdersWorld& world)
        : m_world(world)
    {
    }
    int operator()()
    {
        const QList<testsupport::FakeRequest>& all = m_world.backend.requests();
        for (; m_seen < all.size(); ++m_seen) {
            const testsupport::FakeRequest& r = all.at(m_seen);
            m_count += r.method == "GET" && r.path == "/api/v1/admin/orders"
                    && testsupport::admin_seed::queryValue(r, QStringLiteral("bucket")) == QStringLiteral("NEW")
                    && testsupport::admin_seed::queryValue(r, QStringLiteral("branchId")) != branchId
                ? 1
                : 0;
        }
        return m_count;
    }

private:
    const orderstest::OrdersWorld& m_world;
    qsizetype m_seen = 0;
    int m_count = 0;
};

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
        NewLists newLists(a.world);
        Timings::current().alarmPollPeriodMs = 20;
        Timings::current().incomingCheckPeriodMs = 20;
        Timings::current().orderWatchPeriodMs = 600000;
        Timings::current().countsRefreshPeriodMs = 600000;
        spawnDetached(a.alarm->setEnabled(true)); // its first walk ends long after this test
        LiveOrdersState page;
        page.start();
        // The test's clock stands still: one second's budget goes out, no more.
        // Two walks over 5,000 branches start here; on two busy cores their
        // first lists can take longer than the usual limit to go out.
        const bool firstShare = spinUntil([&] { return newLists() >= OrderListBudget::requestsPerSecond - 2; }, 60000);
        QVERIFY2(firstShare, qPrintable(QStringLiteral("%1 lists out; log: %2").arg(newLists()).arg(logText().right(2000))));
        // The lists asked so far have been answered, and what the checks do next has run.
        QVERIFY(spinUntil([&] { return a.world.backend.exchangesEnded("GET", "/api/v1/admin/orders"); }, 60000));
        testsupport::flushEvents();
        const int start = newLists();
        QVERIFY2(start <= OrderListBudget::requestsPerSecond, qPrintable(QString::number(start)));
        // What a step allows runs to its end: every list asked has been
        // answered and handled, and nothing new goes out before the clock moves.
        const QUrl origin(a.world.backend.baseUrl());
        const auto quiet = [&] {
            return a.world.backend.allExchangesEnded() && HttpClient::api().openRequests(origin) == 0;
        };
        const auto rests = [&] {
            for (;;) {
                // A step over 5,000 branches on a machine whose every core is
                // busy can take long to come to rest: the limit only ends a
                // step that never would.
                if (!spinUntil(quiet, 60000))
                    return false;
                const qsizetype seen = a.world.backend.requests().size();
                testsupport::flushEvents();
                if (a.world.backend.requests().size() == seen && quiet())
                    return true;
            }
        };
        // A driven minute, in steps of a fifth of a second.
        for (int step = 0; step < 300; ++step) {
            clock.advance(200);
            QVERIFY(rests());
        }
        const int sent = newLists() - start;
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
        NewLists newLists(world);
        Timings::current().orderWatchPeriodMs = 600000;
        Timings::current().countsRefreshPeriodMs = 600000;
        Timings::current().incomingCheckPeriodMs = 600000;
        LiveOrdersState page;
        page.start();
        int elapsed = 0;
        // 99 branches besides the shown one: five seconds' budget holds them.
        // The budget's window is a second: each driven second lets the next
        // share go out, and the test waits for that share before moving on.
        while (newLists() < 99 && elapsed < 10000) {
            const int before = newLists();
            spinUntil([&] { return newLists() >= qMin(99, before + OrderListBudget::requestsPerSecond); }, 5000);
            if (newLists() >= 99)
                break;
            clock.advance(OrderListBudget::windowMs);
            elapsed += int(OrderListBudget::windowMs);
        }
        QVERIFY2(newLists() >= 99, qPrintable(QString::number(newLists())));
        QVERIFY2(elapsed <= 5000, qPrintable(QString::number(elapsed)));
        page.close();
    }
};

OVENLARK_TEST(TestAlarmBudget)
#include "tst_alarm_budget.moc"

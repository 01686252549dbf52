/*
 * Runs the demo backend in-process, only when OVENLARK_HAVE_DEMO_BACKEND is defined, and drives
 * the dashboard's states and API handlers against it over a local HTTP port. Each test starts from
 * a temporary home, reset singletons and a freshly started backend, then signs in to get an access
 * token. The first test reads today's revenue from the summary, checks it against the heat map's
 * day, week and month. It then checks the category and seller endpoints against the chart's week
 * and month totals, delivers a dispatched order in the backend's store and expects the next
 * summary load to include it. The second test checks the status each member gets per branch.
 */
#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The dashboard against the demo backend in-process: the summary, the heat
// map and the week chart tell the same today, the month has the categories
// and sellers the cards are built for, and an order delivered on the live
// orders page raises today's revenue at the next load.

#include "dashboard/dashboard_fixture.h"
#include "support/signed_in.h"
#include "session/session_fixture.h"
#include "support/test_registry.h"

#include "client/branch_api_handler.h"
#include "client/dashboard_api_handler.h"
#include "demo_backend.h"
#include "helpers/number_helper.h"

#include <QTest>

namespace {

const QString kDemoGulberg = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");

// Yields -1 when the summary has no readable revenueTodayMinor, so a missing figure fails the
// later non-negative check.
qint64 revenueOf(const DashboardState& s) { return NumberHelper::toInt(json::find(s.summary(), "revenueTodayMinor"), -1); }

template <typename State>
bool loaded(State& state, int loads)
{
    QSignalSpy done(&state, &DashboardCardState::loadFinished);
    return dashtest::waitCount(done, loads);
}

} // namespace

class TestDashboardDemo : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Resets shared timings and dashboard caches so the next test does not see figures cached
        // by this one.
        Timings::reset();
        dashtest::clearDashboardCaches();
    }

    void figuresAgreeAndFollowDeliveries()
    {
        testsupport::TempHome home;
        sessiontest::resetSingletons();
        dashtest::clearDashboardCaches();
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        // Order interval of zero is set before start(), which returns the port the base URL is
        // built from.
        backend.setOrderIntervalSeconds(0);
        testsupport::UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        const QString access = testsupport::signInToDemo(backend);
        // The branch is stored and then loaded through BranchService before any state is made, so
        // the states find a selected branch when they start.
        testsupport::storeSelectedBranch(kDemoGulberg);
        testsupport::runTask(BranchService::instance().ensureSelectedBranchLoaded());

        DashboardState summary;
        QSignalSpy summaryDone(&summary, &DashboardState::loadFinished);
        summary.start();
        QVERIFY(dashtest::waitCount(summaryDone, 1));
        const qint64 todayMinor = revenueOf(summary);
        QVERIFY(todayMinor >= 0);

        RevenueHeatMapState revenue;
        revenue.setBranchId(kDemoGulberg);
        revenue.start();
        QVERIFY(loaded(revenue, 1));
        // The heat map's total is in whole units and the summary is in minor units, hence the
        // factor 100: a total of 2250 must match 225000.
        QCOMPARE(revenue.result()->total * 100, todayMinor);
        revenue.selectRange(RevenueRange::week);
        QVERIFY(loaded(revenue, 1));
        // The week's last point is today, so its value in minor units must equal the summary's
        // today figure.
        QCOMPARE(qint64(revenue.result()->points.last().y) * 100, todayMinor);
        QVERIFY(revenue.result()->total > 0);
        const qint64 weekTotal = revenue.result()->total;
        revenue.selectRange(RevenueRange::month);
        QVERIFY(loaded(revenue, 1));
        // The month includes today, so its total cannot be below today's point.
        QVERIFY(revenue.result()->total >= revenue.result()->points.last().y);
        const qint64 monthTotal = revenue.result()->total;

        // The other cards' week and month are the chart's (from Monday, from
        // the 1st): their sales are the delivered orders' lines, which is the
        // chart's revenue less delivery fees.
        const auto minorSum = [](const QList<Json>& rows) {
            qint64 sum = 0;
            for (const Json& row : rows)
                sum += NumberHelper::toInt(json::find(row, "revenueMinor"), 0);
            return sum;
        };
        // The WEEK and MONTH periods are each paired with the chart total of the same range.
        for (const auto& [period, chartTotal] : {std::pair{QStringLiteral("WEEK"), weekTotal},
                                                 std::pair{QStringLiteral("MONTH"), monthTotal}}) {
            const DashboardPeriodQuery query{kDemoGulberg, period};
            const qint64 categorySales = minorSum(
                testsupport::runTask(DashboardApiHandler::instance().fetchSalesByCategory(access, query)));
            const QList<Json> sellers = testsupport::runTask(DashboardApiHandler::instance().fetchTopSellers(access, query));
            const QString figures = period + QStringLiteral(": %1 of %2").arg(categorySales).arg(chartTotal * 100);
            QCOMPARE(minorSum(sellers), categorySales);
            // Line sales may not exceed the chart total and must be at least 80% of it. With a
            // chart total of 1000, that total is 100000 minor, so sales must lie between 80000 and
            // 100000.
            QVERIFY2(categorySales <= chartTotal * 100 && categorySales >= chartTotal * 100 * 8 / 10, qPrintable(figures));
            for (const Json& seller : sellers)
                QVERIFY(NumberHelper::toInt(json::find(seller, "revenueMinor"), 0) <= chartTotal * 100);
        }

        const DashboardPeriodQuery month{kDemoGulberg, QStringLiteral("MONTH")};
        const QList<Json> categories
            = testsupport::runTask(DashboardApiHandler::instance().fetchSalesByCategory(access, month));
        const QList<Json> sellers = testsupport::runTask(DashboardApiHandler::instance().fetchTopSellers(access, month));
        // Every seller row must carry unitsDeltaPct, whatever the day of the month.
        for (const Json& seller : sellers)
            QVERIFY(seller.contains("unitsDeltaPct"));
        // From the second week of a month on, the month has every category and seller the cards are built for.
        if (QDate::currentDate().day() > 7) {
            QVERIFY2(categories.size() >= 9, qPrintable(QString::number(categories.size())));
            QVERIFY2(sellers.size() >= 12, qPrintable(QString::number(sellers.size())));
        }
        const Json head = testsupport::runTask(DashboardApiHandler::instance().fetchDashboardSummary(access, kDemoGulberg));
        for (const char* key : {"revenueDeltaPct", "ordersDeltaPct", "satisfactionAvg", "cancelledDeltaPct"})
            QVERIFY2(head.contains(key), key);

        // A dispatched order of today is delivered: the next load counts it.
        QString dispatched;
        qint64 total = 0;
        const QDate today = QDate::currentDate();
        // Takes the first kDemoGulberg order with status DISPATCHED whose createdAt, converted to
        // local time, falls on today's local date. Without the toLocalTime conversion, an order
        // near midnight could be dated by UTC and miss.
        for (const auto& o : backend.store().orders) {
            const QDateTime at = QDateTime::fromString(QString::fromStdString(o.value("createdAt", "")), Qt::ISODateWithMs);
            if (o.value("branchId", "") == kDemoGulberg.toStdString() && o.value("status", "") == "DISPATCHED"
                && at.toLocalTime().date() == today) {
                dispatched = QString::fromStdString(o.value("id", ""));
                total = o.value("total", qint64(0));
                break;
            }
        }
        if (dispatched.isEmpty())
            QSKIP("no order of today is on its way (the demo was seeded just after midnight)");
        // The check passes only when applyOrderAction returns a false or empty result for
        // MARK_DELIVERED.
        QVERIFY(!backend.store().applyOrderAction(dispatched, QStringLiteral("MARK_DELIVERED"), std::nullopt));
        spawnDetached(summary.loadSummary(false));
        // The spy already holds the first load, so a count of 2 means the reload has finished.
        QVERIFY(dashtest::waitCount(summaryDone, 2));
        // The order's total is in whole units; 350 delivered adds 35000 to the minor figure.
        QCOMPARE(revenueOf(summary), todayMinor + total * 100);
    }

    // The demo refuses a member the data of a branch outside that member's
    // access, as a real backend does, whether the branch is named in the
    // query or in the path.
    void branchesOutsideTheMembersAccessAreRefused_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("status");
        // This second branch id is the one the dispatcher and the manager rows are checked
        // against.
        const QString dha = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02");
        QTest::newRow("owner, Gulberg") << "owner@ovenlark.demo" << kDemoGulberg << 200;
        QTest::newRow("owner, DHA") << "owner@ovenlark.demo" << dha << 200;
        QTest::newRow("Gulberg dispatcher, Gulberg") << "dispatcher@ovenlark.demo" << kDemoGulberg << 200;
        QTest::newRow("Gulberg dispatcher, DHA") << "dispatcher@ovenlark.demo" << dha << 403;
        QTest::newRow("DHA manager, DHA") << "dha.manager@ovenlark.demo" << dha << 200;
        QTest::newRow("DHA manager, Gulberg") << "dha.manager@ovenlark.demo" << kDemoGulberg << 403;
    }
    void branchesOutsideTheMembersAccessAreRefused()
    {
        QFETCH(QString, email);
        QFETCH(QString, branch);
        QFETCH(int, status);
        testsupport::TempHome home;
        sessiontest::resetSingletons();
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        testsupport::UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        const QString access = testsupport::signInToDemo(backend, email);
        // Maps a task that completes to 200 and an AdminApiException to its status code, or to 0
        // when the exception has none.
        const auto statusOf = [](auto task) {
            try {
                testsupport::runTask(std::move(task));
                return 200;
            } catch (const AdminApiException& e) {
                return e.statusCode().value_or(0);
            }
        };
        // Both the summary and the delivery settings are checked, so a refusal must hold for both
        // endpoints.
        QCOMPARE(statusOf(DashboardApiHandler::instance().fetchDashboardSummary(access, branch)), status);
        QCOMPARE(statusOf(BranchApiHandler::instance().fetchDeliverySettings(access, branch)), status);
    }
};

OVENLARK_TEST(TestDashboardDemo)
#include "tst_dashboard_demo.moc"

#endif

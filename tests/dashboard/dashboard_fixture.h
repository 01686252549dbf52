/*
 * Builds the shared setting for the dashboard tests. Constructing a DashWorld first builds its
 * clock and screen fixture, then empties the four static dashboard caches, sets an hour-long
 * refresh period and makes the fake backend answer the summary endpoint per branch. Its destructor
 * empties the caches again, so filed results do not carry over between tests. The free helpers
 * install canned card answers, wait for app-bar subtitles to settle before a screenshot, and wait
 * on signal counts.
 */
#pragma once

// The dashboard tests' world: a signed-in owner against the fake backend,
// answers per branch, the dashboard's caches emptied, the refresh period
// long unless a test shrinks it, and a clock that stands still.

#include "support/fake_clock.h"
#include "support/screen_fixture.h"
#include "support/test_metatypes.h"

#include "screens/dashboard/dashboard_card_state.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/dashboard_values.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"

#include <QVariantAnimation>

#include <QSignalSpy>
#include <QUrlQuery>

namespace dashtest {

using namespace testsupport;
namespace seed = testsupport::admin_seed;

inline void clearDashboardCaches()
{
    DashboardState::summaryCacheByBranch().clear();
    RevenueHeatMapState::cache().clear();
    SalesByCategoryState::cache().clear();
    TopSellersState::cache().clear();
}

// A summary whose revenue tells the branch apart (A: 1234567, B: 500000).
inline Json summaryOf(const QString& branchId)
{
    const bool a = branchId == seed::branchId;
    return Json{{"revenueTodayMinor", a ? 1234567 : 500000}, {"revenueDeltaPct", 12.4}, {"ordersToday", a ? 1234 : 56},
        {"ordersDeltaPct", -3}, {"satisfactionAvg", 4.5}, {"cancelledToday", 2}, {"cancelledDeltaPct", 7.6}};
}

inline QString queryOf(const FakeRequest& r, const QString& key)
{
    return admin_seed::queryValue(r, key).value_or(QStringLiteral("<none>"));
}

struct DashWorld {
    // Declared before fx, so the clock is constructed before the screen fixture and destroyed
    // after it.
    FakeClock clock{QDateTime(QDate(2026, 1, 15), QTime(14, 20), Qt::UTC)}; // a Thursday
    ScreenFixture fx;

    explicit DashWorld(int width = 1280, ScreenFixtureOptions options = {})
        : fx(width, options)
    {
        // The caches are static, so results filed by any earlier test would otherwise answer this
        // test's loads straight from cache.
        clearDashboardCaches();
        // 3600 × 1000 = 3,600,000 ms, one hour, so no periodic refresh fires during a test unless
        // the test shortens it.
        Timings::current().dashboardRefreshMs = 3600 * 1000;
        // The handler reads branchId on every request, so switching branches changes the revenue
        // figures (1234567 against 500000).
        fx.backend.on("GET", "/api/v1/admin/dashboard/summary", [](const FakeRequest& r) {
            return FakeResponse::json(200, summaryOf(queryOf(r, QStringLiteral("branchId"))));
        });
    }
    ~DashWorld() { clearDashboardCaches(); }

    // Only GET requests to exactly this path are returned, in the order the backend received them.
    QList<FakeRequest> requests(const QByteArray& path) const { return fx.backend.requestsTo("GET", path); }
    int summaryCount() const { return int(requests("/api/v1/admin/dashboard/summary").size()); }
    // Lets a test check both the number and the order of the branches asked for.
    QStringList summaryBranches() const
    {
        QStringList ids;
        for (const FakeRequest& r : requests("/api/v1/admin/dashboard/summary"))
            ids << queryOf(r, QStringLiteral("branchId"));
        return ids;
    }
};

// Figures for every card: sales at 9, 11 and 13 today, delivered orders over
// the month, five categories and six sellers.
inline void installCardData(FakeBackend& backend)
{
    // Sends the same answer for any query; the last hour, 14, is the clock's current hour.
    backend.on("GET", "/api/v1/admin/dashboard/revenue-heatmap",
        FakeResponse::json(200,
            {{"data", Json::array({Json{{"hour", 9}, {"revenueMinor", 420000}}, Json{{"hour", 11}, {"revenueMinor", 980000}},
                          Json{{"hour", 13}, {"revenueMinor", 1510000}}, Json{{"hour", 14}, {"revenueMinor", 300000}}})}}));
    backend.on("GET", "/api/v1/admin/orders", [](const FakeRequest& r) {
        Json rows = Json::array();
        // Only page 0 carries rows, and every later page is empty, so a pager stops after its
        // second request.
        if (queryOf(r, "page") == "0") {
            for (int day = 1; day <= 15; ++day) {
                // Per day this gives 1 + (7·day mod 5) orders: day 1 has 3, day 2 has 5 and day 5
                // has 1, which is 45 over the 15 days. Order i is stamped at hour 10+i with total
                // 1200 + 350·((day+i) mod 4); for example, day 1 with i = 0 gives 1550.
                const int orders = 1 + (day * 7) % 5;
                for (int i = 0; i < orders; ++i)
                    rows.push_back(Json{{"createdAt", QStringLiteral("2026-01-%1T%2:15:00Z")
                                                          .arg(day, 2, 10, QLatin1Char('0'))
                                                          .arg(10 + i, 2, 10, QLatin1Char('0'))
                                                          .toStdString()},
                        {"total", 1200 + 350 * ((day + i) % 4)}});
            }
        }
        return FakeResponse::json(200, {{"content", rows}});
    });
    backend.on("GET", "/api/v1/admin/dashboard/sales-by-category",
        FakeResponse::json(200,
            {{"data", Json::array({Json{{"categoryName", "Pizzas"}, {"revenueMinor", 5200000}, {"units", 86}},
                          Json{{"categoryName", "Burgers"}, {"revenueMinor", 2900000}, {"units", 71}},
                          Json{{"categoryName", "Drinks"}, {"revenueMinor", 1300000}, {"units", 140}},
                          Json{{"categoryName", "Desserts"}, {"revenueMinor", 800000}, {"units", 32}},
                          Json{{"categoryName", "Sides"}, {"revenueMinor", 450000}, {"units", 40}}})}}));
    backend.on("GET", "/api/v1/admin/dashboard/top-sellers",
        FakeResponse::json(200,
            {{"data", Json::array({Json{{"itemName", "Margherita Pizza"}, {"units", 48}, {"revenueMinor", 2880000},
                                       {"unitsDeltaPct", 12.5}},
                          Json{{"itemName", "Zinger Burger"}, {"units", 37}, {"revenueMinor", 1665000}, {"unitsDeltaPct", -2.5}},
                          Json{{"itemName", "Mint Lemonade"}, {"units", 64}, {"revenueMinor", 1280000}, {"unitsDeltaPct", 0}},
                          Json{{"itemName", "Chicken\nKarahi (full)"}, {"units", 12}, {"revenueMinor", 2160000}},
                          Json{{"itemName", "Garlic Bread"}, {"units", 30}, {"revenueMinor", 450000}, {"unitsDeltaPct", 40}},
                          Json{{"itemName", "Molten Lava Cake"}, {"units", 18}, {"revenueMinor", 540000},
                              {"unitsDeltaPct", -11}}})}}));
}

// Saves the window once the app bar's subtitle has come in.
inline void saveSettled(ScreenFixture& fx, QWidget* screen, const QString& name)
{
    // Waits on every top bar under the screen; a screen with no bars skips straight to the
    // capture.
    for (AppTopBar* bar : screen->findChildren<AppTopBar*>())
        spinUntil([bar] { return bar->subtitleAnimation()->state() == QAbstractAnimation::Stopped; });
    // Handles events still queued after the animations stop before the window is captured.
    QCoreApplication::processEvents();
    fx.save(name);
}

// Waits until `spy` has seen at least `n` signals.
inline bool waitCount(const QSignalSpy& spy, int n, int limitMs = 10000)
{
    // The spy is captured by reference, so each poll sees its current count; limitMs bounds the
    // wait and defaults to 10 seconds.
    return spinUntil([&] { return spy.count() >= n; }, limitMs);
}

} // namespace dashtest

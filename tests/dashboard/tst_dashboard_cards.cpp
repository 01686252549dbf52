#include "dashboard/dashboard_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace dashtest;

namespace {

const QString CA = seed::branchId;

// `count` delivered orders of today (the fixture's clock: 2026-01-15), 10 each.
Json deliveredPage(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"id", "o" + std::to_string(i)}, {"createdAt", "2026-01-15T09:00:00Z"}, {"total", 10}});
    return Json{{"content", rows}};
}

// Pages of delivered orders: `full` full pages, then one with `rest` rows.
FakeHandler orderPages(int full, int rest)
{
    return [full, rest](const FakeRequest& r) {
        const int page = queryOf(r, "page").toInt();
        return FakeResponse::json(200, deliveredPage(page < full ? dashboard::orderPageSize : (page == full ? rest : 0)));
    };
}

Json categoriesOf(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back(Json{{"categoryName", "C" + std::to_string(i)}, {"revenueMinor", (count - i) * 1000}, {"units", 1}});
    return Json{{"data", data}};
}

template <typename State>
struct Card {
    State state;
    QSignalSpy done{&state, &DashboardCardState::loadFinished};
    explicit Card(const std::optional<QString>& branch = CA) { state.setBranchId(branch); }
    bool waitLoads(int n) { return waitCount(done, n); }
};

} // namespace

class TestDashboardCards : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // Today asks the heat map of the branch; the week and the month page
    // through the delivered orders 200 at a time and stop at a short page.
    void revenueRequests()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/orders", orderPages(1, 0)); // exactly 200
        Card<RevenueHeatMapState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        const auto heat = w.requests("/api/v1/admin/dashboard/revenue-heatmap");
        QCOMPARE(heat.size(), 1);
        QCOMPARE(heat.first().target, QByteArray("/api/v1/admin/dashboard/revenue-heatmap?period=TODAY&branchId=") + CA.toUtf8());

        card.state.selectRange(RevenueRange::week);
        QVERIFY(card.waitLoads(2));
        card.state.selectRange(RevenueRange::month);
        QVERIFY(card.waitLoads(3));
        QStringList targets;
        for (const FakeRequest& r : w.requests("/api/v1/admin/orders"))
            targets << QString::fromUtf8(r.target);
        const QString base = "/api/v1/admin/orders?branchId=" + CA + "&bucket=DELIVERED&time=%1&page=%2&size=200";
        QCOMPARE(targets, (QStringList{base.arg("WEEK").arg(0), base.arg("WEEK").arg(1), base.arg("MONTH").arg(0),
                              base.arg("MONTH").arg(1)}));
        QCOMPARE(card.state.result()->total, 2000);
        QCOMPARE(card.state.result()->label, "This month");
    }

    // Full pages forever: at most 50 are asked.
    void revenueStopsAfterFiftyPages()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/orders", orderPages(1000, 0));
        Card<RevenueHeatMapState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        card.state.selectRange(RevenueRange::week);
        QVERIFY(card.waitLoads(2));
        QCOMPARE(w.requests("/api/v1/admin/orders").size(), 50);
        QCOMPARE(card.state.result()->total, 50 * 200 * 10);
    }

    // One failing page fails the whole load: nothing is filed, the chart
    // shown stays and the loading state ends.
    void revenueFailingPageFailsTheLoad()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/orders", [](const FakeRequest& r) {
            if (queryOf(r, "page") == "1")
                return FakeResponse::json(500, {{"message", "page lost"}});
            return FakeResponse::json(200, deliveredPage(dashboard::orderPageSize));
        });
        Card<RevenueHeatMapState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        const RevenueResult today = *card.state.result();
        card.state.selectRange(RevenueRange::week);
        QVERIFY(card.waitLoads(2));
        QCOMPARE(w.requests("/api/v1/admin/orders").size(), 2);
        QVERIFY(!RevenueHeatMapState::cache().contains(CA + "|week"));
        QCOMPARE(*card.state.result(), today);
        QVERIFY(!card.state.isLoading());
        QVERIFY(card.state.loadFailed()); // today's result no longer stands for the week
    }

    // A range filed by one card shows at once in another; an unloaded range
    // keeps the chart shown until its own result comes.
    void cachedRangeAtOnceUnloadedRangeWaits()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/orders", orderPages(0, 3));
        {
            Card<RevenueHeatMapState> first;
            first.state.start();
            first.state.selectRange(RevenueRange::week);
            QVERIFY(first.waitLoads(2));
            first.state.close();
        }
        QVERIFY(RevenueHeatMapState::cache().contains(CA + "|week"));
        Card<RevenueHeatMapState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        card.state.selectRange(RevenueRange::week);
        QCOMPARE(card.state.result()->label, "This week"); // before any answer
        QVERIFY(!card.state.isLoading());
        QVERIFY(card.waitLoads(2));

        w.fx.backend.on("GET", "/api/v1/admin/orders", FakeResponse::json(200, deliveredPage(1)).after(100));
        card.state.selectRange(RevenueRange::month);
        QCOMPARE(card.state.result()->label, "This week");
        QVERIFY(!card.state.showsSkeleton());
        QVERIFY(card.waitLoads(3));
        QCOMPARE(card.state.result()->label, "This month");
        QCOMPARE(card.state.result()->total, 10);
    }

    // Without a branch the card stays loading and asks nothing; a branch
    // given later loads it.
    void noBranchKeepsLoading()
    {
        DashWorld w(1280, ScreenFixtureOptions{.selectedBranch = QString()});
        Card<RevenueHeatMapState> card(std::nullopt);
        card.state.start();
        QVERIFY(card.state.showsSkeleton());
        QCOMPARE(card.state.cacheKey(), "|today");
        QCOMPARE(w.requests("/api/v1/admin/dashboard/revenue-heatmap").size(), 0);
        card.state.setBranchId(CA);
        QVERIFY(card.waitLoads(1));
        QVERIFY(!card.state.showsSkeleton());
        QCOMPARE(w.requests("/api/v1/admin/dashboard/revenue-heatmap").size(), 1);
    }

    // Today, Week, Month in quick succession with Week answering last: the
    // Month pill keeps Month's chart, and both are filed.
    void quickRangeSwitchShowsTheCurrentRange()
    {
        DashWorld w;
        FakeGate weekAnswer; // the week's answer comes after the month's
        w.fx.backend.on("GET", "/api/v1/admin/orders", [weekAnswer](const FakeRequest& r) {
            if (queryOf(r, "time") == "WEEK")
                return FakeResponse::json(200, deliveredPage(2)).held(weekAnswer);
            return FakeResponse::json(200, deliveredPage(5));
        });
        Card<RevenueHeatMapState> card;
        card.state.start();
        card.state.selectRange(RevenueRange::week);
        card.state.selectRange(RevenueRange::month);
        QVERIFY(card.waitLoads(2));
        weekAnswer.release();
        QVERIFY(card.waitLoads(3));
        QCOMPARE(card.state.range(), RevenueRange::month);
        QCOMPARE(card.state.result()->label, "This month");
        QVERIFY(!card.state.isLoading());
        QCOMPARE(RevenueHeatMapState::cache().find(CA + "|week")->value.total, 20);
    }

    // A load under way when the dashboard closes still files its result.
    void loadOutlivesTheCard()
    {
        DashWorld w;
        FakeGate answered; // the answer comes once the card has closed
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/top-sellers",
            FakeResponse::json(200, {{"data", Json::array({Json{{"itemName", "Tea"}, {"units", 3}}})}}).held(answered));
        {
            Card<TopSellersState> card;
            card.state.start();
            QVERIFY(spinUntil([&] { return !w.requests("/api/v1/admin/dashboard/top-sellers").isEmpty(); }));
            card.state.close();
        }
        answered.release();
        QVERIFY(spinUntil([&] { return TopSellersState::cache().contains(CA + "|today"); }));
        QCOMPARE(TopSellersState::cache().find(CA + "|today")->value.first().itemName, "Tea");
    }

    // The pick survives a reload with enough rows and is cleared by one with
    // fewer, by a range change and by a branch change.
    void salesPick()
    {
        DashWorld w;
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/sales-by-category", FakeResponse::json(200, categoriesOf(3)));
        Card<SalesByCategoryState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        QCOMPARE(w.requests("/api/v1/admin/dashboard/sales-by-category").first().target,
            QByteArray("/api/v1/admin/dashboard/sales-by-category?period=TODAY&branchId=") + CA.toUtf8());
        card.state.setTouchedIndex(2);
        QCOMPARE(card.state.touchedIndex(), 2);
        card.state.setTouchedIndex(7); // no such slice
        QCOMPARE(card.state.touchedIndex(), -1);

        card.state.setTouchedIndex(1);
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/sales-by-category", FakeResponse::json(200, categoriesOf(2)));
        spawnDetached(card.state.loadResult(false));
        QVERIFY(card.waitLoads(2));
        QCOMPARE(card.state.touchedIndex(), 1);
        QCOMPARE(card.state.result()->rows.size(), 2);

        w.fx.backend.on("GET", "/api/v1/admin/dashboard/sales-by-category", FakeResponse::json(200, categoriesOf(1)));
        spawnDetached(card.state.loadResult(false));
        QVERIFY(card.waitLoads(3));
        QCOMPARE(card.state.touchedIndex(), -1);

        card.state.setTouchedIndex(0);
        card.state.selectRange(RevenueRange::week);
        QCOMPARE(card.state.touchedIndex(), -1);
        QVERIFY(card.waitLoads(4));
        card.state.setTouchedIndex(0);
        card.state.setBranchId(seed::secondBranchId);
        QCOMPARE(card.state.touchedIndex(), -1);
    }

    // 25 sellers: the first ten are shown and filed.
    void topSellersFirstTen()
    {
        DashWorld w;
        Json data = Json::array();
        for (int i = 0; i < 25; ++i)
            data.push_back(Json{{"itemName", "Item " + std::to_string(i)}, {"units", 25 - i}});
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/top-sellers", FakeResponse::json(200, {{"data", data}}));
        Card<TopSellersState> card;
        card.state.start();
        QVERIFY(card.waitLoads(1));
        QCOMPARE(card.state.result()->size(), 10);
        QCOMPARE(TopSellersState::cache().find(CA + "|today")->value.size(), 10);
        QCOMPARE(card.state.result()->at(9).itemName, "Item 9");
    }

    // An empty list filed for the range shows at once (no skeleton) and is
    // still asked again.
    void emptyCachedSellersShowAndReload()
    {
        DashWorld w;
        TopSellersState::cache().store(CA + "|today", TopSellerList{}, dashboard::nextLoadSerial());
        Card<TopSellersState> card;
        card.state.start();
        QVERIFY(card.state.result().has_value());
        QVERIFY(card.state.result()->isEmpty());
        QVERIFY(!card.state.showsSkeleton());
        QVERIFY(card.waitLoads(1));
        QCOMPARE(w.requests("/api/v1/admin/dashboard/top-sellers").size(), 1);
    }
};

OVENLARK_TEST(TestDashboardCards)
#include "tst_dashboard_cards.moc"

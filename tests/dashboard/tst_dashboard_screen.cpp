/*
 * Drives the dashboard screen against a scripted fake backend and a controllable clock, with real
 * pointer input, clicks and scrolling. DashWorld and installCardData supply the data. Each test
 * waits with spinUntil until the screen and its three cards (revenue heat map, sales by category,
 * top sellers) have settled before it acts. It then checks visible text, geometry and the requests
 * the fake backend recorded. Timings::current() values and the clock are changed to drive
 * refreshes, and cleanup resets them. saveSettled writes a screenshot at named points.
 */
#include "dashboard/dashboard_fixture.h"
#include "support/test_registry.h"

#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/revenue_heat_map_card.h"
#include "screens/dashboard/sales_by_category_card.h"
#include "screens/dashboard/top_sellers_live_card.h"
#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/metric_card.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"

#include <QCursor>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace dashtest;

namespace {

// Every card has loaded and nothing is refreshing.
bool settled(DashboardScreen* s)
{
    // The screen's own skeleton and the loading flag of each of the three cards must all be off.
    return !s->state()->showsSkeleton() && !s->revenueCard()->state()->isLoading()
        && !s->salesCard()->state()->isLoading() && !s->sellersCard()->state()->isLoading();
}

// Scrolls the screen so that `w` is in view (a user scrolls before pointing).
void bringIntoView(DashboardScreen* s, QWidget* w)
{
    // Asks for a 10 px margin around the widget so hovered points are not at the viewport's edge.
    s->body()->scrollArea()->ensureWidgetVisible(w, 10, 10);
    QCoreApplication::processEvents();
}

// Moves the pointer to `at` in `w`, as a mouse does: the cursor's position and
// the move event agree.
void hover(QWidget* w, QPoint at)
{
    // Setting the real cursor position matters for the parked-pointer test, where scrolling moves
    // the chart with no further mouse event and only the cursor position can tell where the
    // pointer is.
    QCursor::setPos(w->mapToGlobal(at));
    QTest::mouseMove(w, at);
    QCoreApplication::processEvents();
}

} // namespace

class TestDashboardScreen : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // The main path as staff use it: figures on opening, each card's Week
    // and Month pills, a hover on the chart and on a slice, a legend row.
    void mainPathWithRealInput()
    {
        DashWorld w(1440);
        installCardData(w.fx.backend);
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        QVERIFY(spinUntil([&] { return screen->body()->topBar()->subtitle() == "Ovenlark Central"; }));
        QCOMPARE(screen->metricCards().at(0)->value(), "PKR 12,346");
        QCOMPARE(screen->metricCards().at(1)->value(), "1.23K");
        QCOMPARE(screen->metricCards().at(3)->badgeColor(), dashboard::red); // cancelled up
        saveSettled(w.fx, screen, "dashboard_loaded_1440");

        // Revenue: Week, then a hover on a point, then Month.
        RevenueHeatMapCard* revenue = screen->revenueCard();
        // Clicking the Week pill starts a new load. The wait below checks both the label and the
        // loading flag, so a stale "This week" from a cache cannot pass early.
        w.fx.click(w.fx.find<ChipTab>("revenuePillWeek"));
        QVERIFY(spinUntil([&] { return revenue->state()->result()->label == "This week" && !revenue->state()->isLoading(); }));
        QCOMPARE(revenue->chart()->points().size(), 4); // Monday the 12th to Thursday the 15th
        bringIntoView(screen, revenue->chart());
        // The pointer is set 6 px right of the fourth point, inside the 10 px reach, so the
        // tooltip shows that point.
        hover(revenue->chart(), revenue->chart()->pointPosition(3).toPoint() + QPoint(6, 0));
        QCOMPARE(revenue->chart()->tooltipLines(), (QStringList{"Thu", "PKR 2250"}));
        saveSettled(w.fx, screen, "dashboard_revenue_week_tooltip_1440");
        hover(revenue->chart(), revenue->chart()->pointPosition(2).toPoint() + QPoint(40, 0));
        QVERIFY(revenue->chart()->tooltipLines().isEmpty()); // more than 10 px from every point
        w.fx.click(w.fx.find<ChipTab>("revenuePillMonth"));
        QVERIFY(spinUntil([&] { return revenue->state()->result()->label == "This month" && !revenue->state()->isLoading(); }));
        QCOMPARE(revenue->chart()->points().size(), 15);

        // Sales by category: Week, a hover on slice 2, the pointer leaves, a legend row.
        SalesByCategoryCard* sales = screen->salesCard();
        w.fx.click(w.fx.find<ChipTab>("salesPillWeek"));
        QVERIFY(spinUntil([&] { return sales->state()->range() == RevenueRange::week && !sales->state()->isLoading(); }));
        bringIntoView(screen, sales->ring());
        hover(sales->ring(), sales->ring()->sliceCentre(2).toPoint());
        // Hovering the centre of slice 2 sets the touched index and the pick text together.
        QCOMPARE(sales->state()->touchedIndex(), 2);
        QCOMPARE(sales->pickText(), "Drinks: PKR 13000 (12%)");
        saveSettled(w.fx, screen, "dashboard_sales_slice_1440");
        // The ring's centre lies in the hole, which clears the pick.
        hover(sales->ring(), QRectF(sales->ring()->rect()).center().toPoint()); // the hole
        QCOMPARE(sales->state()->touchedIndex(), -1);
        QCOMPARE(sales->pickText(), "Tap a slice to see category revenue.");
        bringIntoView(screen, sales->legendRows().at(3));
        w.fx.click(sales->legendRows().at(3));
        QCOMPARE(sales->state()->touchedIndex(), 3);
        QVERIFY(sales->legendRows().at(3)->isPicked());
        // A second click on the picked legend row does not toggle it off.
        w.fx.click(sales->legendRows().at(3)); // again: stays picked
        QCOMPARE(sales->state()->touchedIndex(), 3);
        w.fx.click(w.fx.find<ChipTab>("salesPillMonth"));
        // Switching the sales range drops the pick, because the slices belong to the old range.
        QCOMPARE(sales->state()->touchedIndex(), -1);

        // Top sellers: Week, then Month.
        TopSellersLiveCard* sellers = screen->sellersCard();
        w.fx.click(w.fx.find<ChipTab>("sellersPillWeek"));
        QCOMPARE(sellers->title(), "Top Sellers This Week");
        w.fx.click(w.fx.find<ChipTab>("sellersPillMonth"));
        QCOMPARE(sellers->title(), "Top Sellers This Month");
        QVERIFY(spinUntil([&] { return settled(screen); }));
        // Six entries are expected only after the screen has settled on Month.
        QCOMPARE(sellers->entries().size(), 6);
        saveSettled(w.fx, screen, "dashboard_after_clicks_1440");

        const auto periods = [&] {
            QStringList list;
            for (const FakeRequest& r : w.requests("/api/v1/admin/dashboard/top-sellers"))
                list << queryOf(r, "period");
            return list;
        };
        // Top sellers is asked once per period: TODAY on opening, then WEEK and MONTH from the
        // pills, in that order.
        QVERIFY(spinUntil([&] { return periods().size() == 3; }));
        QCOMPARE(periods(), (QStringList{"TODAY", "WEEK", "MONTH"}));
        // The revenue card's Week and Month are read from the orders endpoint, so the heat map is
        // asked only once, for today.
        QCOMPARE(w.requests("/api/v1/admin/dashboard/revenue-heatmap").size(), 1);
    }

    // The chart moves under a pointer that stays put: scrolling the page
    // carries it away (no move or leave event reaches it) and the tooltip
    // goes; scrolling its own strip brings the next point under the pointer
    // and the tooltip follows.
    void chartTooltipFollowsAParkedPointer()
    {
        {
            DashWorld w(1440);
            installCardData(w.fx.backend);
            auto* screen = w.fx.show(new DashboardScreen);
            QVERIFY(spinUntil([&] { return settled(screen); }));
            RevenueChart* chart = screen->revenueCard()->chart();
            bringIntoView(screen, chart);
            QScrollBar* page = screen->body()->scrollArea()->verticalScrollBar();
            // Park near the edge the scroll will carry past the pointer.
            const bool down = page->value() + 20 <= page->maximum();
            QVERIFY(down || page->value() >= 20);
            const int x = chart->pointPosition(1).toPoint().x();
            // The pointer is parked 12 px inside the edge the content will move past. A 4 px
            // scroll leaves it 8 px inside the chart, and a further 16 px (20 in all) puts it 8 px
            // outside.
            hover(chart, QPoint(x, down ? chart->height() - 12 : 12));
            QCOMPARE(chart->touchedIndex(), std::optional<int>(1));
            page->setValue(page->value() + (down ? 4 : -4)); // still over the chart
            QCoreApplication::processEvents();
            QCOMPARE(chart->touchedIndex(), std::optional<int>(1));
            page->setValue(page->value() + (down ? 16 : -16)); // now past its edge
            QCoreApplication::processEvents();
            QCOMPARE(chart->touchedIndex(), std::nullopt);
            QVERIFY(chart->tooltipLines().isEmpty());
        }
        {
            DashWorld w(520); // the month's chart is wider than the card here
            installCardData(w.fx.backend);
            auto* screen = w.fx.show(new DashboardScreen);
            QVERIFY(spinUntil([&] { return settled(screen); }));
            RevenueHeatMapCard* revenue = screen->revenueCard();
            w.fx.click(w.fx.find<ChipTab>("revenuePillMonth"));
            QVERIFY(spinUntil([&] { return revenue->state()->result()->label == "This month" && !revenue->state()->isLoading(); }));
            RevenueChart* chart = revenue->chart();
            auto* strip = w.fx.find<QScrollArea>("revenueChartScroll")->horizontalScrollBar();
            bringIntoView(screen, chart);
            const QPointF first = chart->pointPosition(0);
            // A step is the pixel distance between neighbouring points, rounded to whole pixels so
            // that it can be used as a scroll bar value.
            const int step = int(std::lround(chart->pointPosition(1).x() - first.x()));
            // The strip must start unscrolled and be able to scroll at least one step, or the next
            // point could not reach the pointer.
            QVERIFY(strip->value() == 0 && strip->maximum() >= step);
            hover(chart, first.toPoint());
            QCOMPARE(chart->touchedIndex(), std::optional<int>(0));
            // Scrolling the strip by one step moves point 1 to where point 0 was, under the still
            // pointer.
            strip->setValue(step);
            QCoreApplication::processEvents();
            QCOMPARE(chart->touchedIndex(), std::optional<int>(1));
            saveSettled(w.fx, screen, "dashboard_revenue_strip_scrolled_520");
        }
    }

    // The summary keeps refreshing under a page pushed over the dashboard,
    // and the refresh asks for nothing but the summary.
    void refreshRunsUnderAPushedPage()
    {
        DashWorld w(1280);
        installCardData(w.fx.backend);
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        // The three card endpoints' request counts are taken once the screen has settled, to show
        // later that the refresh adds none.
        const int cards = int(w.requests("/api/v1/admin/dashboard/revenue-heatmap").size()
            + w.requests("/api/v1/admin/dashboard/sales-by-category").size()
            + w.requests("/api/v1/admin/dashboard/top-sellers").size());
        Timings::current().dashboardRefreshMs = 20;
        // The refresh timer is restarted with the shortened 20 ms period.
        screen->state()->refreshTimer()->start(Timings::current().dashboardRefreshMs);
        // Pushing a page hides the dashboard, and the refresh must go on even though the screen is
        // not visible.
        w.fx.window->pushPage(new QWidget);
        QVERIFY(!screen->isVisible());
        const int before = w.summaryCount();
        for (int n = 1; n <= 3; ++n) {
            // Each 20 ms advance of the fake clock must produce exactly one more summary request:
            // before+1, then +2, then +3.
            w.clock.advance(20);
            QVERIFY(spinUntil([&] { return w.summaryCount() == before + n; }));
        }
        QCOMPARE(int(w.requests("/api/v1/admin/dashboard/revenue-heatmap").size()
                     + w.requests("/api/v1/admin/dashboard/sales-by-category").size()
                     + w.requests("/api/v1/admin/dashboard/top-sellers").size()),
            cards);
    }

    // A failed Week load never leaves today's chart and total under the
    // Week pill: the card shows its failure with Retry, and Retry or the
    // page's next refresh loads Week.
    void revenueFailedRangeShowsItsFailure_data()
    {
        QTest::addColumn<bool>("byRefresh");
        QTest::addColumn<int>("width");
        QTest::newRow("Retry, 1280") << false << 1280;
        QTest::newRow("the next refresh, 700") << true << 700;
    }
    void revenueFailedRangeShowsItsFailure()
    {
        QFETCH(bool, byRefresh);
        QFETCH(int, width);
        DashWorld w(width);
        // Wide windows get a 720 px height and narrower ones 600 px.
        w.fx.resize(width, width >= 1280 ? 720 : 600);
        installCardData(w.fx.backend);
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        RevenueHeatMapCard* revenue = screen->revenueCard();
        QCOMPARE(revenue->state()->result()->label, "Today's total");
        const auto shownAmounts = [&] {
            QStringList out;
            // The total amount label may exist more than once in the card, so only the visible
            // ones count as shown.
            for (PlainLabel* l : revenue->findChildren<PlainLabel*>("revenueTotalAmount"))
                if (l->isVisible())
                    out << l->text();
            return out;
        };
        QVERIFY(!shownAmounts().isEmpty());

        // The revenue card's Week load reads the orders endpoint, so making that endpoint fail
        // makes only Week fail.
        w.fx.backend.on("GET", "/api/v1/admin/orders", FakeResponse::json(500, {{"message", "down"}}));
        bringIntoView(screen, revenue->pills());
        w.fx.click(w.fx.find<ChipTab>("revenuePillWeek"));
        QVERIFY(spinUntil([&] { return revenue->state()->loadFailed() && !revenue->state()->isLoading(); }));
        // After the failure, the pill stays on Week and does not fall back to Today.
        QCOMPARE(revenue->pills()->currentIndex(), dashboard::indexOf(RevenueRange::week));
        auto* explanation = revenue->findChild<PlainLabel*>("revenueExplanation");
        QVERIFY(explanation && explanation->isVisible());
        QCOMPARE(explanation->text(), "Daily revenue from week start to today.");
        QVERIFY(revenue->loadError()->isVisible());
        QCOMPARE(revenue->loadError()->text(), RevenueHeatMapCard::loadFailedText);
        QVERIFY(revenue->loadError()->isRetryShown());
        QVERIFY(!revenue->chart()->isVisible() && revenue->chart()->points().isEmpty());
        QVERIFY(shownAmounts().isEmpty()); // no "Today's total" under Week
        bringIntoView(screen, revenue->loadError());
        saveSettled(w.fx, screen, QStringLiteral("dashboard_revenue_week_failed_%1").arg(width));

        // installCardData is called again to replace the failing orders route.
        installCardData(w.fx.backend); // the backend is back
        // The orders request count is taken before the recovery so the test can require exactly
        // one new read.
        const int weekReads = int(w.requests("/api/v1/admin/orders").size());
        if (byRefresh) {
            Timings::current().dashboardRefreshMs = 20;
            screen->state()->refreshTimer()->start(Timings::current().dashboardRefreshMs);
            w.clock.advance(20);
        } else {
            w.fx.click(revenue->loadError()->retryButton());
        }
        QVERIFY(spinUntil([&] { return !revenue->state()->loadFailed() && !revenue->state()->isLoading(); }));
        QCOMPARE(int(w.requests("/api/v1/admin/orders").size()), weekReads + 1);
        // The single new read must ask for the WEEK time range.
        QCOMPARE(queryOf(w.requests("/api/v1/admin/orders").last(), "time"), "WEEK");
        QCOMPARE(revenue->state()->result()->label, "This week");
        QVERIFY(revenue->chart()->isVisible() && !revenue->loadError()->isVisible());
        QCOMPARE(revenue->chart()->points().size(), 4);
        QCOMPARE(shownAmounts().size(), 1);

        // With Week shown, the refresh leaves the chart alone again.
        Timings::current().dashboardRefreshMs = 20;
        screen->state()->refreshTimer()->start(Timings::current().dashboardRefreshMs);
        // The summary count is taken before the clock advance, so a higher count proves the
        // refresh ran while the orders count stayed put.
        const int summaries = w.summaryCount();
        w.clock.advance(20);
        QVERIFY(spinUntil([&] { return w.summaryCount() > summaries; }));
        QCOMPARE(int(w.requests("/api/v1/admin/orders").size()), weekReads + 1);
    }

    // The grid and the insights by width.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<bool>("sideBySide");
        // Column order is width, number of tile rows, tile height in px, and whether the sales and
        // sellers cards sit side by side. At 1440 px all four tiles share one row.
        QTest::newRow("1440") << 1440 << 1 << 112 << true;
        QTest::newRow("1000") << 1000 << 2 << 126 << true;
        QTest::newRow("700") << 700 << 2 << 135 << false;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QFETCH(int, rowHeight);
        QFETCH(bool, sideBySide);
        DashWorld w(width);
        installCardData(w.fx.backend);
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        QCoreApplication::processEvents();
        // Tile tops are collected as a set, so the number of distinct y values is the number of
        // rows.
        QSet<int> tops;
        for (MetricCard* tile : screen->metricCards()) {
            tops << tile->y();
            QCOMPARE(tile->height(), rowHeight);
        }
        QCOMPARE(tops.size(), rows);
        const QRect sales = screen->salesCard()->geometry();
        const QRect sellers = screen->sellersCard()->geometry();
        // Side by side means the two cards share a top edge and the sales card ends left of the
        // sellers card.
        QCOMPARE(sales.top() == sellers.top() && sales.right() < sellers.left(), sideBySide);
        if (sideBySide)
            QVERIFY(qAbs(sales.width() - sellers.width()) <= 1);
        else
            QVERIFY(sales.bottom() < sellers.top());
        saveSettled(w.fx, screen, QStringLiteral("dashboard_loaded_%1").arg(width));
        // The value is far beyond any page height; QScrollBar clamps it to the maximum, which
        // gives the bottom of the page.
        screen->body()->scrollArea()->verticalScrollBar()->setValue(10000);
        QCoreApplication::processEvents();
        saveSettled(w.fx, screen, QStringLiteral("dashboard_loaded_bottom_%1").arg(width));
    }

    // A long day's hours fit the card from 768 px: no sideways strip, no hour
    // cut at the right, labels that do not run into each other. Narrower
    // windows keep the scrolling strip.
    void revenueHoursFitTheCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("hours");
        QTest::addColumn<bool>("scrolls");
        for (int hours : {21, 24}) {
            // Each window size is run with both 21 and 24 hours. Only the 700x600 window is
            // expected to keep the sideways strip.
            QTest::addRow("1280x720, %d hours", hours) << 1280 << 720 << hours << false;
            QTest::addRow("1600x1000, %d hours", hours) << 1600 << 1000 << hours << false;
            QTest::addRow("1024x768, %d hours", hours) << 1024 << 768 << hours << false;
            QTest::addRow("700x600, %d hours", hours) << 700 << 600 << hours << true;
        }
    }
    void revenueHoursFitTheCard()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, hours);
        QFETCH(bool, scrolls);
        DashWorld w(width, ScreenFixtureOptions{.height = height});
        // The wall clock is set to 40 minutes past hour hours-1 in UTC, so the chart shows hours 0
        // to hours-1. With 21 hours, the time is 20:40 and there are 21 points.
        w.clock.setWall(QDateTime(QDate(2026, 1, 31), QTime(hours - 1, 40), Qt::UTC).toMSecsSinceEpoch());
        installCardData(w.fx.backend);
        Json rows = Json::array();
        for (int h = 0; h < 24; ++h)
            rows.push_back(Json{{"hour", h}, {"revenueMinor", 250000 + 90000 * ((h * 7) % 11)}});
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/revenue-heatmap", FakeResponse::json(200, {{"data", rows}}));
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        RevenueHeatMapCard* card = screen->revenueCard();
        RevenueChart* chart = card->chart();
        QCOMPARE(int(chart->points().size()), hours);
        bringIntoView(screen, chart);
        QCoreApplication::processEvents();

        // The card itself never runs past the page.
        QScrollArea* page = screen->body()->scrollArea();
        // A maximum of 0 means the page itself never scrolls sideways.
        QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
        const QRect cardInPage(card->mapTo(page->viewport(), QPoint(0, 0)), card->size());
        QVERIFY2(cardInPage.right() < page->viewport()->width(), qPrintable(QString::number(cardInPage.right())));

        auto* strip = w.fx.find<QScrollArea>("revenueChartScroll");
        // Every column and its label lie inside the strip's view.
        const auto checkFits = [&](int points) {
            // The strip's scroll bar must have range and be shown exactly when the row expects
            // scrolling. When it scrolls, the fit checks below do not apply.
            QCOMPARE(strip->horizontalScrollBar()->maximum() > 0, scrolls);
            QCOMPARE(strip->horizontalScrollBar()->isVisible(), scrolls);
            if (scrolls)
                return;
            QVERIFY(chart->width() <= strip->viewport()->width());
            for (int i = 0; i < points; ++i) {
                const QPointF at = chart->pointPosition(i);
                // Each point must lie inside the plot area: from its left edge inclusive to its
                // right edge exclusive.
                QVERIFY(at.x() >= chart->plotRect().left() && at.x() < chart->plotRect().right());
            }
            const QList<QPolygonF> labels = chart->bottomLabelShapes();
            // At least every third point must carry a label, so 24 hours need 8 or more labels.
            QVERIFY(labels.size() >= points / 3);
            for (int i = 0; i < labels.size(); ++i) {
                const QRectF bounds = labels[i].boundingRect();
                QVERIFY(bounds.left() >= 0 && bounds.right() <= chart->width() && bounds.bottom() <= chart->height());
                if (i > 0)
                    QVERIFY2(!labels[i].intersects(labels[i - 1]), qPrintable(QString("label %1 overlaps").arg(i)));
            }
        };
        checkFits(hours);
        saveSettled(w.fx, screen, QStringLiteral("dashboard_revenue_%1h_%2x%3").arg(hours).arg(width).arg(height));

        // The month's 31 days likewise.
        if (hours == 24) {
            w.fx.click(w.fx.find<ChipTab>("revenuePillMonth"));
            QVERIFY(spinUntil([&] { return card->state()->result()->label == "This month" && !card->state()->isLoading(); }));
            QCoreApplication::processEvents();
            QCOMPARE(int(chart->points().size()), 31);
            checkFits(31);
            // The month's 31 days need a label step of at least 2, so not every day is labelled.
            QVERIFY(!chart->bottomLabelShapes().isEmpty() && chart->bottomLabelStep() >= 2);
            saveSettled(w.fx, screen, QStringLiteral("dashboard_revenue_month_%1x%2").arg(width).arg(height));
        }
    }

    // The ring's hit test: the middle of a slice picks it, the hole and the
    // outside pick nothing.
    void ringHitTest()
    {
        DashWorld w(1440);
        installCardData(w.fx.backend);
        auto* screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        CategoryRing* ring = screen->salesCard()->ring();
        // Slices 0 to 4 are checked, and the centre of each must map back to its own index.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(ring->sliceAt(ring->sliceCentre(i)), i);
        const QPointF centre = QRectF(ring->rect()).center();
        QCOMPARE(ring->sliceAt(centre), -1);
        // A point 3 px beyond the outer radius, straight above the centre, is outside the ring.
        QCOMPARE(ring->sliceAt(centre + QPointF(0, -(ring->outerRadius(true) + 3))), -1);
        // A point 2 px inside the hole's radius still picks nothing.
        QCOMPARE(ring->sliceAt(centre + QPointF(0, -(ring->holeRadius() - 2))), -1);
    }

    // Started with the backend away (a branch kept from the last run, or none
    // yet): the tiles read "–", the page says the figures could not be
    // loaded, with Retry, and the title no longer says "Loading...". Retry
    // with the backend back loads the list and the figures, and the failure
    // goes.
    void backendDownAtStartUntilRetry_data()
    {
        QTest::addColumn<QString>("storedBranch");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The rows are a stored branch at two sizes, and no stored branch at all.
        QTest::newRow("stored branch 1280x720") << QString(seed::branchId) << 1280 << 720;
        QTest::newRow("stored branch 700x600") << QString(seed::branchId) << 700 << 600;
        QTest::newRow("no branch yet") << QString() << 1280 << 720;
    }
    void backendDownAtStartUntilRetry()
    {
        QFETCH(QString, storedBranch);
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenFixtureOptions options;
        options.selectedBranch = storedBranch;
        options.height = height;
        DashWorld w(width, options);
        const QList<QByteArray> paths = {"/api/v1/menu/branches/me", "/api/v1/admin/dashboard/summary",
            "/api/v1/admin/dashboard/revenue-heatmap", "/api/v1/admin/dashboard/sales-by-category",
            "/api/v1/admin/dashboard/top-sellers", "/api/v1/admin/orders"};
        for (const QByteArray& path : paths)
            w.fx.backend.on("GET", path, FakeResponse::closeConnection());
        auto* screen = w.fx.show(new DashboardScreen);
        LoadFailureView* failure = screen->failureView();
        QVERIFY(spinUntil([&] { return failure->isVisible(); }));
        QCOMPARE(failure->text(), DashboardState::loadFailedText);
        QVERIFY(failure->isRetryShown());
        QStringList values;
        for (MetricCard* tile : screen->metricCards())
            values << tile->value();
        // All four tiles must show ScreenState::unreadFigure and not a zero.
        const QString none = ScreenState::unreadFigure;
        QCOMPARE(values, (QStringList{none, none, none, none}));
        QVERIFY(screen->body()->topBar()->subtitle() != QStringLiteral("Loading..."));
        // Only with a stored branch can the cards settle (into their own failures), so the
        // screenshot is taken just in that case.
        if (!storedBranch.isEmpty()) {
            QVERIFY(spinUntil([&] { return settled(screen); }));
            saveSettled(w.fx, screen, QStringLiteral("dashboard_backend_down_%1x%2").arg(width).arg(height));
        }

        w.fx.backend.installAdminRoutes();
        installCardData(w.fx.backend);
        // The summary route answers with the summary for the branchId in the query, so the figures
        // follow whichever branch the retry selects.
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", [](const FakeRequest& r) {
            return FakeResponse::json(200, summaryOf(queryOf(r, QStringLiteral("branchId"))));
        });
        w.fx.click(failure->retryButton());
        // A non-empty summary shows that the retry reached the backend. The failure view must then
        // be gone.
        QVERIFY(spinUntil([&] { return !screen->state()->summary().empty(); }));
        QVERIFY(!failure->isVisible());
        QCOMPARE(screen->metricCards().first()->value(), QStringLiteral("PKR 12,346"));
        QVERIFY(spinUntil([&] { return screen->body()->topBar()->subtitle() == QStringLiteral("Ovenlark Central"); }));
    }

    // No branch held and the branch list could not be read: the failure with
    // Retry. When the list then comes empty (by Retry, or by the list's own
    // refresh in the background), the page says "No Branch" with neither the
    // skeletons nor the failure, its tiles read "–", and nothing is asked.
    void noBranchListComesEmpty_data()
    {
        QTest::addColumn<bool>("byRetry");
        QTest::newRow("Retry") << true;
        QTest::newRow("background refresh") << false;
    }
    void noBranchListComesEmpty()
    {
        QFETCH(bool, byRetry);
        ScreenFixtureOptions options;
        options.selectedBranch = QString();
        DashWorld w(1280, options);
        // The branch list read fails first, so the screen has no branch and shows its failure.
        w.fx.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::closeConnection());
        auto* screen = w.fx.show(new DashboardScreen);
        LoadFailureView* failure = screen->failureView();
        QVERIFY(spinUntil([&] { return failure->isVisible(); }));

        w.fx.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}));
        if (byRetry)
            w.fx.click(failure->retryButton());
        else
            w.clock.advance(Timings::current().branchRefreshPeriodMs);
        QVERIFY(spinUntil([&] { return screen->body()->topBar()->subtitle() == QStringLiteral("No Branch"); }));
        QVERIFY(spinUntil([&] { return !failure->isVisible(); }));
        // The tiles; the cards keep their loading state until a branch comes.
        QVERIFY(spinUntil([&] { return screen->metricCards().first()->isVisible(); }));
        // The tiles are shown and not their skeletons, even though no figure was read.
        QVERIFY(!screen->metricSkeletons().first()->isVisible());
        for (MetricCard* tile : screen->metricCards())
            QCOMPARE(tile->value(), ScreenState::unreadFigure);
        // Without a branch, no summary request is ever sent.
        QCOMPARE(w.summaryCount(), 0);
    }

    // Placeholders while nothing has come, then the state without figures: a failed
    // summary and empty cards, with their texts; the failed heat map reads
    // as a failure, not as a day without revenue.
    void skeletonAndZeroStates_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
    }
    void skeletonAndZeroStates()
    {
        QFETCH(int, width);
        DashWorld w(width);
        for (const char* path : {"/api/v1/admin/dashboard/summary", "/api/v1/admin/dashboard/revenue-heatmap",
                 "/api/v1/admin/dashboard/sales-by-category", "/api/v1/admin/dashboard/top-sellers"})
            w.fx.backend.on("GET", path, FakeResponse::hang());
        auto* screen = w.fx.show(new DashboardScreen);
        // One summary request shows that the load has begun while the screen still waits.
        QVERIFY(spinUntil([&] { return w.summaryCount() == 1; }));
        QVERIFY(screen->metricSkeletons().first()->isVisible());
        QVERIFY(screen->revenueCard()->state()->showsSkeleton());
        saveSettled(w.fx, screen, QStringLiteral("dashboard_skeleton_%1").arg(width));
        screen->close();
        // The first screen is closed and deleted so the second starts on its own.
        delete screen;

        // Caches are cleared so the second screen loads through the newly scripted routes.
        clearDashboardCaches();
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/summary", FakeResponse::json(500, {{"message", "down"}}));
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/revenue-heatmap", FakeResponse::json(500, {{"message", "down"}}));
        // Sales and sellers answer with empty data, which is a success with nothing to show,
        // unlike the 500 for the summary and the heat map.
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/sales-by-category", FakeResponse::json(200, {{"data", Json::array()}}));
        w.fx.backend.on("GET", "/api/v1/admin/dashboard/top-sellers", FakeResponse::json(200, {{"data", Json::array()}}));
        screen = w.fx.show(new DashboardScreen);
        QVERIFY(spinUntil([&] { return settled(screen); }));
        QStringList values;
        for (MetricCard* tile : screen->metricCards())
            values << tile->value();
        const QString none = ScreenState::unreadFigure;
        QCOMPARE(values, (QStringList{none, none, none, none}));
        // A failed heat map must not show the empty panel, which would read as a day with no
        // revenue. It shows the load error instead, and no total amount.
        QVERIFY(!w.fx.find<CardPanel>("revenueEmpty"));
        QCOMPARE(w.fx.find<MessageState>("revenueLoadError")->text(), RevenueHeatMapCard::loadFailedText);
        QVERIFY(!w.fx.find<PlainLabel>("revenueTotalAmount"));
        QVERIFY(w.fx.find<CardPanel>("salesEmpty"));
        QVERIFY(w.fx.find<CardPanel>("topSellersEmpty"));
        saveSettled(w.fx, screen, QStringLiteral("dashboard_zero_%1").arg(width));
    }
};

OVENLARK_TEST(TestDashboardScreen)
#include "tst_dashboard_screen.moc"

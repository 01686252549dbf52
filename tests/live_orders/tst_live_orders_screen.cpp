// The page as the user sees it: taps on tabs, pills and card buttons, the
// card grid by width, and renders of its states to PNG files in the build
// folder (tests/renders/) for review.

#include "live_orders/live_orders_fixture.h"
#include "support/test_registry.h"

#include "screens/orders/order_details_screen.h"
#include "screens/printing/order_receipt_print_screen.h"
#include "widgets/app_nav.h"

#include "screens/orders/live_orders_screen.h"
#include "services/admin_session.h"
#include "theme/app_theme.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace livetest;

using testsupport::click;

namespace {

// One notch of the mouse wheel down over `viewport`, as staff scroll a list.
void wheelDown(QWidget* viewport)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

Json richOrder(const QString& id, const QString& status, const char* payment, int minutes)
{
    Json o = testsupport::OrderFixture::order(id, seed::branchId, status, minutes, 4350);
    o["paymentMethod"] = payment;
    o["deliveryAddress"] = {{"formattedAddress", "House 14, Street 7, Gulberg III, Lahore"}};
    Json pizza{{"name", "Chicken Tikka Pizza"}, {"quantity", 2}, {"unitPrice", 1450},
        {"variation", {{"groupTitle", "Size"}, {"optionName", "Large"}}},
        {"addOns", {"Olives", "Jalapenos"}},
        {"addOnGroups", Json::array({Json{{"groupName", "Dips"}, {"options", {"Garlic mayo", "Chipotle"}}}})},
        {"selections", {{"crust", "Stuffed"}, {"spice_level", "Hot"}, {"cut", "8 slices"}, {"packaging", "Separate box"}}},
        {"note", "Half with olives only"}};
    o["items"] = Json::array({pizza, Json{{"name", "Garlic Bread"}, {"quantity", 1}, {"unitPrice", 450}},
        Json{{"name", "Mint Margarita"}, {"quantity", 2}, {"lineTotal", 1000}}, Json{{"name", "Brownie"}}});
    return o;
}

} // namespace

class TestLiveOrdersScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void cleanup() { Timings::reset(); }

    void columns_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("window");
        QTest::addColumn<int>("columns");
        QTest::newRow("719") << 719.0 << 1280.0 << 1;
        QTest::newRow("720") << 720.0 << 1280.0 << 2;
        QTest::newRow("1119") << 1119.0 << 1280.0 << 2;
        QTest::newRow("1120") << 1120.0 << 1440.0 << 3;
        QTest::newRow("narrow window") << 740.0 << 767.0 << 1;
    }
    void columns()
    {
        QFETCH(double, available);
        QFETCH(double, window);
        QFETCH(int, columns);
        QCOMPARE(LiveOrdersGrid::columnsFor(available, window), columns);
    }

    void swipeHint_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner, narrow") << "TENANT_OWNER" << 700 << true;
        QTest::newRow("dispatcher, narrow") << "DISPATCHER" << 700 << false;
        QTest::newRow("owner, wide") << "TENANT_OWNER" << 1000 << false;
    }
    void swipeHint()
    {
        QFETCH(QString, role);
        QFETCH(int, width);
        QFETCH(bool, shown);
        ScreenWorld w(role);
        LiveOrdersScreen& screen = w.show(width);
        QCOMPARE(screen.objectName(), QStringLiteral("LiveOrdersScreen"));
        QCOMPARE(screen.swipeHint()->isVisible(), shown);
    }

    // Every order role's app bar names its branch soon after the page opens.
    void appBarNamesTheBranch_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("owner") << "TENANT_OWNER";
        QTest::newRow("manager") << "BRANCH_MANAGER";
        QTest::newRow("dispatcher") << "DISPATCHER";
    }
    void appBarNamesTheBranch()
    {
        QFETCH(QString, role);
        ScreenWorld w(role);
        LiveOrdersScreen& screen = w.show(1280);
        QVERIFY2(spinUntil([&] { return screen.topBar()->subtitle() == QStringLiteral("Ovenlark Central"); }),
                 qPrintable(screen.topBar()->subtitle()));
    }

    // Taps on tabs and pills; a poll that changes nothing rebuilds no card.
    void tapsAndQuietPolls()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 3);
        w.addOrders("d", "DELIVERED", 4);
        Timings::current().orderWatchPeriodMs = 120;
        LiveOrdersScreen& screen = w.show(1280);
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 3; }));
        QCOMPARE(screen.grid()->columns(), 2);
        QVERIFY(!screen.filtersRow()->isVisible());
        QVERIFY(spinUntil([&] { return screen.topBar()->subtitle() == QStringLiteral("Ovenlark Central"); }));
        const int created = screen.grid()->cardsCreated();
        const int polls = w.listCount("NEW", "ALL");
        QVERIFY(spinUntil([&] { return w.listCount("NEW", "ALL") >= polls + 2; }));
        QCOMPARE(screen.grid()->cardsCreated(), created);

        click(screen.chip(AdminOrderBucket::delivered));
        QCOMPARE(w.s().selectedBucket(), AdminOrderBucket::delivered);
        QVERIFY(screen.filtersRow()->isVisible());
        QVERIFY(screen.pill(DeliveredFilter::today)->isSelected());
        click(screen.pill(DeliveredFilter::week));
        QCOMPARE(w.s().deliveredFilter(), DeliveredFilter::week);
        QVERIFY(screen.pill(DeliveredFilter::week)->isSelected());
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 4; }));
        for (LiveOrderCard* c : screen.grid()->cards())
            QVERIFY(!c->primaryButton()->isVisible() && !c->cancelButton()->isVisible());
        click(screen.chip(AdminOrderBucket::delivered));
        QCOMPARE(w.s().deliveredFilter(), DeliveredFilter::today);
    }

    // End to end, the answer held back: Start Cooking shows the card among
    // the preparing orders before the backend has answered (what the answer
    // then does is the actions test's).
    void startCookingMovesBeforeTheAnswer()
    {
        ScreenWorld w;
        w.orders.add(testsupport::OrderFixture::order("o-77", seed::branchId, "ACCEPTED"));
        w.addOrders("n", "PLACED", 1);
        LiveOrdersScreen& screen = w.show(1000);
        QVERIFY(spinUntil([&] { return w.card("o-77") != nullptr; }));
        w.backend.on("PUT", "/api/v1/admin/orders/*/status", FakeResponse::hang());
        LiveOrderCard* card = w.card("o-77");
        QCOMPARE(card->primaryButton()->text(), QStringLiteral("Start Cooking"));
        click(card->primaryButton());
        QVERIFY(spinUntil([&] { return w.card("o-77") == nullptr; }));
        click(screen.chip(AdminOrderBucket::preparing));
        QVERIFY(spinUntil([&] { return w.card("o-77") != nullptr; }));
        QCOMPARE(w.card("o-77")->view().status, QStringLiteral("PREPARING"));
        QCOMPARE(screen.grid()->cards().first()->view().id, QStringLiteral("o-77"));
        QVERIFY(spinUntil([&] { return w.backend.requestsTo("PUT", "/api/v1/admin/orders/o-77/status").size() == 1; }));
    }

    // Details opens the order's details page.
    void detailsOpensThePage()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 1);
        w.show(1000);
        QVERIFY(spinUntil([&] { return w.card("n-000") != nullptr; }));
        click(w.card("n-000")->detailsButton());
        QVERIFY(spinUntil([&] { return qobject_cast<OrderDetailsScreen*>(w.nav->currentPage()) != nullptr; }));
        QCOMPARE(qobject_cast<OrderDetailsScreen*>(w.nav->currentPage())->state()->orderId(), QStringLiteral("n-000"));
    }

    // The print button opens the order's receipt print page.
    void printOpensTheReceiptPage()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 1);
        w.show(1000);
        QVERIFY(spinUntil([&] { return w.card("n-000") != nullptr; }));
        click(w.card("n-000")->printButton());
        QVERIFY(spinUntil([&] { return qobject_cast<OrderReceiptPrintScreen*>(w.nav->currentPage()) != nullptr; }));
        QCOMPARE(qobject_cast<OrderReceiptPrintScreen*>(w.nav->currentPage())->state()->orderId(), QStringLiteral("n-000"));
    }

    // A long list has a place for every row but cards only near the view;
    // scrolling moves the cards along, and the last card answers a click.
    void cardsOnlyNearTheView()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 150);
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 150; }));
        LiveOrdersGrid* grid = screen.grid();
        QScrollBar* bar = screen.ordersList()->verticalScrollBar();
        // Laid out: the grid holds every row and the list scrolls over all of it.
        QVERIFY(spinUntil([&] { return grid->height() == grid->rowRect(149).bottom() + 1 && bar->maximum() > grid->height() / 2; }));
        QVERIFY2(grid->cards().size() < 20, qPrintable(QString::number(grid->cards().size())));
        const int created = grid->cardsCreated();

        // Wheel turns to the end of the list, as staff scroll.
        for (int turn = 0; turn < 2000 && bar->value() < bar->maximum(); ++turn)
            wheelDown(screen.ordersList()->viewport());
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(grid->cards().size() < 20);
        QCOMPARE(grid->cards().last()->view().id, QStringLiteral("n-149"));
        QVERIFY2(grid->cardsCreated() <= created + 10, qPrintable(QString::number(grid->cardsCreated())));

        click(grid->cards().last()->detailsButton());
        QVERIFY(spinUntil([&] { return qobject_cast<OrderDetailsScreen*>(w.nav->currentPage()) != nullptr; }));
        QCOMPARE(qobject_cast<OrderDetailsScreen*>(w.nav->currentPage())->state()->orderId(), QStringLiteral("n-149"));
    }

    // A closed stage's first page that fills the view waits for a scroll
    // near its end before the next page is asked for.
    void nextPageOnScrollNearTheEnd()
    {
        ScreenWorld w;
        w.addOrders("d", "DELIVERED", 25);
        LiveOrdersScreen& screen = w.show(700, 720);
        click(screen.chip(AdminOrderBucket::delivered));
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 10; }));
        QVERIFY(w.settle());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 0);
        QScrollBar* bar = screen.ordersList()->verticalScrollBar();
        QVERIFY(bar->maximum() > LiveOrdersScreen::loadMoreEdgePx);
        while (bar->value() < bar->maximum() - 2 * LiveOrdersScreen::loadMoreEdgePx)
            wheelDown(screen.ordersList()->viewport());
        QVERIFY(w.settle());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 0);
        for (int turn = 0; turn < 100 && bar->value() < bar->maximum(); ++turn)
            wheelDown(screen.ordersList()->viewport());
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 20; }));
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 1);
        // The page that arrived moved the end out of reach: no third page
        // without another scroll, however late the layout comes.
        QVERIFY(w.settle());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "2"), 0);
        QCOMPARE(w.s().rowsModel()->rowCount(), 20);
    }

    // A tall view that the first page does not fill asks for the next page
    // by itself, once, and stops when the list reaches beyond the view.
    void pagesUntilTheViewIsFilled()
    {
        ScreenWorld w;
        w.addOrders("d", "DELIVERED", 25);
        LiveOrdersScreen& screen = w.show(1440, 2600);
        click(screen.chip(AdminOrderBucket::delivered));
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 20; }));
        QVERIFY(w.settle());
        QCOMPARE(w.s().rowsModel()->rowCount(), 20);
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 1);
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "2"), 0);
        QVERIFY(screen.ordersList()->verticalScrollBar()->maximum() > LiveOrdersScreen::loadMoreEdgePx);
    }

    // A failed poll reads as a failure while orders wait: the card keeps its
    // line and says under it that the orders could not be loaded and the
    // page keeps trying; the stage counts stay. The next successful poll
    // brings the cards back and the card goes.
    void failedPollSaysThePageKeepsTrying_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void failedPollSaysThePageKeepsTrying()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const Timings saved = Timings::current();
        auto restore = qScopeGuard([saved] { Timings::current() = saved; });
        ScreenWorld w;
        Timings::current().orderWatchPeriodMs = 150;
        w.addOrders("n", "PLACED", 5);
        bool down = false;
        w.listOverride = [&](const FakeRequest&) -> std::optional<FakeResponse> {
            if (down)
                return FakeResponse::json(500, {{"message", "backend down"}});
            return std::nullopt;
        };
        LiveOrdersScreen& screen = w.show(width, height);
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 5 && screen.grid()->isVisible(); }));
        QVERIFY(spinUntil([&] { return screen.chip(AdminOrderBucket::newOrders)->count() == std::optional<int>(5); }));

        down = true;
        QVERIFY(spinUntil([&] { return w.s().content().phase == StageContent::Phase::error; }));
        QVERIFY(spinUntil([&] { return screen.failureView()->isVisible(); }));
        QVERIFY(!screen.messageCard()->isVisible());
        QCOMPARE(screen.failureView()->heading(), QStringLiteral("No orders available right now."));
        QCOMPARE(screen.failureView()->text(),
            QStringLiteral("The orders could not be loaded. This page keeps trying."));
        QVERIFY(!screen.failureView()->isRetryShown()); // it keeps trying by itself
        QVERIFY(!screen.grid()->isVisible());
        QCOMPARE(screen.chip(AdminOrderBucket::newOrders)->count(), std::optional<int>(5));
        w.save(QStringLiteral("live_orders_poll_failed_%1x%2").arg(width).arg(height));

        // Still failing: it keeps trying, and says so.
        const int tried = w.listCount("NEW");
        QVERIFY(spinUntil([&] { return w.listCount("NEW") >= tried + 2; }));
        QVERIFY(screen.failureView()->isVisible());

        down = false;
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 5 && screen.grid()->isVisible(); }));
        QVERIFY(!screen.messageCard()->isVisible());
        QVERIFY(!screen.failureView()->isVisible());
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("700") << 700;
    }
    void renders()
    {
        QFETCH(int, width);
        const QString tag = QString::number(width);
        ScreenWorld w;
        w.orders.add(richOrder("rev-1", "PLACED", "bank-transfer", 3));
        w.orders.add(richOrder("acc-2", "ACCEPTED", "cod", 12));
        Json unknown = richOrder("unk-3", "AWAITING_PICKUP", "card", 40);
        w.orders.add(testsupport::OrderFixture::order("n-4", seed::branchId, "PLACED", 1));
        w.addOrders("p", "PREPARING", 2);
        w.addOrders("r", "READY", 1);
        w.addOrders("x", "DISPATCHED", 1);
        w.addOrders("d", "DELIVERED", 14);
        FakeGate lists; // the page shows its placeholders until the lists are let go
        w.listGate = lists;
        LiveOrdersScreen& screen = w.show(width);
        w.save("live_orders_" + tag + "_placeholders");
        lists.release();
        w.listGate.reset();
        QVERIFY(w.ready());
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 3; }));
        w.save("live_orders_" + tag + "_new");
        for (AdminOrderBucket stage : {AdminOrderBucket::preparing, AdminOrderBucket::ready, AdminOrderBucket::dispatched}) {
            click(screen.chip(stage));
            QVERIFY(w.ready());
            QVERIFY(w.settle());
            w.save("live_orders_" + tag + "_" + order_record::name(stage));
        }
        click(screen.chip(AdminOrderBucket::delivered));
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() >= 10 && !w.s().terminalLoadingMore(); }));
        QVERIFY(w.settle());
        w.save("live_orders_" + tag + "_delivered");
        click(screen.chip(AdminOrderBucket::cancelled));
        QVERIFY(w.ready());
        QVERIFY(w.settle());
        w.save("live_orders_" + tag + "_cancelled_empty");
        // The unknown status, shown where the backend lists it.
        w.orders.add(unknown);
        w.listOverride = [&](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") == "READY")
                return FakeResponse::json(200, {{"content", Json::array({unknown})}});
            return std::nullopt;
        };
        click(screen.chip(AdminOrderBucket::ready));
        QVERIFY(spinUntil([&] { return w.card("unk-3") != nullptr; }));
        QVERIFY(w.settle());
        w.save("live_orders_" + tag + "_unknown_status");
        w.listOverride = [](const FakeRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(500, {{"message", "boom"}});
        };
        click(screen.chip(AdminOrderBucket::dispatched));
        QVERIFY(spinUntil([&] { return w.s().content().phase == StageContent::Phase::error; }));
        QVERIFY(w.settle());
        w.save("live_orders_" + tag + "_error");
        QVERIFY(screen.failureView()->isVisible());
        QCOMPARE(screen.failureView()->heading(), LiveOrdersState::noOrdersText);
        QCOMPARE(screen.failureView()->text(), LiveOrdersState::pollFailedText);
    }
};

OVENLARK_TEST(TestLiveOrdersScreen)
#include "tst_live_orders_screen.moc"

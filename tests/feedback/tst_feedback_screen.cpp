// The feedback page driven as staff use it: a star chip, a card that opens
// its order and the way back; the loading, list, empty and error states in
// each width class, and renders of every state.

#include "feedback/feedback_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_registry.h"

#include "screens/feedback/feedback_screen.h"
#include "screens/feedback/feedback_state.h"
#include "screens/feedback/feedback_widgets.h"
#include "screens/orders/order_details_screen.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"

#include <QScrollArea>
#include <QVariantAnimation>

#include <QSet>

using namespace feedbacktest;
using testsupport::ScreenFixture;

namespace {

// Five reviews: two listed under 5 Star (one opens " ord-0996 "), one under
// 3 Star, one without an order, one without ratings.
Json fiveReviews()
{
    Json opens = review("a", 4, 5, {{"orderId", " ord-0996 "}, {"orderNumber", "996"}});
    Json noOrder = review("b", 5, 5);
    noOrder.erase("orderId");
    noOrder.erase("orderNumber");
    return Json::array({opens, noOrder, review("c", 5, Json()), review("d", 2, 1),
        review("e", Json(), Json(), {{"customerPhone", ""}, {"createdAt", "not a date"}})});
}

void answer(ScreenFixture& world, const Json& content)
{
    world.backend.on("GET", kReviewsPattern, FakeResponse::json(200, {{"content", content}}));
}

int reviewLoads(const ScreenFixture& world) { return world.count("GET", kReviewsPrefix); }

// Waits until the header's second line has come in and the content is laid out.
void settle(FeedbackScreen* screen)
{
    AppTopBar* bar = screen->body()->topBar();
    spinUntil([&] { return bar->subtitle() != QStringLiteral("Loading..."); });
    spinUntil([&] { return bar->subtitleAnimation()->state() != QAbstractAnimation::Running; });
    testsupport::waitSettled(screen->body()); // the rebuilt content is laid out before it is measured or clicked
}

FeedbackScreen* open(ScreenFixture& world)
{
    auto* screen = world.show(new FeedbackScreen);
    spinUntil([&] { return !screen->state()->isLoading(); });
    spinUntil([&] { return screen->builtLayout().has_value(); });
    settle(screen);
    return screen;
}

QStringList shownOrders(FeedbackScreen* screen)
{
    QStringList lines;
    for (FeedbackCard* card : screen->cards())
        lines << FeedbackState::orderLine(card->review());
    return lines;
}

FeedbackCard* cardNamed(FeedbackScreen* screen, const QString& customer)
{
    for (FeedbackCard* card : screen->cards()) {
        if (card->review().customerName == customer)
            return card;
    }
    return nullptr;
}

// The distinct left edges of the shown cards (one per column).
QSet<int> columnsOf(const QList<QWidget*>& widgets)
{
    QSet<int> xs;
    for (QWidget* w : widgets)
        xs.insert(w->mapTo(w->window(), QPoint(0, 0)).x());
    return xs;
}

template <typename T>
QList<QWidget*> asWidgets(const QList<T*>& list)
{
    QList<QWidget*> out;
    for (T* w : list)
        out << w;
    return out;
}

// The gap on each side of `inner` within `outer` (centred: equal).
std::pair<int, int> sideGaps(QWidget* inner, QWidget* outer)
{
    const QPoint at = inner->mapTo(outer, QPoint(0, 0));
    return {at.x(), outer->width() - at.x() - inner->width()};
}

class FeedbackScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppNav::resetForTests();
    }

    // The 5 Star chip, a card, its order's page, and back to the same list
    // without a reload.
    void filterOpenOrderAndBack()
    {
        ScreenFixture world(1440);
        answer(world, fiveReviews());
        FeedbackScreen* screen = open(world);
        QCOMPARE(screen->cards().size(), 5);
        QCOMPARE(reviewLoads(world), 1);

        ScreenFixture::click(screen->filterBar()->chip(FeedbackScreen::chipOf(5)));
        QVERIFY(spinUntil([&] { return screen->cards().size() == 2; }));
        QCOMPARE(screen->state()->starFilter(), 5);
        QCOMPARE(shownOrders(screen), (QStringList{"Order #996", "Order #--"}));
        // The chosen chip again changes nothing; no chip loads.
        ScreenFixture::click(screen->filterBar()->chip(FeedbackScreen::chipOf(5)));
        ScreenFixture::click(screen->filterBar()->chip(FeedbackScreen::chipOf(3)));
        QVERIFY(spinUntil([&] { return shownOrders(screen) == QStringList{"Order #1000"}; }));
        ScreenFixture::click(screen->filterBar()->chip(FeedbackScreen::chipOf(5)));
        QVERIFY(spinUntil([&] { return screen->cards().size() == 2; }));
        QVERIFY(!screen->state()->isLoading()); // a load would be under way at once
        testsupport::flushEvents();
        QCOMPARE(reviewLoads(world), 1);

        // A card without an order has no chevron and does nothing.
        FeedbackCard* noOrder = cardNamed(screen, "Customer b");
        QVERIFY(noOrder);
        QVERIFY(!noOrder->findChild<QWidget*>("openChevron"));
        ScreenFixture::click(noOrder);
        testsupport::flushEvents();
        QCOMPARE(world.nav()->currentPage(), screen);

        FeedbackCard* opens = cardNamed(screen, "Customer a");
        QVERIFY(opens && opens->findChild<QWidget*>("openChevron"));
        ScreenFixture::click(opens);
        QVERIFY(spinUntil([&] {
            return qobject_cast<OrderDetailsScreen*>(world.nav()->currentPage()) && !world.nav()->isTransitionRunning();
        }));
        auto* details = qobject_cast<OrderDetailsScreen*>(world.nav()->currentPage());
        QCOMPARE(details->state()->orderId(), QStringLiteral("ord-0996"));
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/admin/orders/ord-0996") == 1; }));

        AppBackButton* back = nullptr;
        for (AppBackButton* b : details->findChildren<AppBackButton*>()) {
            if (b->isVisible())
                back = b;
        }
        ScreenFixture::click(back);
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen && !world.nav()->isTransitionRunning(); }));
        QCOMPARE(screen->state()->starFilter(), 5);
        QCOMPARE(screen->cards().size(), 2);
        QCOMPARE(reviewLoads(world), 1);
    }

    // The content of each state in each width class: one column below 768,
    // one centred at 640 from 768, two (centred at 1080) from 1180; the
    // filter bar with the same limit; five, five and six placeholders.
    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("maxWidth"); // 0: the full width
        QTest::addColumn<int>("placeholders");
        QTest::newRow("700") << 700 << 900 << 1 << 0 << 5;
        QTest::newRow("1000") << 1000 << 900 << 1 << 640 << 5;
        QTest::newRow("1280x720") << 1280 << 720 << 2 << 1080 << 6;
        QTest::newRow("1440") << 1440 << 900 << 2 << 1080 << 6;
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        QFETCH(int, maxWidth);
        QFETCH(int, placeholders);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        const QString tag = height == 720 ? QStringLiteral("1280x720") : QString::number(width);
        {
            // Loading: placeholders while nothing is shown, refresh disabled.
            ScreenFixture world(width, options);
            world.backend.on("GET", kReviewsPattern, FakeResponse::hang());
            auto* loading = world.show(new FeedbackScreen);
            QVERIFY(spinUntil([&] { return reviewLoads(world) == 1; }));
            settle(loading);
            const QList<FeedbackCardSkeleton*> skeletons
                = loading->contentColumn()->findChildren<FeedbackCardSkeleton*>();
            QCOMPARE(skeletons.size(), placeholders);
            QCOMPARE(columnsOf(asWidgets(skeletons)).size(), columns);
            QWidget* column = loading->contentColumn();
            const auto [left, right] = sideGaps(column, column->parentWidget());
            QVERIFY(qAbs(left - right) <= 1);
            QVERIFY(!loading->refreshButton()->isEnabled());
            world.save("feedback_loading_" + tag);
        }

        ScreenFixture listWorld(width, options);
        Json content = fiveReviews();
        for (int i = 0; i < 4; ++i)
            content.push_back(review(QString("x%1").arg(i), 5, 4,
                {{"food", {{"rating", 5}, {"text", std::string(i == 0 ? 260 : 20, 'a') + " crispy"}}}}));
        answer(listWorld, content);
        FeedbackScreen* screen = open(listWorld);
        QVERIFY(screen->refreshButton()->isEnabled());
        const QList<FeedbackCard*> cards = screen->cards();
        QCOMPARE(cards.size(), 9);
        QCOMPARE(columnsOf(asWidgets(cards)).size(), columns);
        if (columns == 2) {
            // Nine cards: the last row's right cell stays empty, the last card keeps half the width.
            QCOMPARE(cards.last()->width(), cards.first()->width());
        }
        QWidget* column = screen->contentColumn();
        QWidget* host = column->parentWidget();
        // A note without spaces wraps inside its card: no card leaves the page.
        const QWidget* viewport = screen->body()->scrollArea()->viewport();
        for (FeedbackCard* card : cards)
            QVERIFY(card->mapTo(screen, QPoint(card->width(), 0)).x() <= viewport->mapTo(screen, QPoint(viewport->width(), 0)).x());
        // ... and shows all of its lines.
        for (QLabel* note : cards.at(5)->findChildren<QLabel*>("noteText"))
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
        const auto [left, right] = sideGaps(column, host);
        QVERIFY2(qAbs(left - right) <= 1, qPrintable(QString("%1 / %2").arg(left).arg(right)));
        if (maxWidth > 0)
            QVERIFY(column->width() <= maxWidth);
        if (maxWidth == 0 || host->width() <= maxWidth)
            QCOMPARE(column->width(), host->width());
        ChipTabBar* bar = screen->filterBar();
        QCOMPARE(bar->maximumWidth(), maxWidth > 0 ? maxWidth : QWIDGETSIZE_MAX);
        const auto [barLeft, barRight] = sideGaps(bar, bar->parentWidget());
        QVERIFY(qAbs(barLeft - barRight) <= 1);
        for (int chip = 0; chip < 6; ++chip)
            QVERIFY(bar->chip(chip)->isVisible());
        listWorld.save("feedback_list_all_" + tag);
        for (int stars = 5; stars >= 1; --stars) {
            ScreenFixture::click(bar->chip(FeedbackScreen::chipOf(stars)));
            spinUntil([&] { return screen->builtLayout() && screen->state()->starFilter() == stars; });
            QVERIFY(listWorld.waitStill());
            if (width == 1440 || stars == 5)
                listWorld.save(QStringLiteral("feedback_list_%1star_%2").arg(stars).arg(tag));
        }
        // 1 Star lists none: the empty state.
        QVERIFY(screen->messageState());
        QCOMPARE(screen->messageState()->heading(), FeedbackScreen::emptyTitle);
        QCOMPARE(screen->messageState()->text(), FeedbackScreen::emptyMessage);
        listWorld.save("feedback_empty_" + tag);
    }

    // A failed load with nothing shown: the error state, whose texts are the
    // page's own; a bad gateway opens the shared dialog and leaves "No
    // feedback yet"; a failed refresh keeps the list.
    void failures()
    {
        ScreenFixture world(1000);
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(500, {{"message", "database exploded"}}));
        FeedbackScreen* screen = open(world);
        QVERIFY(screen->messageState());
        QCOMPARE(screen->messageState()->kind(), MessageState::Kind::error);
        QCOMPARE(screen->messageState()->heading(), FeedbackScreen::errorTitle);
        QCOMPARE(screen->messageState()->text(), FeedbackState::errorMessage);
        QVERIFY(screen->messageState()->isRetryShown());
        QCOMPARE(testsupport::toastText(), QString());
        world.save("feedback_error_1000");
        world.resize(1440);
        world.save("feedback_error_1440");
        world.resize(700);
        world.save("feedback_error_700");

        world.backend.on("GET", kReviewsPattern, FakeResponse::json(502, {{"message", "bad gateway"}}));
        ScreenFixture::click(screen->refreshButton());
        QVERIFY(world.topDialog<ServiceUnavailableDialog>());
        QVERIFY(spinUntil([&] { return !screen->state()->isLoading(); }));
        QVERIFY(spinUntil([&] { return screen->messageState() && screen->messageState()->kind() == MessageState::Kind::empty; }));
        QCOMPARE(screen->messageState()->heading(), FeedbackScreen::emptyTitle);
        world.nav()->topDialog()->reject();
        spinUntil([&] { return !world.nav()->topDialog(); });

        answer(world, fiveReviews());
        ScreenFixture::click(screen->refreshButton());
        QVERIFY(spinUntil([&] { return screen->cards().size() == 5; }));
        // A refresh that fails keeps the list, with no error state; the
        // refresh stays disabled while it runs.
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(500, {{"message", "x"}}).after(200));
        const int before = reviewLoads(world);
        ScreenFixture::click(screen->refreshButton());
        QVERIFY(!screen->refreshButton()->isEnabled());
        QCOMPARE(screen->cards().size(), 5);
        QVERIFY(spinUntil([&] { return reviewLoads(world) == before + 1 && !screen->state()->isLoading(); }));
        QVERIFY(screen->refreshButton()->isEnabled());
        QVERIFY(testsupport::waitSettled(screen->body()));
        QCOMPARE(screen->cards().size(), 5);
        QVERIFY(!screen->messageState());
    }

    // Retry in place of a failed list reads it again, and the list replaces
    // the failure.
    void retryAfterAFailure()
    {
        ScreenFixture world(1000);
        world.backend.on("GET", kReviewsPattern, FakeResponse::json(500, {{"message", "database exploded"}}));
        FeedbackScreen* screen = open(world);
        QVERIFY(screen->messageState() && screen->messageState()->isRetryShown());
        answer(world, fiveReviews());
        const int before = reviewLoads(world);
        ScreenFixture::click(screen->messageState()->retryButton());
        QVERIFY(spinUntil([&] { return screen->cards().size() == 5; }));
        QCOMPARE(reviewLoads(world), before + 1);
        QVERIFY(!screen->messageState());
    }

    // The header names the branch and follows a branch chosen elsewhere.
    void headerFollowsTheBranch()
    {
        ScreenFixture world(1280);
        answer(world, fiveReviews());
        FeedbackScreen* screen = open(world);
        AppTopBar* bar = screen->body()->topBar();
        QCOMPARE(bar->title(), FeedbackScreen::title);
        QVERIFY(spinUntil([&] { return bar->subtitle() == QStringLiteral("Ovenlark Central"); }));
        const int before = reviewLoads(world);
        BranchService::instance().setSelectedBranchIdForApi(seed::secondBranchId);
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        QVERIFY(spinUntil([&] { return bar->subtitle() == QStringLiteral("Ovenlark Harbour"); }));
        QVERIFY(spinUntil([&] { return reviewLoads(world) == before + 1 && !screen->state()->isLoading(); }));
        QByteArray last;
        for (const FakeRequest& r : world.backend.requests()) {
            if (r.path.startsWith(kReviewsPrefix))
                last = r.path;
        }
        QCOMPARE(last, kReviewsPrefix + seed::secondBranchId.toUtf8());
    }
};

} // namespace

OVENLARK_TEST(FeedbackScreenTest)
#include "tst_feedback_screen.moc"

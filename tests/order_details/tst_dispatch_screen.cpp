/*
 * Drives the dispatch page inside a navigator window over a fake orders backend. Each test opens
 * the page, waits past its skeleton, and watches the list requests the page sends to the admin
 * orders route, the cards it builds (found by the object name "dispatchCard:" plus the id) and the
 * toasts its actions raise. The tests cover the Ready and Dispatched toggles, polls that keep
 * unchanged cards, lenient card values, one action per click or gesture, refusal and failure
 * texts, closing during a poll, the lock while details are open, and the skeleton, empty and error
 * placeholders. AlarmGuard swaps in a counting worker so a test can see how many alarm refreshes
 * an action asks for.
 */
#include "order_details/details_fixture.h"
#include "support/test_registry.h"

#include "screens/orders/dispatch_screen.h"
#include "screens/orders/order_details_screen.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "widgets/app_buttons.h"
#include "widgets/gesture_lock.h"
#include "widgets/load_failure_view.h"
#include "widgets/status_pill.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QScopeGuard>
#include <QUrlQuery>

using detailstest::click;
using detailstest::saveRender;
using detailstest::toastText;
using detailstest::Window;
using testsupport::FakeResponse;
using testsupport::OrderFixture;
using testsupport::flushEvents;
using testsupport::spin;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

// Every list fetch and poll is a GET to this path, told apart only by its query.
const QByteArray listPath = "/api/v1/admin/orders";

// Counts the alarm refreshes an action asks for.
struct CountingWorker : LiveOrderAlarmService::Worker {
    // Counts refreshNow calls. setEnabled does nothing, so enabling the service starts no real
    // work.
    int refreshes = 0;
    QCoro::Task<void> setEnabled(bool) override { co_return; }
    QCoro::Task<void> refreshNow() override
    {
        ++refreshes;
        co_return;
    }
};

struct AlarmGuard {
    CountingWorker worker;
    // Installs the worker before enabling the service. The destructor disables the service before
    // removing the worker, so the service never runs without one.
    AlarmGuard()
    {
        LiveOrderAlarmService::installWorker(&worker);
        testsupport::runTask(LiveOrderAlarmService::instance().setEnabled(true));
    }
    ~AlarmGuard()
    {
        testsupport::runTask(LiveOrderAlarmService::instance().setEnabled(false));
        LiveOrderAlarmService::installWorker(nullptr);
    }
};

QList<QUrlQuery> listQueries(const Window& w)
{
    QList<QUrlQuery> out;
    for (const auto& r : w.world.backend.requestsTo("GET", listPath))
        out << QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
    return out;
}

QWidget* card(DispatchScreen* page, const QString& id)
{
    // Returns nullptr once the card is gone. Tests wait on this to see cards appear and disappear.
    return page->ordersArea()->findChild<QWidget*>(QStringLiteral("dispatchCard:") + id);
}

QString text(QWidget* root, const char* name)
{
    auto* l = root ? root->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// The heading and the text of the failure shown in place of the orders; none without one.
QStringList failureLines(QWidget* root)
{
    auto* view = root ? root->findChild<LoadFailureView*>() : nullptr;
    // Only an error-kind view counts. Another kind of message state gives an empty list.
    if (!view || view->kind() != MessageState::Kind::error)
        return {};
    return {view->heading(), view->text()};
}

DispatchScreen* open(Window& w)
{
    auto* page = w.pushPage(new DispatchScreen());
    // The result of spinUntil is not checked here. Callers assert on the view or on the cards.
    spinUntil([&] { return page->state()->view() != DispatchState::View::skeleton; });
    return page;
}

} // namespace

class TestDispatchScreen : public QObject {
    Q_OBJECT

private slots:
    // Clears any branch chosen in an earlier test, so firstBranchBecomesSelected starts with none.
    void init() { BranchService::resetForTests(); }

    // The first request, the toggles and a branch-list delivery.
    void listsAndRefetches()
    {
        Window w(1100, 800);
        w.world.orders.seed();
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        // The first request asks for the Ready bucket, 20 rows, all times and the selected branch.
        const QUrlQuery first = listQueries(w).first();
        QCOMPARE(first.queryItemValue("bucket"), QStringLiteral("READY"));
        QCOMPARE(first.queryItemValue("size"), QStringLiteral("20"));
        QCOMPARE(first.queryItemValue("time"), QStringLiteral("ALL"));
        QCOMPARE(first.queryItemValue("branchId"), seed::branchId);
        QCOMPARE(card(page, "b1-ready")->findChild<QAbstractButton*>("action")->text(), QStringLiteral("Dispatch"));
        // Ready is the toggle selected when the page opens.
        QVERIFY(page->readyToggle()->property("selected").toBool());
        saveRender(w.nav.get(), QStringLiteral("dispatch_ready"));

        // "Ready" again refetches at once (well before the 6-second poll).
        int before = listQueries(w).size();
        click(page->readyToggle());
        QVERIFY(spinUntil([&] { return listQueries(w).size() > before; }, 1500));

        // A branch-list delivery rebuilds and refetches.
        before = listQueries(w).size();
        // Republishing the current branches looks to the page like a fresh delivery.
        emit BranchService::instance().branchesStream()->published(BranchService::instance().branches());
        QVERIFY(spinUntil([&] { return listQueries(w).size() > before; }, 1500));

        // A poll of the Ready list still under way may land after the new
        // query: look for the Dispatched query among those sent since the click.
        before = listQueries(w).size();
        click(page->dispatchedToggle());
        QVERIFY(spinUntil([&] { return card(page, "b1-dispatched") != nullptr; }));
        // Only requests sent since the click are searched, since a poll of the Ready list may
        // arrive after the Dispatched one.
        const QList<QUrlQuery> since = listQueries(w).mid(before);
        QVERIFY(std::any_of(since.begin(), since.end(),
                            [](const QUrlQuery& q) { return q.queryItemValue("bucket") == QStringLiteral("DISPATCHED"); }));
        QCOMPARE(card(page, "b1-dispatched")->findChild<QAbstractButton*>("action")->text(),
                 QStringLiteral("Mark Delivered"));
        // In the Dispatched view the Ready card is gone and the action reads "Mark Delivered".
        QVERIFY(!card(page, "b1-ready"));
        saveRender(w.nav.get(), QStringLiteral("dispatch_dispatched"));
    }

    // Polls that bring the same list keep the cards as they are (no rebuild).
    void unchangedPollKeepsCards()
    {
        const Timings saved = Timings::current();
        // The guard puts the old timings back however the test ends. The 40 ms period gives
        // several polls within a short wait.
        auto restore = qScopeGuard([saved] { Timings::current() = saved; });
        Timings::current().orderWatchPeriodMs = 40;
        Window w(1100, 800);
        w.world.orders.seed();
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        // Once the page's latest watch has answered, later polls repeat it.
        int before = listQueries(w).size();
        // Waits for two more polls, so the page's latest watch has been answered at least once.
        QVERIFY(spinUntil([&] { return listQueries(w).size() >= before + 2; }));
        // A QPointer turns null if the card is deleted. A rebuild would therefore fail the
        // comparison below, even if a new card reused the address.
        const QPointer<QWidget> shown = card(page, "b1-ready");
        before = listQueries(w).size();
        QVERIFY(spinUntil([&] { return listQueries(w).size() >= before + 3; }));
        // The poll in hand has been applied when its fetch has ended.
        QVERIFY(spinUntil([&] { return !page->state()->watch()->isFetching(); }));
        flushEvents();
        // The same widget after three more polls means unchanged lists did not rebuild the cards.
        QCOMPARE(card(page, "b1-ready"), shown.data());
    }

    void firstBranchBecomesSelected()
    {
        // Opened with no selected branch. The page picks the seed branch and stores it in
        // BranchService, both as the selected branch and as the branch for API calls.
        Window w(1100, 800, true, QString());
        w.world.orders.seed();
        auto* page = w.pushPage(new DispatchScreen());
        QVERIFY(spinUntil([&] { return page->state()->branchId().has_value(); }));
        QCOMPARE(*page->state()->branchId(), seed::branchId);
        QCOMPARE(BranchService::instance().selectedBranchId(), std::optional<QString>(seed::branchId));
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(seed::branchId));
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
    }

    // The card's values read leniently.
    void cardValues()
    {
        Window w(1100, 800);
        Json a = OrderFixture::order("o-a", seed::branchId, "READY");
        // "1250" as text still reads as 1250 and is shown grouped as "PKR 1,250".
        a["total"] = "1250";
        Json b = OrderFixture::order("o-b", seed::branchId, "READY");
        // "12.5" is shown as "PKR 0", with no failure. Without orderNumber the title is just
        // "Order #".
        b["total"] = "12.5";
        b.erase("orderNumber");
        b.erase("createdAt");
        w.world.orders.add(a);
        w.world.orders.add(b);
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "o-b") != nullptr; }));
        QCOMPARE(text(card(page, "o-a"), "total"), QStringLiteral("Total: PKR 1,250"));
        QCOMPARE(text(card(page, "o-b"), "total"), QStringLiteral("Total: PKR 0"));
        QCOMPARE(text(card(page, "o-a"), "title"), QStringLiteral("Order #O-A"));
        QCOMPARE(text(card(page, "o-b"), "title"), QStringLiteral("Order #"));
        // The card's time has no year, so the current year is prefixed to parse it. Without
        // createdAt it must be within two minutes of now.
        const QDateTime shown = QDateTime::fromString(QString::number(QDate::currentDate().year()) + QLatin1Char(' ')
                                                          + text(card(page, "o-b"), "time"),
                                                      QStringLiteral("yyyy dd MMM, hh:mm AP"));
        QVERIFY2(shown.isValid(), qPrintable(text(card(page, "o-b"), "time")));
        QVERIFY(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(card(page, "o-a")->findChild<StatusPill*>("status")->label(), QStringLiteral("READY"));
    }

    // The action: DISPATCH sent, "Dispatch done.", the alarm refreshed.
    void actionSucceeds()
    {
        Window w(1100, 800);
        AlarmGuard alarm; // after the world, which resets the services
        w.world.orders.seed();
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        // Every watch the page started has fetched (and been answered) before
        // the action, so no answer taken before the action lands after it.
        QVERIFY(spinUntil([&] { return listQueries(w).size() >= page->state()->watchesStarted(); }));
        QVERIFY(spinUntil([&] { return !page->state()->watch()->isFetching(); }));
        flushEvents();
        click(card(page, "b1-ready")->findChild<QWidget*>("action"));
        QVERIFY(spinUntil([] { return toastText() == QStringLiteral("Dispatch done."); }));
        // The card leaves with the next poll, not at once.
        QVERIFY(card(page, "b1-ready"));
        const auto puts = w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-ready/status");
        QCOMPARE(puts.size(), 1);
        // The body's action is DISPATCH, and the fake store moves the order to DISPATCHED.
        QCOMPARE(json::textAt(*puts[0].json(), {"action"}), QStringLiteral("DISPATCH"));
        QCOMPARE(w.world.orders.statusOf("b1-ready"), QStringLiteral("DISPATCHED"));
        spinUntil([&] { return alarm.worker.refreshes >= 1; });
        // The action asks for exactly one alarm refresh.
        QCOMPARE(alarm.worker.refreshes, 1);
    }

    // A double click on a card's action sends it once; the page's buttons
    // show busy until the answer.
    void doubleClickSendsOneAction()
    {
        Window w(1100, 800);
        w.world.orders.seed();
        testsupport::FakeGate dispatched; // the action runs while the card is looked at
        w.world.orders.statusGate = dispatched;
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        auto* action = card(page, "b1-ready")->findChild<AppButtonBase*>("action");
        // Both clicks land while the first PUT is held at the gate.
        testsupport::doubleClick(action);
        QVERIFY(page->state()->actions().isBusy("b1-ready"));
        QVERIFY(action->isVisible());
        // While busy, the action stays visible but disabled.
        QVERIFY(!action->isEnabled());
        dispatched.release();
        QVERIFY(spinUntil([] { return toastText() == QStringLiteral("Dispatch done."); }));
        // After release, only one PUT has reached the backend.
        QCOMPARE(w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-ready/status").size(), 1);
        QVERIFY(!page->state()->actions().isBusy("b1-ready"));
    }

    // One gesture acts once: the second press of a double click that comes
    // after the first action's answer, and after a poll that took the order
    // off the list, lands on the same card, which keeps its place for the
    // gesture; the order below is not dispatched.
    void secondPressAfterTheAnswerActsOnNothing()
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const auto restore = qScopeGuard([interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); });
        // A 4-second double-click interval keeps the second press part of the same gesture, even
        // after the action's answer and a poll. The guard restores the interval.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(4000);
        Window w(1100, 800);
        w.world.orders.add(OrderFixture::order("r-1", seed::branchId, "READY", 1));
        w.world.orders.add(OrderFixture::order("r-2", seed::branchId, "READY", 2));
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "r-1") && card(page, "r-2"); }));
        // Uses whichever card is first in the layout, and remembers the action's centre in window
        // coordinates for the second press.
        QWidget* firstCard = page->ordersArea()->layout()->itemAt(0)->widget();
        const QString acted = firstCard->objectName().section(':', 1);
        const QString other = acted == "r-1" ? "r-2" : "r-1";
        auto* action = firstCard->findChild<QWidget*>("action");
        const QPoint at = action->mapTo(w.nav.get(), action->rect().center());
        click(action);
        QVERIFY(spinUntil([] { return toastText() == QStringLiteral("Dispatch done."); }));
        // A poll that no longer lists the order.
        click(page->readyToggle());
        QVERIFY(spinUntil([&] {
            const QList<Json>& rows = page->state()->rows();
            return std::none_of(rows.cbegin(), rows.cend(), [&](const Json& r) { return DispatchState::rowId(r) == acted; });
        }));
        QWidget* under = w.nav->childAt(at);
        QVERIFY(under);
        // The acted card keeps its place under the pointer while the gesture lasts, though the
        // rows no longer list it.
        QVERIFY(card(page, acted) && card(page, acted)->isAncestorOf(under));
        testsupport::secondPressOfDoubleClick(under);
        flushEvents();
        // The second press does nothing. The lock is released within 10 seconds, and only then
        // does the card leave.
        QVERIFY(spinUntil([&] { return !page->gestureLock()->isHeld(); }, 10000));
        QVERIFY(spinUntil([&] { return card(page, acted) == nullptr; })); // the list shows the poll now
        QCOMPARE(w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/" + acted.toUtf8() + "/status").size(), 1);
        // The order below was never dispatched: no PUT for it, and it is still READY.
        QVERIFY(w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/" + other.toUtf8() + "/status").isEmpty());
        QCOMPARE(w.world.orders.statusOf(other), QStringLiteral("READY"));
    }

    // A status the console has no name for reads in words, and the
    // backend's refusal to dispatch it says where the order is.
    void unnamedStatusAndRefusal()
    {
        Window w(1100, 800);
        const Json odd = OrderFixture::order("aw-1", seed::branchId, "AWAITING_PICKUP");
        w.world.orders.add(odd);
        // The list route is replaced so it returns only this order.
        w.world.backend.on("GET", listPath, FakeResponse::json(200, {{"content", Json::array({odd})}}));
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "aw-1") != nullptr; }));
        // An unknown status is shown in words with its first letter capitalised.
        QCOMPARE(card(page, "aw-1")->findChild<StatusPill*>("status")->label(), QStringLiteral("Awaiting pickup"));
        click(card(page, "aw-1")->findChild<QWidget*>("action"));
        // The refusal toast names the order's status and the action tried. The order stays
        // AWAITING_PICKUP.
        QVERIFY(spinUntil([] {
            return toastText() == QStringLiteral("Order is Awaiting pickup: Dispatch is not possible now.");
        }));
        QCOMPARE(w.world.orders.statusOf("aw-1"), QStringLiteral("AWAITING_PICKUP"));
    }

    // Closing the page aborts its poll; an action already sent completes on the backend.
    void closeAbortsThePollAndFinishesTheAction()
    {
        Window w(1100, 800);
        w.world.orders.seed();
        testsupport::FakeGate dispatched; // answered once the page has gone
        w.world.orders.statusGate = dispatched;
        // The list request hangs, so a fetch is in flight when the page closes.
        w.world.backend.on("GET", listPath, FakeResponse::hang());
        QPointer<DispatchScreen> page = w.pushPage(new DispatchScreen());
        QVERIFY(spinUntil([&] { return !w.world.backend.requestsTo("GET", listPath).isEmpty(); }));
        bool done = false;
        // Sets done only after runAction returns, which shows the action completed after the page
        // was gone.
        auto act = [&]() -> QCoro::Task<void> {
            co_await page->state()->runAction(QStringLiteral("b1-ready"), QStringLiteral("DISPATCH"), QStringLiteral("Dispatch"));
            done = true;
        };
        spawnDetached(act());
        QVERIFY(spinUntil([&] { return w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-ready/status").size() == 1; }));
        w.closeNavigator(); // the page goes
        // Closing the navigator destroyed the page, and the QPointer confirms it.
        QVERIFY(page.isNull());
        dispatched.release();
        QVERIFY(spinUntil([&] {
            const auto lists = w.world.backend.requestsTo("GET", listPath);
            // Every list request the page sent ended aborted.
            return std::all_of(lists.cbegin(), lists.cend(), [](const testsupport::FakeRequest& r) { return r.aborted; });
        }));
        QVERIFY(spinUntil([&] { return done; }));
        const auto puts = w.world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-ready/status");
        // The PUT was still answered, and the order became DISPATCHED.
        QVERIFY(puts.first().answered);
        QCOMPARE(w.world.orders.statusOf("b1-ready"), QStringLiteral("DISPATCHED"));
    }

    void actionFailures()
    {
        Window w(1100, 800);
        AlarmGuard alarm; // after the world, which resets the services
        w.world.orders.seed();
        w.world.backend.on("PUT", "/api/v1/admin/orders/*/status",
                           FakeResponse::json(500, {{"message", "Cannot DISPATCH at /srv/x"}}));
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        click(card(page, "b1-ready")->findChild<QWidget*>("action"));
        QVERIFY(spinUntil([] { return toastText() == AppFeedback::genericErrorText; }));
        QCOMPARE(alarm.worker.refreshes, 0);

        // No token: nothing is sent, and it is not reported as done.
        AppToast::current()->dismiss();
        Window signedOut(1100, 800, false);
        auto* other = open(signedOut);
        // Without a token the page shows its empty view.
        QCOMPARE(other->state()->view(), DispatchState::View::empty);
        spawnDetached(other->state()->runAction(QStringLiteral("b1-ready"), QStringLiteral("DISPATCH"), QStringLiteral("Dispatch")));
        QVERIFY(spinUntil([] { return toastText() == AppFeedback::genericErrorText; }));
        // Run by hand, the action sends no PUT but still raises the generic error toast.
        QVERIFY(signedOut.world.backend.requestsTo("PUT", "/api/v1/admin/orders/b1-ready/status").isEmpty());
        QCOMPARE(alarm.worker.refreshes, 0);
    }

    // "Details" keeps the page's buttons locked until the details page closes.
    void detailsLocksUntilClosed()
    {
        Window w(1100, 800);
        w.world.orders.seed();
        auto* page = open(w);
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        click(card(page, "b1-ready")->findChild<QWidget*>("details"));
        // Details opens the details page for this order. The dispatch page's toggle stays disabled
        // until that page is popped.
        QVERIFY(spinUntil([&] { return qobject_cast<OrderDetailsScreen*>(w.nav->currentPage()) != nullptr; }));
        auto* details = qobject_cast<OrderDetailsScreen*>(w.nav->currentPage());
        QCOMPARE(details->state()->orderId(), QStringLiteral("b1-ready"));
        QVERIFY(!page->readyToggle()->isEnabled());
        QVERIFY(spinUntil([&] { return !details->state()->loading(); }));
        QVERIFY(w.nav->pop());
        QVERIFY(spinUntil([&] { return page->readyToggle()->isEnabled(); }));
    }

    // A failed poll reads as a failure: the card's line, and under it that
    // the orders could not be loaded and the page keeps trying. The next
    // successful poll brings the cards back.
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
        // The 150 ms poll period lets several failed polls happen quickly. The guard restores the
        // timings.
        Timings::current().orderWatchPeriodMs = 150;
        Window w(width, height);
        w.world.orders.seed();
        w.world.backend.on("GET", listPath, FakeResponse::json(500, {{"message", "backend down"}}));
        auto* page = open(w);
        QCOMPARE(page->state()->view(), DispatchState::View::error);
        QVERIFY(testsupport::waitStill(w.nav.get()));
        QCOMPARE(failureLines(page->ordersArea()),
            QStringList({QStringLiteral("No orders available right now."),
                QStringLiteral("The orders could not be loaded. This page keeps trying.")}));
        // No retry button is shown, since the page polls again by itself.
        QVERIFY(!page->ordersArea()->findChild<LoadFailureView*>()->isRetryShown()); // it keeps trying by itself
        saveRender(w.nav.get(), QStringLiteral("dispatch_poll_failed_%1x%2").arg(width).arg(height));

        const qsizetype tried = listQueries(w).size();
        // Two more failed polls leave the page in its error view.
        QVERIFY(spinUntil([&] { return listQueries(w).size() >= tried + 2; }));
        QCOMPARE(page->state()->view(), DispatchState::View::error);

        // Reinstalling the orders routes replaces the 500 answer, and the next poll brings the
        // card back.
        w.world.orders.installOn(w.world.backend); // the backend answers again
        QVERIFY(spinUntil([&] { return card(page, "b1-ready") != nullptr; }));
        QVERIFY(failureLines(page->ordersArea()).isEmpty());
    }

    void placeholders()
    {
        {
            Window w(1100, 800);
            // A list that never answers keeps the skeleton, with three placeholder cards.
            w.world.backend.on("GET", listPath, FakeResponse::hang());
            auto* page = w.pushPage(new DispatchScreen());
            QVERIFY(testsupport::waitStill(w.nav.get()));
            QCOMPARE(page->ordersArea()->findChildren<QWidget*>("DispatchOrderSkeletonCard").size(), 3);
            saveRender(w.nav.get(), QStringLiteral("dispatch_skeleton"));
        }
        {
            Window w(1100, 800);
            // With no orders seeded, the answer is empty and the page shows its empty message.
            auto* page = open(w);
            QCOMPARE(page->state()->view(), DispatchState::View::empty);
            QCOMPARE(text(page->ordersArea(), "message"), QStringLiteral("No ready orders right now."));
            saveRender(w.nav.get(), QStringLiteral("dispatch_empty"));
        }
        {
            Window w(700, 800);
            // A 500 shows the error heading and the poll text inline, with no dialog.
            w.world.backend.on("GET", listPath, FakeResponse::json(500, {{"message", "boom"}}));
            auto* page = open(w);
            QCOMPARE(page->state()->view(), DispatchState::View::error);
            QCOMPARE(failureLines(page->ordersArea()), QStringList({DispatchState::errorText, DispatchState::pollFailedText}));
            saveRender(w.nav.get(), QStringLiteral("dispatch_error"));
            QVERIFY(!w.nav->topDialog());
        }
        {
            Window w(1100, 800);
            // A 502 also gives the error view, and it raises a service-unavailable dialog.
            w.world.backend.on("GET", listPath, FakeResponse::json(502, {{"message", "bad gateway"}}));
            auto* page = open(w);
            QCOMPARE(page->state()->view(), DispatchState::View::error);
            QVERIFY(spinUntil([&] { return qobject_cast<ServiceUnavailableDialog*>(w.nav->topDialog()) != nullptr; }));
        }
    }
};

OVENLARK_TEST(TestDispatchScreen)
#include "tst_dispatch_screen.moc"

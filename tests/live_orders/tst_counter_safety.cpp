// A hurried or badly timed click acts only on the order the person was
// looking at: one gesture acts once on one card, a dialog that opens by
// itself takes no click meant for the page and never opens over a dialog in
// use, and every card on the page is the card of a row, once. Driven by real
// clicks against a backend that answers at once.

#include "live_orders/live_orders_fixture.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/orders/cancel_reason_dialog.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/orders/online_payment_review_dialog.h"
#include "services/order_alert_settings_service.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/dialog_barrier.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/gesture_lock.h"
#include "widgets/plain_label.h"
#include "support/stepped_animations.h"
#include "widgets/dialog_grace.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QGuiApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSet>
#include <QStyleHints>
#include <QTest>

using namespace livetest;
using testsupport::click;
using testsupport::tabTo;

namespace {

// Counts the presses that reach `widget` (sent to it, or passed on to it).
struct GracePressCount : QObject {
    int presses = 0;
    explicit GracePressCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// A double-click interval long enough that no answer, however slow the
// machine, comes after it: the gesture outlasts the action.
constexpr int safetyGestureMs = 4000;

// The grid's cards, the visible card widgets and the model's rows agree: one
// card per row, each row once, no card left over.
QString cardsVersusRows(LiveOrdersScreen& screen)
{
    LiveOrdersGrid* grid = screen.grid();
    LiveOrdersRowModel* model = screen.state()->rowsModel();
    QStringList rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->keyAt(i);
    QStringList cards;
    for (LiveOrderCard* card : grid->cards())
        cards << card->view().id;
    const QList<LiveOrderCard*> visible = grid->isVisible() ? grid->visibleCards() : QList<LiveOrderCard*>();
    const QSet<LiveOrderCard*> listed(grid->cards().cbegin(), grid->cards().cend());
    if (grid->isVisible() && QSet<LiveOrderCard*>(visible.cbegin(), visible.cend()) != listed)
        return QStringLiteral("visible cards %1, listed %2").arg(visible.size()).arg(listed.size());
    if (grid->isVisible() && cards != rows)
        return QStringLiteral("cards [%1], rows [%2]").arg(cards.join(','), rows.join(','));
    return QString();
}

// The card holding the keyboard focus; nullptr when none does.
LiveOrderCard* focusInACard(LiveOrdersScreen& screen)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* card = qobject_cast<LiveOrderCard*>(w))
            return card;
        if (w == &screen)
            break;
    }
    return nullptr;
}

// Space and Return where `holder` holds the keys (no ring) act on nothing:
// the keys stay there, no dialog or page opens, the stage stays, and no
// change is sent.
void keysActOnNothing(ScreenWorld& w, QWidget* holder)
{
    const qsizetype sent = w.backend.requests().size();
    const AdminOrderBucket stage = w.s().selectedBucket();
    QTest::keyClick(holder, Qt::Key_Space);
    QTest::keyClick(holder, Qt::Key_Return);
    QVERIFY(w.settle());
    QCOMPARE(QApplication::focusWidget(), holder);
    QCOMPARE(w.nav->openDialogCount(), 0);
    QCOMPARE(w.nav->depth(), 1);
    QCOMPARE(w.s().selectedBucket(), stage);
    for (qsizetype i = sent; i < w.backend.requests().size(); ++i)
        QCOMPARE(w.backend.requests().at(i).method, QByteArray("GET"));
}

// The centre of `w` in the navigator's coordinates.
QPoint centreIn(QWidget* w, QWidget* top)
{
    return w->mapTo(top, w->rect().center());
}

} // namespace

class TestCounterSafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void init() { m_interval = QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
    void cleanup()
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_interval);
        Timings::reset();
        AppFeedback::resetState();
    }

    // A double click on a card's action, or its second press landing after
    // the first action's answer, acts once: on "Accept" the order is not
    // also started, and on "Start Cooking" the order that would slide under
    // the pointer keeps its status.
    void oneGestureActsOnce_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("afterAnswer");
        QTest::newRow("accept, double click") << "PLACED" << false;
        QTest::newRow("accept, second press after the answer") << "PLACED" << true;
        QTest::newRow("start cooking, double click") << "ACCEPTED" << false;
        QTest::newRow("start cooking, second press after the answer") << "ACCEPTED" << true;
    }
    void oneGestureActsOnce()
    {
        QFETCH(QString, status);
        QFETCH(bool, afterAnswer);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(safetyGestureMs);
        ScreenWorld w;
        w.addOrders("o", status, 3);
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 3; }));
        const QString acted = screen.grid()->cards().at(0)->view().id;
        const QString next = screen.grid()->cards().at(1)->view().id;
        QAbstractButton* button = w.card(acted)->primaryButton();
        const QPoint at = centreIn(button, w.nav.get());
        if (!afterAnswer) {
            testsupport::doubleClick(button);
        } else {
            click(button);
            QVERIFY(spinUntil([&] { return w.orders.statusOf(acted) != status && !w.s().actions().isBusy(acted); }));
            // Nothing has moved under the pointer: the press lands on the
            // acting card, which shows busy for the rest of the gesture.
            QWidget* under = w.nav->childAt(at);
            QVERIFY(under);
            QCOMPARE(under, static_cast<QWidget*>(w.card(acted)->primaryButton()));
            QVERIFY(w.card(acted)->primaryButton()->isBusy());
            testsupport::secondPressOfDoubleClick(under);
        }
        QVERIFY(spinUntil([&] { return !screen.gestureLock()->isHeld(); }, 10000));
        QVERIFY(w.settle());
        QCOMPARE(w.statusBodies(acted).size(), 1);
        QCOMPARE(w.statusBodies(next).size(), 0);
        QCOMPARE(w.orders.statusOf(next), status);
        QVERIFY(spinUntil([&] { return cardsVersusRows(screen).isEmpty(); }));
        if (status == QLatin1String("PLACED"))
            QCOMPARE(w.card(acted)->primaryButton()->text(), QStringLiteral("Start Cooking"));
        else
            QVERIFY(w.card(acted) == nullptr); // gone to Preparing once the gesture was over
        // The next press after the gesture acts.
        click(w.card(next)->primaryButton());
        QVERIFY(spinUntil([&] { return w.statusBodies(next).size() == 1; }));
    }

    // Cards are the model's rows, once each, whatever the order of moves,
    // answers and polls: a table of moves with answers arriving late, out of
    // order, refused, and polls in between.
    void cardsAreTheRows_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Steps: "move:<id>" (the card's primary action), "hold" (status
        // answers are held from now on), "unhold" (later ones are answered at
        // once), "release" (the held ones are answered), "poll" (a list poll
        // between), "refuse" (the next status changes are refused), "settle".
        QTest::newRow("move, answer, poll") << QStringList{"move:o-000", "settle", "poll"};
        QTest::newRow("two moves, answers out of order")
            << QStringList{"hold", "move:o-000", "unhold", "move:o-001", "poll", "release", "settle", "poll"};
        QTest::newRow("move again before the poll")
            << QStringList{"move:o-000", "poll", "move:o-001", "move:o-002", "settle", "poll"};
        QTest::newRow("refused move comes back")
            << QStringList{"refuse", "move:o-001", "poll", "settle", "poll"};
    }
    void cardsAreTheRows()
    {
        QFETCH(QStringList, steps);
        // A gesture as short as the platform's smallest, so the test's
        // moves follow one another quickly.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(50);
        ScreenWorld w;
        w.addOrders("o", "PLACED", 2);
        w.addOrders("o-acc", "ACCEPTED", 1);
        w.orders.add(testsupport::OrderFixture::order("o-002", seed::branchId, "ACCEPTED", 1));
        Timings::current().orderWatchPeriodMs = 150; // polls keep coming between the steps
        FakeGate held;
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 4; }));
        for (const QString& step : std::as_const(steps)) {
            if (step.startsWith("move:")) {
                const QString id = step.mid(5);
                QVERIFY(spinUntil([&] { return !screen.gestureLock()->isHeld() && w.card(id) != nullptr; }));
                LiveOrderCard* card = w.card(id);
                if (card->primaryButton()->isVisible() && card->primaryButton()->isEnabled())
                    click(card->primaryButton());
            } else if (step == "hold") {
                held = FakeGate();
                w.orders.statusGate = held;
            } else if (step == "unhold") {
                w.orders.statusGate.reset();
            } else if (step == "release") {
                held.release();
            } else if (step == "refuse") {
                w.backend.on("PUT", "/api/v1/admin/orders/*/status", FakeResponse::json(409, {{"message", "no"}}));
            } else if (step == "poll") {
                const int before = w.listCount("NEW", "ALL", "200");
                QVERIFY(spinUntil([&] { return w.listCount("NEW", "ALL", "200") > before + 1; }));
            } else if (step == "settle") {
                QVERIFY(spinUntil([&] {
                    return !screen.gestureLock()->isHeld() && !w.s().actions().anyBusy();
                }));
            }
            // Between steps, whatever has happened: one card per row.
            QVERIFY(spinUntil([&] { return !screen.gestureLock()->isHeld(); }));
            QVERIFY(spinUntil([&] { return cardsVersusRows(screen).isEmpty(); }));
        }
        QVERIFY2(cardsVersusRows(screen).isEmpty(), qPrintable(cardsVersusRows(screen)));
        // The same on every tab.
        Timings::current().orderWatchPeriodMs = 600000;
        for (AdminOrderBucket stage : order_record::allBuckets()) {
            click(screen.chip(stage));
            QVERIFY(w.ready());
            QVERIFY(w.settle());
            QVERIFY2(cardsVersusRows(screen).isEmpty(), qPrintable(cardsVersusRows(screen)));
        }
    }

    // A dialog that opens by itself takes no press and no key until it has
    // been fully shown for a second, counted on the clock from its first
    // full frame, and its buttons look disabled meanwhile. It opens with the
    // focus on no button: after the grace a Return does nothing, and the
    // button the person chooses with Tab answers it.
    void incomingDialogHasAGrace_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("700x600") << QSize(700, 600);
    }
    void incomingDialogHasAGrace()
    {
        QFETCH(QSize, window);
        const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        LiveWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(true));
        w.addOrders("n", "PLACED", 1);
        testsupport::NavigatorWindow nav(window.width(), window.height());
        // The dialog's fade moves only when the test steps it, so time can
        // pass on the clock while the dialog is still coming up.
        testsupport::SteppedAnimations animations;
        auto* page = new LiveOrdersScreen;
        spawnDetached(AppNav::pushWithTransition(nav.nav->currentPage(), page));
        IncomingOrderDialog* dialog = nullptr;
        QVERIFY(spinUntil([&] {
            if (!dialog)
                animations.step(20); // the page comes in; the dialog's fade is held once it is up
            dialog = qobject_cast<IncomingOrderDialog*>(nav.nav->topDialog());
            return dialog && nav.nav->currentPage() == page && !nav.nav->isTransitionRunning();
        }));
        QVERIFY(dialog_grace::isRunning(dialog));
        QVERIFY(!dialog_grace::isCounting(dialog));
        clock.advance(5000); // before the fade has ended: not counted
        QVERIFY(dialog_grace::isRunning(dialog));
        // The fade runs to its end; the first full frame starts the count.
        QVERIFY(spinUntil([&] {
            animations.step(50);
            return dialog_grace::isCounting(dialog);
        }));
        const QList<AppButtonBase*> buttons{dialog->closeButton(), dialog->rejectButton(), dialog->primaryButton()};
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog));
        // An enabled part of the dialog that is no button (its items, its
        // heading): a press there is eaten too, not merely ignored by a
        // disabled button.
        const QPoint plainAt(dialog->width() / 2, dialog->height() / 3);
        QWidget* plain = dialog->childAt(plainAt) ? dialog->childAt(plainAt) : static_cast<QWidget*>(dialog);
        QVERIFY(plain->isEnabled() && !qobject_cast<QAbstractButton*>(plain));
        GracePressCount reached(plain);
        const auto tryEverything = [&] {
            click(dialog->rejectButton());
            testsupport::doubleClick(dialog->primaryButton());
            click(dialog->closeButton());
            QTest::mouseClick(plain, Qt::LeftButton, {}, plain->mapFrom(dialog, plainAt));
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Escape})
                QTest::keyClick(QApplication::focusWidget(), key);
            testsupport::flushEvents();
        };
        clock.advance(999);
        QVERIFY(dialog_grace::isRunning(dialog));
        for (AppButtonBase* b : buttons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName())); // drawn disabled
        testsupport::saveRender(nav.nav.get(), QStringLiteral("incoming_dialog_grace_") + size);
        tryEverything();
        QVERIFY(!page->state()->actions().isBusy("n-000")); // an answer would be under way at once
        QVERIFY(dialog->isVisible());
        QVERIFY(w.statusBodies("n-000").isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog)); // Tab did not move it either
        QCOMPARE(reached.presses, 0);

        clock.advance(1);
        QVERIFY(!dialog_grace::isRunning(dialog));
        for (AppButtonBase* b : buttons)
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        testsupport::saveRender(nav.nav.get(), QStringLiteral("incoming_dialog_after_grace_") + size);
        QTest::mouseClick(plain, Qt::LeftButton, {}, plain->mapFrom(dialog, plainAt));
        QCOMPARE(reached.presses, 1); // now it reaches what it was aimed at
        // The first Return and Space land on no button.
        QTest::keyClick(dialog, Qt::Key_Return);
        QTest::keyClick(dialog, Qt::Key_Space);
        testsupport::flushEvents();
        QVERIFY(dialog->isVisible());
        QVERIFY(w.statusBodies("n-000").isEmpty());
        for (int i = 0; i < 6 && QApplication::focusWidget() != dialog->rejectButton(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->rejectButton()));
        QTest::keyClick(dialog->rejectButton(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return w.statusBodies("n-000").size() == 1; }));
        QCOMPARE(json::textAt(w.statusBodies("n-000").first(), {"action"}), QStringLiteral("CANCEL"));
        QVERIFY(spinUntil([&] { return !page->state()->incoming().incomingCheckRunning; }));
        nav.closeNavigator();
    }

    // After a card's action, whatever became of the card, the focus is on no
    // other order's control and the list has not moved (nor while a dialog
    // of the action is open): a Space or Return then acts on nothing.
    void focusLandsOnNoOtherOrder_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("how"); // the card's primary button, its review, or its cancel
        QTest::addColumn<int>("orders");  // in the stage; one: its card leaves an empty list
        QTest::addColumn<bool>("keys");   // reached with Tab and pressed with Space, else clicked
        QTest::addColumn<bool>("typed");  // a cancel with a reason typed into "Custom reason"
        QTest::newRow("accept") << "PLACED" << "cod" << "primary" << 12 << false << false;
        QTest::newRow("start cooking") << "ACCEPTED" << "cod" << "primary" << 12 << false << false;
        QTest::newRow("mark ready") << "PREPARING" << "cod" << "primary" << 12 << false << false;
        QTest::newRow("dispatch") << "READY" << "cod" << "primary" << 12 << false << false;
        QTest::newRow("mark delivered") << "DISPATCHED" << "cod" << "primary" << 12 << false << false;
        QTest::newRow("review payment, accept") << "PLACED" << "bank_transfer" << "review" << 12 << false << false;
        QTest::newRow("cancel") << "ACCEPTED" << "cod" << "cancel" << 12 << false << false;
        QTest::newRow("mark ready, the stage's last order") << "PREPARING" << "cod" << "primary" << 1 << false << false;
        QTest::newRow("cancel, the stage's last order") << "ACCEPTED" << "cod" << "cancel" << 1 << false << false;
        // The same with the keyboard: the card's button reached with Tab,
        // a cancel's reason typed, then Space and Return where the focus is.
        QTest::newRow("keys: accept") << "PLACED" << "cod" << "primary" << 12 << true << false;
        QTest::newRow("keys: start cooking") << "ACCEPTED" << "cod" << "primary" << 12 << true << false;
        QTest::newRow("keys: mark ready") << "PREPARING" << "cod" << "primary" << 12 << true << false;
        QTest::newRow("keys: dispatch") << "READY" << "cod" << "primary" << 12 << true << false;
        QTest::newRow("keys: mark delivered") << "DISPATCHED" << "cod" << "primary" << 12 << true << false;
        QTest::newRow("keys: review payment, accept") << "PLACED" << "bank_transfer" << "review" << 12 << true << false;
        QTest::newRow("keys: cancel, typed reason") << "ACCEPTED" << "cod" << "cancel" << 12 << true << true;
        QTest::newRow("keys: cancel a dispatched order, typed reason") << "DISPATCHED" << "cod" << "cancel" << 12 << true << true;
        QTest::newRow("keys: cancel, typed reason, the stage's last order") << "ACCEPTED" << "cod" << "cancel" << 1 << true << true;
        QTest::newRow("cancel, typed reason") << "PLACED" << "cod" << "cancel" << 12 << false << true;
    }
    void focusLandsOnNoOtherOrder()
    {
        QFETCH(QString, status);
        QFETCH(QString, payment);
        QFETCH(QString, how);
        QFETCH(int, orders);
        QFETCH(bool, keys);
        QFETCH(bool, typed);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(50);
        ScreenWorld w;
        for (int i = 0; i < orders; ++i) {
            Json row = testsupport::OrderFixture::order(QStringLiteral("o-%1").arg(i, 2, 10, QLatin1Char('0')),
                seed::branchId, status, 10 + i);
            row["paymentMethod"] = payment.toStdString();
            row["paymentScreenshotUrl"] = "http://127.0.0.1:9/proof.png";
            w.orders.add(row);
        }
        LiveOrdersScreen& screen = w.show(1280, 720);
        const AdminOrderBucket stage = order_record::bucketFromStatus(status, AdminOrderBucket::newOrders);
        if (stage != AdminOrderBucket::newOrders)
            click(screen.chip(stage));
        QVERIFY(spinUntil([&] { return w.s().selectedBucket() == stage && w.s().rowsModel()->rowCount() == orders; }));
        QVERIFY(w.settle());
        QScrollBar* scroll = screen.ordersList()->verticalScrollBar();
        if (orders > 1) {
            testsupport::wheelOver(screen.ordersList()->viewport(), -3);
            QVERIFY(spinUntil([&] { return scroll->value() > 0; }));
        }
        // A card whose buttons are in view, with cards of other orders after it.
        const QRect view(screen.ordersList()->viewport()->mapTo(w.nav.get(), QPoint(0, 0)),
            screen.ordersList()->viewport()->size());
        LiveOrderCard* card = nullptr;
        for (LiveOrderCard* c : screen.grid()->cards()) {
            const auto inView = [&](QWidget* b) { return view.contains(QRect(b->mapTo(w.nav.get(), QPoint(0, 0)), b->size())); };
            if (inView(c->primaryButton()) && inView(c->cancelButton())) {
                card = c;
                break;
            }
        }
        QVERIFY(card);
        const QString id = card->view().id;
        const QString buttonName = how == QLatin1String("cancel") ? QStringLiteral("orderCancelButton")
                                                                  : QStringLiteral("orderPrimaryButton");
        // A keyboard user walks to the order's button with Tab (the list
        // scrolls, and its cards are taken for other orders on the way) and
        // presses Space.
        const auto tabToOrdersButton = [&](const QString& name) -> QWidget* {
            for (int i = 0; i < 300; ++i) {
                QWidget* f = QApplication::focusWidget();
                auto* holder = f ? qobject_cast<LiveOrderCard*>(f->parentWidget()) : nullptr;
                if (holder && f->objectName() == name && holder->view().id == id)
                    return f;
                QTest::keyClick(f ? f : w.nav.get(), Qt::Key_Tab);
            }
            return nullptr;
        };
        const auto press = [&](QWidget* target) {
            if (!keys) {
                click(target);
                return;
            }
            auto* onCard = qobject_cast<LiveOrderCard*>(target->parentWidget());
            QWidget* reached = onCard ? tabToOrdersButton(target->objectName()) : (tabTo(target) ? target : nullptr);
            QVERIFY2(reached, qPrintable(target->objectName()));
            QTest::keyClick(reached, Qt::Key_Space);
        };
        if (keys) {
            QVERIFY(tabToOrdersButton(buttonName));
            card = qobject_cast<LiveOrderCard*>(QApplication::focusWidget()->parentWidget());
        }
        QAbstractButton* button = how == QLatin1String("cancel") ? static_cast<QAbstractButton*>(card->cancelButton())
                                                                 : card->primaryButton();
        const int scrolled = scroll->value();
        const QRect stood = card->geometry(); // where the order's card stands in the list

        press(button);
        if (how == QLatin1String("review")) {
            QVERIFY(spinUntil([&] { return qobject_cast<OnlinePaymentReviewDialog*>(w.nav->topDialog()) != nullptr; }));
            auto* review = qobject_cast<OnlinePaymentReviewDialog*>(w.nav->topDialog());
            QCOMPARE(scroll->value(), scrolled);
            QVERIFY(spinUntil([&] { return review->acceptButton()->isEnabled(); }));
            press(review->acceptButton());
        } else if (how == QLatin1String("cancel")) {
            QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(w.nav->topDialog()) != nullptr; }));
            auto* cancel = qobject_cast<CancelReasonDialog*>(w.nav->topDialog());
            QCOMPARE(scroll->value(), scrolled);
            // The dialog names the order it cancels.
            auto* subject = cancel->findChild<QLabel*>(QStringLiteral("dialogSubject"));
            QVERIFY(subject && subject->isVisible());
            QCOMPARE(subject->text(), QStringLiteral("#") + id.toUpper());
            // Back first: the list is where it was, and the focus is back
            // on this order's Cancel, or on the list while it is busy.
            press(cancel->backButton());
            QVERIFY(spinUntil([&] {
                return w.nav->openDialogCount() == 0 && !screen.gestureLock()->isHeld() && !w.s().actions().anyBusy();
            }));
            QCOMPARE(scroll->value(), scrolled);
            QVERIFY(!focusInACard(screen) || focusInACard(screen)->view().id == id);
            press(card->cancelButton());
            QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(w.nav->topDialog()) != nullptr; }));
            cancel = qobject_cast<CancelReasonDialog*>(w.nav->topDialog());
            if (typed) {
                press(cancel->optionButton(CancelReasonDialog::customReason));
                if (!keys)
                    click(cancel->customField());
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cancel->customField()));
                QTest::keyClicks(cancel->customField(), QStringLiteral("Rider cannot reach"));
            }
            press(cancel->confirmButton());
        }
        if (how == QLatin1String("cancel")) {
            QVERIFY(spinUntil([&] { return w.statusBodies(id).size() == 1; }));
            QCOMPARE(json::textAt(w.statusBodies(id).first(), {"cancelReason"}),
                     typed ? QStringLiteral("Rider cannot reach") : CancelReasonDialog::outOfStockReason);
        }
        QVERIFY(spinUntil([&] { return w.statusBodies(id).size() == 1; }));
        QVERIFY(spinUntil([&] {
            return !screen.gestureLock()->isHeld() && !w.s().actions().anyBusy() && w.nav->openDialogCount() == 0;
        }));
        QVERIFY(w.settle());
        QVERIFY2(!focusInACard(screen), qPrintable(focusInACard(screen) ? focusInACard(screen)->view().id : QString()));
        QCOMPARE(scroll->value(), scrolled);
        // The focus is on the list, or on the stage's tab once the list is
        // empty (a keyboard user's focus is never let go).
        QWidget* holder = QApplication::focusWidget();
        QVERIFY(holder || !keys);
        QVERIFY2(!holder || holder == screen.grid() || holder == screen.chip(stage),
                 holder ? holder->metaObject()->className() : "");
        // Nothing for the keys to press.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : w.nav.get();
        QTest::keyClick(focused, Qt::Key_Space);
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.nav->openDialogCount(), 0);
        for (int i = 0; i < orders; ++i) {
            const QString other = QStringLiteral("o-%1").arg(i, 2, 10, QLatin1Char('0'));
            QCOMPARE(w.statusBodies(other).size(), other == id ? 1 : 0);
        }
        QCOMPARE(scroll->value(), scrolled);
        QCOMPARE(w.s().selectedBucket(), stage);
        if (keys && orders > 1) {
            // The next Tab reads on from where the order's card stood: the
            // card's relabelled button when the order stayed in the stage,
            // else the first button of the card that took its place.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            auto* holderCard = now ? qobject_cast<LiveOrderCard*>(now->parentWidget()) : nullptr;
            QVERIFY2(holderCard, now ? now->metaObject()->className() : "no focus");
            QCOMPARE(now, static_cast<QWidget*>(holderCard->primaryButton()));
            bool stayed = false;
            for (int i = 0; i < w.s().rowsModel()->rowCount(); ++i)
                stayed = stayed || w.s().rowsModel()->keyAt(i) == id;
            if (stayed) {
                QCOMPARE(holderCard->view().id, id);
            } else {
                QVERIFY(holderCard->view().id != id);
                QCOMPARE(holderCard->geometry().topLeft(), stood.topLeft());
            }
            QVERIFY(w.settle());
            for (int i = 0; i < orders; ++i) {
                const QString other = QStringLiteral("o-%1").arg(i, 2, 10, QLatin1Char('0'));
                QCOMPARE(w.statusBodies(other).size(), other == id ? 1 : 0);
            }
        }
    }

    // The last card of a stage's list leaves on its own action (pressed
    // with the keys): the list holds the focus with no ring, and the next Tab
    // reads on from where the card stood, as after a card that is not last:
    // nothing of the list follows, so on past it, round to the page's first
    // stop past the side panel and the app bar, never the side panel's first
    // entry. The stage's only card: the stage's own tab holds the place, and
    // Tab goes on to the next stage.
    void tabAfterTheLastCardOfAStageLeaves_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("how"); // "primary" or "cancel" (a reason typed)
        QTest::addColumn<int>("orders");
        QTest::newRow("start cooking, the last of three") << 1280 << "ACCEPTED" << "primary" << 3;
        QTest::newRow("mark ready, the last of four") << 1280 << "PREPARING" << "primary" << 4;
        QTest::newRow("cancel, the last of three") << 1280 << "ACCEPTED" << "cancel" << 3;
        QTest::newRow("start cooking, the last of two, 700") << 700 << "ACCEPTED" << "primary" << 2;
        QTest::newRow("mark ready, the only one") << 1280 << "PREPARING" << "primary" << 1;
    }
    void tabAfterTheLastCardOfAStageLeaves()
    {
        QFETCH(int, width);
        QFETCH(QString, status);
        QFETCH(QString, how);
        QFETCH(int, orders);
        ScreenWorld w;
        w.addOrders("o", status, orders);
        LiveOrdersScreen& screen = w.show(width, 720);
        QApplication::setActiveWindow(w.nav.get());
        const AdminOrderBucket stage = order_record::bucketFromStatus(status, AdminOrderBucket::newOrders);
        if (stage != AdminOrderBucket::newOrders)
            click(screen.chip(stage));
        QVERIFY(spinUntil([&] { return w.s().selectedBucket() == stage && w.s().rowsModel()->rowCount() == orders; }));
        QVERIFY(w.settle());
        // The list's last card, the one read last.
        const QString id = w.s().rowsModel()->keyAt(orders - 1);
        LiveOrderCard* card = w.card(id);
        QVERIFY(card);
        QVERIFY(w.settle());
        QAbstractButton* button = how == QLatin1String("cancel") ? static_cast<QAbstractButton*>(card->cancelButton())
                                                                 : card->primaryButton();
        QVERIFY(tabTo(button));
        QTest::keyClick(button, Qt::Key_Space);
        if (how == QLatin1String("cancel")) {
            CancelReasonDialog* cancel = nullptr;
            QVERIFY(spinUntil([&] { return (cancel = qobject_cast<CancelReasonDialog*>(w.nav->topDialog())); }));
            QVERIFY(tabTo(cancel->optionButton(CancelReasonDialog::customReason)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cancel->customField()));
            QTest::keyClicks(cancel->customField(), QStringLiteral("Rider cannot reach"));
            QVERIFY(tabTo(cancel->confirmButton()));
            QTest::keyClick(cancel->confirmButton(), Qt::Key_Space);
        }
        QVERIFY(spinUntil([&] { return w.statusBodies(id).size() == 1; }));
        QVERIFY(spinUntil([&] {
            return !screen.gestureLock()->isHeld() && !w.s().actions().anyBusy() && w.nav->openDialogCount() == 0
                && w.s().rowsModel()->rowCount() == orders - 1;
        }));
        QVERIFY(w.settle());
        QWidget* holder = QApplication::focusWidget();
        QWidget* expected = orders > 1 ? static_cast<QWidget*>(screen.grid()) : screen.chip(stage);
        QVERIFY2(holder == expected, holder ? holder->metaObject()->className() : "no focus");
        keysActOnNothing(w, holder);
        if (QTest::currentTestFailed())
            return;

        QTest::keyClick(holder, Qt::Key_Tab);
        QWidget* next = orders > 1 ? screen.chip(order_record::allBuckets().first())
                                   : screen.chip(order_record::allBuckets().at(order_record::allBuckets().indexOf(stage) + 1));
        QWidget* reached = QApplication::focusWidget();
        QVERIFY2(reached == next, reached ? qPrintable(QString::fromLatin1(reached->metaObject()->className()) + QLatin1Char(' ')
                                                       + reached->objectName())
                                          : "no focus");
    }

    // A dialog that opened by itself (an order come in, the service gone)
    // and is answered with a click gives the keys back as one the person
    // opened does: to the control that held the focus, with its ring, or to
    // the place the pointer chose last, with none (Space and Return then act
    // on nothing). The next Tab reads on from there, never from the side
    // panel's first entry.
    void dialogOpenedByItselfClosedByAClick_data()
    {
        QTest::addColumn<QString>("dialog"); // "new order" or "service unavailable"
        QTest::addColumn<QString>("answer"); // what the click answers
        QTest::addColumn<QString>("before"); // where the person was as it opened
        QTest::newRow("new order closed, keys on a card's Details") << "new order" << "close" << "keys";
        QTest::newRow("new order accepted, keys on a card's Details") << "new order" << "accept" << "keys";
        QTest::newRow("new order closed, the pointer on a stage") << "new order" << "close" << "stage";
        QTest::newRow("new order rejected, the pointer on a card") << "new order" << "reject" << "card";
        // The order accepted comes first in the list: the card clicked moves on, and Tab follows it.
        QTest::newRow("new order accepted, the pointer on a card") << "new order" << "accept" << "card";
        QTest::newRow("service unavailable, keys on a card's Details") << "service unavailable" << "ok" << "keys";
        QTest::newRow("service unavailable, the pointer on a card") << "service unavailable" << "ok" << "card";
        QTest::newRow("service unavailable dismissed, the pointer on a stage")
            << "service unavailable" << "outside" << "stage";
    }
    void dialogOpenedByItselfClosedByAClick()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, answer);
        QFETCH(QString, before);
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        ScreenWorld w;
        w.addOrders("a", "ACCEPTED", 6);
        LiveOrdersScreen& screen = w.show(1280, 720);
        QApplication::setActiveWindow(w.nav.get());
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 6; }));
        QVERIFY(w.settle());
        auto* frame = screen.findChild<AdaptiveAdminScaffold*>();
        LiveOrderCard* card = w.card(QStringLiteral("a-001"));
        QVERIFY(card);
        QWidget* holder = nullptr; // what holds the keys once the dialog has gone
        QWidget* next = nullptr;   // what the next Tab reaches
        if (before == QLatin1String("keys")) {
            QVERIFY(tabTo(card->detailsButton()));
            holder = card->detailsButton();
            next = card->printButton();
        } else if (before == QLatin1String("stage")) {
            click(screen.chip(AdminOrderBucket::preparing));
            QVERIFY(spinUntil([&] { return w.s().selectedBucket() == AdminOrderBucket::preparing && w.ready(); }));
            QVERIFY(w.settle());
            holder = frame;
            next = screen.chip(AdminOrderBucket::ready);
        } else {
            // The card's heading, no button of it.
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 14));
            QVERIFY(!qobject_cast<QAbstractButton*>(card->childAt(QPoint(card->width() / 2, 14))));
            holder = screen.grid();
            next = card->primaryButton();
        }
        QVERIFY(before == QLatin1String("keys") ? QApplication::focusWidget() == holder : !QApplication::focusWidget());

        AppDialog* shown = nullptr;
        if (dialog == QLatin1String("new order")) {
            testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(true));
            // Newest, it comes first in the list once accepted.
            const QList<Json> rows = w.orders.rows();
            w.orders.clear();
            w.addOrders("n", "PLACED", 1, 1);
            for (const Json& row : rows)
                w.orders.add(row);
            clock.advance(Timings::current().incomingCheckPeriodMs);
            QVERIFY(spinUntil([&] { return (shown = qobject_cast<IncomingOrderDialog*>(w.nav->topDialog())); }));
        } else {
            AppFeedback::showSnackBar(&screen, QStringLiteral("[502] Service unavailable. Please try again shortly."));
            QVERIFY(spinUntil([&] { return (shown = qobject_cast<ServiceUnavailableDialog*>(w.nav->topDialog())); }));
        }
        QVERIFY(testsupport::graceOver(shown, &clock));
        QVERIFY(testsupport::waitDialogStill(w.nav.get()));
        if (auto* incoming = qobject_cast<IncomingOrderDialog*>(shown)) {
            click(answer == QLatin1String("close")    ? incoming->closeButton()
                  : answer == QLatin1String("accept") ? incoming->primaryButton()
                                                      : incoming->rejectButton());
        } else if (answer == QLatin1String("ok")) {
            click(shown->findChild<AppElevatedButton*>());
        } else {
            // On the dimmed page beside the dialog.
            QWidget* barrier = nullptr;
            for (QObject* child : w.nav->children()) {
                if (auto* b = dynamic_cast<app_navigator_detail::DialogBarrier*>(child); b && b->dialog() == shown)
                    barrier = b;
            }
            QVERIFY(barrier);
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(20, 20));
        }
        QVERIFY(spinUntil([&] {
            return w.nav->openDialogCount() == 0 && !screen.gestureLock()->isHeld() && !w.s().actions().anyBusy()
                && !w.s().incoming().incomingDialogOpen;
        }));
        if (answer == QLatin1String("accept") || answer == QLatin1String("reject"))
            QVERIFY(spinUntil([&] { return w.statusBodies("n-000").size() == 1; }));
        QVERIFY(w.settle());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(focused == holder, focused ? focused->metaObject()->className() : "no focus");
        if (before != QLatin1String("keys")) {
            keysActOnNothing(w, focused);
            if (QTest::currentTestFailed())
                return;
        }
        QTest::keyClick(focused, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        QVERIFY2(reached == next, reached ? qPrintable(QString::fromLatin1(reached->metaObject()->className()) + QLatin1Char(' ')
                                                       + reached->objectName())
                                          : "no focus");
    }

    // Another console moves the order whose card's button holds the focus,
    // within its stage ("Accept" or "Review Payment" becomes "Start
    // Cooking") or out of it, and the poll brings the change. A button that
    // now shows another action, or no longer stands, gives the focus to the
    // list: the Space and Return meant for what the person saw send
    // nothing. The next Tab reads on from there: the relabelled button, or
    // the card that took the card's place. A button still showing the same
    // order and action (Cancel of an order accepted elsewhere) keeps it.
    void focusOfAButtonWhoseOrderMovedElsewhere_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("button"); // the focused button's object name
        QTest::addColumn<QString>("movedTo");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("accept, accepted elsewhere") << "PLACED" << "cod" << "orderPrimaryButton" << "ACCEPTED" << false;
        QTest::newRow("review payment, accepted elsewhere")
            << "PLACED" << "bank_transfer" << "orderPrimaryButton" << "ACCEPTED" << false;
        QTest::newRow("accept, started elsewhere") << "PLACED" << "cod" << "orderPrimaryButton" << "PREPARING" << false;
        QTest::newRow("start cooking, cancelled elsewhere")
            << "ACCEPTED" << "cod" << "orderPrimaryButton" << "CANCELLED" << false;
        QTest::newRow("cancel, cancelled elsewhere") << "ACCEPTED" << "cod" << "orderCancelButton" << "CANCELLED" << false;
        QTest::newRow("cancel, accepted elsewhere") << "PLACED" << "cod" << "orderCancelButton" << "ACCEPTED" << true;
    }
    void focusOfAButtonWhoseOrderMovedElsewhere()
    {
        QFETCH(QString, status);
        QFETCH(QString, payment);
        QFETCH(QString, button);
        QFETCH(QString, movedTo);
        QFETCH(bool, keeps);
        ScreenWorld w;
        for (int i = 0; i < 6; ++i) {
            Json row = testsupport::OrderFixture::order(QStringLiteral("m-%1").arg(i), seed::branchId, status, 10 + i);
            row["paymentMethod"] = payment.toStdString();
            w.orders.add(row);
        }
        Timings::current().orderWatchPeriodMs = 150; // the poll that brings the other console's change
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(spinUntil([&] { return screen.grid()->cards().size() == 6; }));
        QVERIFY(w.settle());
        // An order that comes in at the top of the list while the page is
        // open: its card is the newest widget of the list, the one of the
        // order after it older, as a busy page's cards are.
        const QString id = QStringLiteral("m-new");
        {
            Json row = testsupport::OrderFixture::order(id, seed::branchId, status, 5);
            row["paymentMethod"] = payment.toStdString();
            const QList<Json> rows = w.orders.rows();
            w.orders.clear();
            w.orders.add(row);
            for (const Json& r : rows)
                w.orders.add(r);
        }
        QVERIFY(spinUntil([&] {
            return screen.grid()->cards().size() > 1 && screen.grid()->cards().at(0)->view().id == id;
        }));
        QVERIFY(w.settle());
        QVERIFY(screen.grid()->children().indexOf(screen.grid()->cards().at(0))
                > screen.grid()->children().indexOf(screen.grid()->cards().at(1)));
        QWidget* focused = nullptr;
        for (int i = 0; i < 100 && !focused; ++i) {
            QWidget* f = QApplication::focusWidget();
            auto* onCard = f ? qobject_cast<LiveOrderCard*>(f->parentWidget()) : nullptr;
            if (onCard && f->objectName() == button && onCard->view().id == id)
                focused = f;
            else
                QTest::keyClick(f ? f : w.nav.get(), Qt::Key_Tab);
        }
        QVERIFY(focused);
        auto* card = qobject_cast<LiveOrderCard*>(focused->parentWidget());
        const QRect stood = card->geometry();
        const QString label = static_cast<QAbstractButton*>(focused)->text();

        // The other console's change, the order keeping its place in the list.
        const QList<Json> rows = w.orders.rows();
        w.orders.clear();
        for (Json row : rows) {
            if (QString::fromStdString(row.value("id", std::string())) == id)
                row["status"] = movedTo.toStdString();
            w.orders.add(row);
        }
        const auto inStage = [&](const QString& order) {
            for (int i = 0; i < w.s().rowsModel()->rowCount(); ++i) {
                if (w.s().rowsModel()->keyAt(i) == order)
                    return true;
            }
            return false;
        };
        const bool stays = order_record::bucketFromStatus(movedTo, AdminOrderBucket::newOrders)
                        == order_record::bucketFromStatus(status, AdminOrderBucket::newOrders);
        QVERIFY(spinUntil([&] {
            if (!stays)
                return !inStage(id);
            for (LiveOrderCard* c : screen.grid()->cards()) {
                if (c->view().id == id)
                    return c->view().status == movedTo;
            }
            return false;
        }));
        QVERIFY(w.settle());
        if (keeps) {
            QCOMPARE(QApplication::focusWidget(), focused);
            QCOMPARE(static_cast<QAbstractButton*>(focused)->text(), label);
            return;
        }
        if (stays)
            QVERIFY(card->primaryButton()->text() != label); // relabelled where it stood
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.grid()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w.settle());
        QCOMPARE(w.nav->openDialogCount(), 0);
        const auto changesSent = [&] {
            int n = 0;
            for (const FakeRequest& r : w.backend.requests())
                n += r.method == "PUT" ? 1 : 0;
            return n;
        };
        QCOMPARE(changesSent(), 0);
        QCOMPARE(w.orders.statusOf(id), movedTo);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        auto* nowCard = now ? qobject_cast<LiveOrderCard*>(now->parentWidget()) : nullptr;
        QVERIFY(nowCard);
        QCOMPARE(now, static_cast<QWidget*>(nowCard->primaryButton()));
        QCOMPARE(nowCard->geometry().topLeft(), stood.topLeft());
        QCOMPARE(nowCard->view().id == id, stays);
        QVERIFY(w.settle());
        QCOMPARE(changesSent(), 0);
    }

    // A focused Retry (of a page that failed to load) hides while its page
    // loads again: the focus stays on the page, not on the page's first
    // stop nor on an order's button, and Space and Return then act on nothing.
    void focusOfARetryThatHides()
    {
        ScreenWorld w;
        w.addOrders("d", "DELIVERED", 15);
        w.failPageOnce(QStringLiteral("1"));
        LiveOrdersScreen& screen = w.show(1280, 720);
        click(screen.chip(AdminOrderBucket::delivered));
        QVERIFY(w.ready());
        QWidget* retry = screen.findChild<QWidget*>(QStringLiteral("retryLoadingMore"));
        QVERIFY(retry);
        for (int i = 0; i < 20 && !w.s().content().showRetry; ++i) {
            testsupport::wheelOver(screen.ordersList()->viewport(), -5);
            testsupport::flushEvents();
        }
        QVERIFY(spinUntil([&] { return w.s().content().showRetry && retry->isVisible(); }));
        QVERIFY(w.settle());
        auto* page = screen.findChild<AdaptiveAdminScaffold*>();
        QWidget* firstStop = nullptr;
        for (QWidget* stop : page->pageTabStops()) {
            if (!firstStop && stop->isVisible() && stop->isEnabled())
                firstStop = stop;
        }
        QVERIFY(firstStop);
        const int depth = w.nav->depth();
        FakeGate reload; // the page asked again stays on its way while the keys come
        w.listGate = reload;
        // Where Tab left it (a click gives a button no focus), pressed by key.
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        QVERIFY(spinUntil([&] { return !retry->isVisible(); }));
        QWidget* holder = QApplication::focusWidget();
        QVERIFY(holder);
        QVERIFY(holder != firstStop);
        QVERIFY(!focusInACard(screen));
        QTest::keyClick(holder, Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        testsupport::flushEvents();
        QCOMPARE(QApplication::focusWidget(), holder);
        QCOMPARE(w.nav->depth(), depth);
        QCOMPARE(w.nav->openDialogCount(), 0);
        QVERIFY(!page->isDrawerOpen());
        QCOMPARE(w.s().selectedBucket(), AdminOrderBucket::delivered);
        reload.release();
        w.listGate.reset();
        QVERIFY(spinUntil([&] { return w.s().rowsModel()->rowCount() == 15; }));
        for (int i = 0; i < 15; ++i)
            QVERIFY(w.statusBodies(QStringLiteral("d-%1").arg(i, 3, 10, QLatin1Char('0'))).isEmpty());
    }

    // An order that arrives while the person uses the cancel dialog is
    // offered only once that dialog has closed. The grace is for a dialog
    // that opens by itself only: the person's own cancel dialog answers at once.
    void incomingDialogWaitsForTheDialogInUse()
    {
        LiveWorld w;
        Timings::current().incomingCheckPeriodMs = 100;
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(true));
        w.orders.add(testsupport::OrderFixture::order("a-1", seed::branchId, "ACCEPTED", 8));
        testsupport::NavigatorWindow window(1280, 720);
        auto* page = window.pushPage(new LiveOrdersScreen);
        LiveOrderCard* card = nullptr;
        QVERIFY(spinUntil([&] { return (card = page->grid()->revealCard("a-1")) != nullptr; }));
        click(card->cancelButton());
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* cancel = qobject_cast<CancelReasonDialog*>(window.nav->topDialog());
        QVERIFY(!dialog_grace::isRunning(cancel));
        QVERIFY(cancel->backButton()->isEnabled());
        // The order arrives; the page's check finds it.
        w.addOrders("n", "PLACED", 1);
        QVERIFY(spinUntil([&] { return page->state()->incoming().shownIncomingOrderIds.contains("n-000"); }));
        testsupport::flushEvents(); // the offer waits for the open dialog to close
        QCOMPARE(window.nav->topDialog(), static_cast<QDialog*>(cancel));
        QCOMPARE(window.nav->openDialogCount(), 1);
        click(cancel->backButton());
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        click(dialog->primaryButton());
        QVERIFY(spinUntil([&] { return w.orders.statusOf("n-000") == QStringLiteral("ACCEPTED"); }));
        QVERIFY(w.statusBodies("a-1").isEmpty()); // the cancel was left with Back
        QVERIFY(spinUntil([&] { return !page->state()->incoming().incomingCheckRunning; }));
        window.closeNavigator();
    }

    // The incoming dialog reads the phone wherever the order keeps it, as
    // the card and receipt do, and keeps the total beside its buttons.
    void incomingDialogShowsPhoneAndTotal_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void incomingDialogShowsPhoneAndTotal()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Json order{{"id", "o6"}, {"orderNumber", "3721"}, {"status", "PLACED"}, {"createdAt", "2026-03-05T19:45:00Z"},
            {"paymentMethod", "cod"}, {"total", 9150}, {"customer", {{"name", "Ayesha"}, {"phone", "+92 321 7654321"}}},
            {"deliveryAddress", {{"formattedAddress", "House 14, Street 7, Gulberg III, Lahore"}}}};
        Json items = Json::array();
        for (const char* name : {"Chicken Tikka Pizza", "Garlic Bread", "Mint Margarita", "Brownie", "Zinger Burger", "Fries"})
            items.push_back(Json{{"name", name}, {"quantity", 1}, {"unitPrice", 1525}, {"note", "Extra crispy"}});
        order["items"] = items;
        const Json candidate{{"id", "o6"}, {"_dialogBranchName", "Ovenlark Central"}};
        testsupport::NavigatorWindow window(width, height);
        const IncomingOrderContent c = incoming_order::readContent(order, candidate, QDateTime::currentDateTime());
        QCOMPARE(c.phone, QStringLiteral("+92 321 7654321"));
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        const QRect view = window.nav->rect();
        const auto inView = [&](QWidget* w) {
            const QRect r(w->mapTo(window.nav.get(), QPoint(0, 0)), w->size());
            return w && w->isVisible() && view.contains(r) && w->visibleRegion().boundingRect() == w->rect();
        };
        auto* total = dialog->findChild<PlainLabel*>(QStringLiteral("incomingTotal"));
        QVERIFY(total);
        QCOMPARE(total->text(), QStringLiteral("Total: PKR 9,150"));
        QVERIFY(inView(total));
        QVERIFY(inView(dialog->rejectButton()));
        QVERIFY(inView(dialog->primaryButton()));
        bool phoneShown = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            phoneShown = phoneShown || label->text() == QStringLiteral("+92 321 7654321");
        QVERIFY(phoneShown);
        QVERIFY(window.nav->grab().toImage().save(QDir(testsupport::renderDir())
                .filePath(QStringLiteral("incoming_6_items_%1x%2.png").arg(width).arg(height))));
        click(dialog->closeButton());
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
    }

    // At the console's default window every stage tab shows its label and
    // its count without scrolling; where the row is too narrow, the wheel
    // scrolls it and its ends show that more is there.
    void stageTabsFitAndScroll()
    {
        ScreenWorld w;
        w.addOrders("n", "PLACED", 37);
        w.addOrders("p", "PREPARING", 120);
        w.addOrders("d", "DELIVERED", 3);
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(w.ready());
        QVERIFY(spinUntil([&] { return screen.chip(AdminOrderBucket::preparing)->count() == 120; }));
        auto* tabs = qobject_cast<ChipRowScroll*>(screen.stageTabs());
        QVERIFY(tabs);
        QVERIFY(spinUntil([&] { return tabs->horizontalScrollBar()->maximum() == 0; }));
        QVERIFY(!tabs->moreAfter() && !tabs->endMark()->isVisible());
        const QRect viewport(tabs->viewport()->mapTo(w.nav.get(), QPoint(0, 0)), tabs->viewport()->size());
        for (AdminOrderBucket stage : order_record::allBuckets()) {
            ChipTab* chip = screen.chip(stage);
            const QRect r(chip->mapTo(w.nav.get(), QPoint(0, 0)), chip->size());
            QVERIFY2(viewport.contains(r), qPrintable(order_record::name(stage)));
            // The count is never cut (once its count motion has ended and the row is laid out again).
            QVERIFY(spinUntil([&] { return chip->width() >= chip->sizeHint().width(); }));
        }
        w.save(QStringLiteral("live_orders_1280x720_tabs"));
        screen.chip(AdminOrderBucket::ready)->setFocus(Qt::TabFocusReason);
        w.save(QStringLiteral("live_orders_1280x720_tabs_focus"));

        // A window too narrow for the row: the wheel over it moves along the row.
        w.nav->resize(700, 600);
        QVERIFY(spinUntil([&] { return tabs->horizontalScrollBar()->maximum() > 0; }));
        QVERIFY(tabs->endMark()->isVisible());
        QVERIFY(!tabs->startMark()->isVisible());
        testsupport::wheelOver(screen.chip(AdminOrderBucket::newOrders));
        QVERIFY(tabs->horizontalScrollBar()->value() > 0);
        QVERIFY(tabs->startMark()->isVisible());
        w.save(QStringLiteral("live_orders_700x600_tabs_scrolled"));
    }

    // Statuses the console has no name for read as words on the card.
    void unnamedStatusInWords()
    {
        ScreenWorld w;
        w.orders.add(testsupport::OrderFixture::order("aw-1", seed::branchId, "AWAITING_PICKUP", 4));
        w.listOverride = [&](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") == "READY")
                return FakeResponse::json(200, {{"content", Json::array({*w.orders.row("aw-1")})}});
            return std::nullopt;
        };
        LiveOrdersScreen& screen = w.show(1280, 720);
        QVERIFY(w.ready());
        click(screen.chip(AdminOrderBucket::ready));
        QVERIFY(spinUntil([&] { return w.card("aw-1") != nullptr; }));
        QCOMPARE(w.card("aw-1")->view().statusText, QStringLiteral("Awaiting pickup"));
    }

private:
    int m_interval = 400;
};

OVENLARK_TEST(TestCounterSafety)
#include "tst_counter_safety.moc"

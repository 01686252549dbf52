/*
 * Tests how the app decides that an error means the service is unavailable (HTTP 502), and how
 * that case opens a throttled dialog instead of a toast. It also checks how ordinary messages are
 * cleaned up and turned into toasts that replace each other, sit at a set place, cut long text and
 * leave on a timer or a tap. Each test gets a fresh AppNavigator from init with one page pushed.
 * AppFeedback's shared state, the root navigator, the installed UserFeedback and Timings are reset
 * in cleanup, so no open dialog, throttle window or current toast carries into the next test.
 * FakeClock drives the throttle and grace timings, while spinUntil and flushEvents pump the event
 * loop for the asynchronous dialog path.
 */
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"
#include "helpers/clock.h"
#include "helpers/async.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_grace.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace testsupport;

namespace {

// The person's own dialog: `answered` once it has closed.
QCoro::Task<void> useDialog(QPointer<AppNavigator> nav, QDialog* dialog, std::shared_ptr<bool> answered)
{
    // Suspends until the navigator finishes with this dialog, and only then sets answered, so a
    // test can tell that the in-use dialog has fully closed and handed the screen on.
    co_await nav->showDialog(dialog, false);
    *answered = true;
}

} // namespace

class TestAppFeedback : public QObject {
    Q_OBJECT
    std::unique_ptr<AppNavigator> nav;

    // findChildren walks every descendant whether visible or not, so a toast view that is still
    // fading out after losing its place as current is still counted here.
    int toastCount() const { return int(nav->findChildren<AppToastView*>().size()); }
    // Counts only visible service-unavailable dialogs, so a dialog that still exists but has been
    // hidden after closing, or is not yet shown, counts as zero.
    int dialogCount() const
    {
        int n = 0;
        for (auto* d : nav->findChildren<ServiceUnavailableDialog*>())
            n += d->isVisible() ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        // Reset before building the navigator so a dialog flag or throttle left by an earlier test
        // class cannot affect this one.
        AppFeedback::resetState();
        nav = std::make_unique<AppNavigator>();
        nav->resize(1000, 700);
        nav->show();
        // Starts every test with one plain page on the stack, so toasts and dialogs have a page
        // beneath them.
        nav->push(new QWidget);
    }
    void cleanup()
    {
        AppFeedback::resetState();
        // The navigator is destroyed first; the root pointer and installed feedback service are
        // cleared next because servicesReachTheRootNavigator points both at this navigator, which
        // would otherwise be left dangling.
        nav.reset();
        AppNavigator::setRoot(nullptr);
        UserFeedback::install(nullptr);
        // Undoes the toast duration changes made by toastLeavesAfterItsTimeOrATap so later tests
        // get the default timings.
        Timings::reset();
    }

    void detectsBadGateway_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Builds the text through the exception's own toString, so detection is checked against
        // the exact form the client produces for a 502.
        QTest::newRow("status form") << AdminApiException("Service unavailable. Please try again shortly.", 502).toString() << true;
        QTest::newRow("json body") << "{\"error\":\"x\",\"status\":502}" << true;
        // Expected false: the JSON form is only recognised as "status":502 with no space after the
        // colon.
        QTest::newRow("json with space") << "{\"status\": 502}" << false;
        // The words are matched regardless of case, which is why "Bad gateway" in later tests also
        // counts.
        QTest::newRow("words any case") << "upstream said Bad Gateway" << true;
        // A bracketed status alone is not enough; only 502 qualifies, so a 500 stays an ordinary
        // failure.
        QTest::newRow("other status") << "[500] Internal error" << false;
        QTest::newRow("plain") << "Saved" << false;
    }
    void detectsBadGateway()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(AppFeedback::isServiceUnavailableError(text), expected);
    }

    void detectsBadGatewayExceptions()
    {
        // Wraps any exception value into an exception_ptr so the pointer overload of the check can
        // be fed different exception kinds.
        auto of = [](auto e) { return std::make_exception_ptr(e); };
        QVERIFY(AppFeedback::isServiceUnavailableError(of(AdminApiException("x", 502))));
        QVERIFY(!AppFeedback::isServiceUnavailableError(of(AdminApiException("x", 500))));
        QVERIFY(!AppFeedback::isServiceUnavailableError(of(std::runtime_error("502 Bad Gateway")))); // decided by kind and status, not text
        // An empty exception_ptr is not a failure at all and must give false.
        QVERIFY(!AppFeedback::isServiceUnavailableError(std::exception_ptr()));
    }

    void badGatewayOpensTheDialogInsteadOfAToast()
    {
        // Not marked sensitive, but the 502 text routes it to the dialog, and no toast is created.
        AppFeedback::showSnackBar(nav.get(), "[502] Service unavailable. Please try again shortly.", false);
        // The dialog opens asynchronously, so the event loop has to run before the open flag turns
        // true.
        QVERIFY(spinUntil([&] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        QCOMPARE(dialogCount(), 1);
        QCOMPARE(toastCount(), 0);
        auto* dialog = nav->findChild<ServiceUnavailableDialog*>();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->width() <= 420); // 1000 px: tablet width class
        dialog->accept();
        // Closing clears the open flag asynchronously as well, which is why this spins instead of
        // checking at once.
        QVERIFY(spinUntil([&] { return !AppFeedback::isServiceUnavailableDialogOpen(); }));
    }

    void messageRules_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sensitive");
        QTest::addColumn<AppToastType>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<AppToastType>("shownType");
        // Sensitive messages are never shown as written; whatever their content, this fixed text
        // is shown instead.
        const QString generic = AppFeedback::genericErrorText;
        // A sensitive info message is replaced by the generic text and also promoted to an error
        // toast.
        QTest::newRow("sensitive info becomes error") << "SQLSTATE[42P01] at /srv/api" << true << AppToastType::info << generic << AppToastType::error;
        // Even an empty sensitive message shows the generic text, unlike the non-sensitive empty
        // row further down, which shows nothing.
        QTest::newRow("sensitive empty") << "" << true << AppToastType::info << generic << AppToastType::error;
        // Only info is promoted in these rows; a sensitive warning keeps its warning type while
        // its text is still replaced.
        QTest::newRow("sensitive warning stays") << "x" << true << AppToastType::warning << generic << AppToastType::warning;
        // Leading and trailing spaces and the newline are trimmed before display.
        QTest::newRow("plain is trimmed") << "  Saved \n" << false << AppToastType::success << "Saved" << AppToastType::success;
        // After trimming, a whitespace-only message is empty, so no toast is created at all.
        QTest::newRow("blank shows nothing") << "   " << false << AppToastType::info << QString() << AppToastType::info;
        QTest::newRow("empty shows nothing") << "" << false << AppToastType::info << QString() << AppToastType::info;
    }
    void messageRules()
    {
        QFETCH(QString, message);
        QFETCH(bool, sensitive);
        QFETCH(AppToastType, type);
        QFETCH(QString, shown);
        QFETCH(AppToastType, shownType);
        AppFeedback::showSnackBar(nav.get(), message, sensitive, type);
        // No event loop runs before this, so the toast has to exist as soon as showSnackBar
        // returns.
        AppToastView* toast = AppToast::current();
        // An empty expected text marks the rows that must create no toast; shownType is not
        // checked for them.
        if (shown.isEmpty()) {
            QVERIFY(!toast);
            QCOMPARE(toastCount(), 0);
            return;
        }
        QVERIFY(toast);
        QCOMPARE(toast->message(), shown);
        QCOMPARE(toast->type(), shownType);
        // None of these messages looks like a 502, so no dialog may appear alongside the toast.
        QCOMPARE(dialogCount(), 0);
    }

    void dialogIsThrottled()
    {
        // While this fake clock exists, the throttle reads its time, so the advances below set the
        // elapsed times exactly.
        FakeClock clock;
        // Marked sensitive, yet the 502 text still opens the dialog: sensitivity does not stop the
        // dialog path.
        AppFeedback::showSnackBar(nav.get(), "[502] down", true);
        QVERIFY(spinUntil([&] { return AppFeedback::isServiceUnavailableDialogOpen(); }));

        clock.advance(5000); // a second failure while it is open
        // Arrives while the first dialog is still open, so it must not stack a second dialog.
        AppFeedback::showSnackBar(nav.get(), "[502] down", true);
        flushEvents();
        QCOMPARE(dialogCount(), 1);

        // The reject is queued with the dialog as the context object, so it runs from the event
        // loop and is dropped if the dialog is gone before then.
        QTimer::singleShot(0, nav->findChild<ServiceUnavailableDialog*>(), &QDialog::reject);
        // Waits for both the flag and the visible dialog to clear, because they change at
        // different moments.
        QVERIFY(spinUntil([&] { return !AppFeedback::isServiceUnavailableDialogOpen() && dialogCount() == 0; }));

        clock.advance(10000); // 15 s after the opening: still throttled
        // Called with no exception, this asks to show the dialog directly, and only the throttle
        // can refuse it.
        runTask(AppFeedback::maybeShowServiceUnavailableDialog(nav.get()));
        QCOMPARE(dialogCount(), 0);
        // An ordinary failure never shows it.
        clock.advance(10000); // 25 s after the first opening
        // By this time the throttle has run out, as the next step proves, so the dialog stays
        // closed only because status 500 is not a service-unavailable failure.
        runTask(AppFeedback::maybeShowServiceUnavailableDialog(nav.get(), std::make_exception_ptr(AdminApiException("x", 500))));
        QCOMPARE(dialogCount(), 0);

        // This one opens a fresh dialog 25 s after the first opening; with the refusal at 15 s,
        // the throttle window is longer than 15 s and no longer than 25 s.
        AppFeedback::showSnackBar(nav.get(), "Bad gateway", false);
        QVERIFY(spinUntil([&] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        QCOMPARE(dialogCount(), 1);
    }

    // The dialog opens by itself, when a request fails while the person is
    // busy elsewhere: never over a dialog in use (it waits for that one to
    // close, and failures meanwhile queue no second one), and then with the
    // grace of the dialogs that open by themselves: no press (on "OK" nor on
    // the dimmed page, which would dismiss it unseen) and no key until its
    // first full frame has been on screen for a second on the clock.
    void dialogWaitsForTheDialogInUseThenHasTheGrace()
    {
        FakeClock clock;
        auto inUseAnswered = std::make_shared<bool>(false);
        auto* inUse = new QDialog;
        // Runs the in-use dialog without awaiting it, so the test can go on while that dialog
        // stays on top.
        spawnDetached(useDialog(nav.get(), inUse, inUseAnswered));
        QVERIFY(spinUntil([&] { return nav->topDialog() == inUse; }));

        AppFeedback::showSnackBar(nav.get(), "[502] Service unavailable. Please try again shortly.", true);
        flushEvents();
        // The service-unavailable dialog is held back behind the dialog in use: nothing is shown
        // and the in-use dialog keeps the top.
        QCOMPARE(dialogCount(), 0);
        QCOMPARE(nav->topDialog(), static_cast<QDialog*>(inUse));
        QVERIFY(AppFeedback::isServiceUnavailableDialogOpen()); // on its way: a second failure adds none
        // Well past any throttle window, yet the second failure still adds nothing, because one
        // dialog is already waiting to show.
        clock.advance(25000);
        AppFeedback::showSnackBar(nav.get(), "Bad gateway", true);
        flushEvents();
        // Only the in-use dialog is open; the waiting one is not yet counted as open.
        QCOMPARE(nav->openDialogCount(), 1);

        inUse->accept();
        // Accepting the in-use dialog lets useDialog finish and then lets the waiting dialog
        // appear.
        QVERIFY(spinUntil([&] { return *inUseAnswered && dialogCount() == 1; }));
        // Still one open dialog: the service-unavailable dialog takes the in-use dialog's place
        // instead of adding to the stack.
        QCOMPARE(nav->openDialogCount(), 1);
        auto* dialog = nav->findChild<ServiceUnavailableDialog*>();
        // The grace begins as soon as the dialog is shown, but its one-second count begins only
        // once the first full frame is on screen, so the test waits for the counting state.
        QVERIFY(dialog_grace::isRunning(dialog));
        QVERIFY(spinUntil([&] { return dialog_grace::isCounting(dialog); }));
        // 999 ms into the count, 1 ms short of the grace ending, so every input below must still
        // be ignored.
        clock.advance(999);
        auto* ok = dialog->findChild<AppButtonBase*>();
        QVERIFY(ok && !ok->isEnabled()); // drawn disabled meanwhile
        // The dialog's parent is the scrim; (8,8) lies outside the dialog, on the dimmed page,
        // where a press would otherwise dismiss it.
        QWidget* scrim = dialog->parentWidget();
        const QPoint outside(8, 8);
        QVERIFY(!dialog->geometry().contains(outside));
        QTest::mouseClick(scrim, Qt::LeftButton, {}, outside);
        // Keys go to whatever has focus, or straight to the dialog if nothing does, so they reach
        // the dialog either way.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, key);
        flushEvents();
        QVERIFY(dialog->isVisible());
        QVERIFY(AppFeedback::isServiceUnavailableDialogOpen());

        // The 1000th millisecond ends the grace, so the limit is exactly one second of the fake
        // clock.
        clock.advance(1);
        QVERIFY(!dialog_grace::isRunning(dialog));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(spinUntil([&] { return !AppFeedback::isServiceUnavailableDialogOpen() && dialogCount() == 0; }));
        // The throttle counts from the opening, not from the failure that waited.
        clock.advance(18999);
        // The dialog appeared with the clock at 25000 ms; after 999 + 1 + 18999 ms the clock is
        // 19999 ms past that opening, which is still throttled, even though it is 44999 ms past
        // the failure that waited.
        runTask(AppFeedback::maybeShowServiceUnavailableDialog(nav.get()));
        QCOMPARE(dialogCount(), 0);
    }

    void newerToastReplacesTheCurrentOne()
    {
        AppFeedback::showToast(nav.get(), "First", AppToastType::info);
        AppToastView* first = AppToast::current();
        // A second toast removes the first at once, leaving a single view that is a different
        // object from the first.
        AppFeedback::showToast(nav.get(), "Second", AppToastType::success);
        QCOMPARE(toastCount(), 1);
        QCOMPARE(AppToast::current()->message(), QStringLiteral("Second"));
        QVERIFY(AppToast::current() != first);
        // It sits at the bottom centre, at most 520 wide.
        const QRectF card = AppToast::current()->cardRect().translated(AppToast::current()->pos());
        QVERIFY(card.width() <= 520);
        // With the navigator 1000 px wide, a centred card has its middle at x = 500.
        QCOMPARE(qRound(card.center().x()), 500);
        // The navigator is 700 px tall and the card sits 18 px above the bottom, so its bottom
        // edge is at 682.
        QCOMPARE(qRound(card.bottom()), 700 - 18);
    }

    void longMessagesAreCutAfterThreeLines()
    {
        // Two leading spaces and eight repeats of a 38-character sentence give 306 characters, far
        // more than three lines can hold; the spaces are trimmed, as the first-line check below
        // shows.
        const QString longText = QStringLiteral("  ") + QString("The branch could not be saved because ").repeated(8);
        AppFeedback::showToast(nav.get(), longText);
        const QStringList lines = AppToast::current()->displayedLines();
        QCOMPARE(lines.size(), 3);
        // The cut is marked by U+2026, a single ellipsis character, at the end of the third line.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(lines.first().startsWith("The branch"));
        AppFeedback::showToast(nav.get(), "Short");
        // A short message fits on one line with no ellipsis, and it replaces the long toast.
        QCOMPARE(AppToast::current()->displayedLines(), QStringList{"Short"});
    }

    void toastLeavesAfterItsTimeOrATap()
    {
        // 40 ms makes the toast expire quickly; the spin allows up to 3 s for it to go.
        Timings::current().toastDurationMs = 40;
        AppFeedback::showToast(nav.get(), "Bye");
        QVERIFY(spinUntil([&] { return AppToast::current() == nullptr; }, 3000));
        // The toast stops being current before its view is removed, so the view count is checked
        // separately.
        QVERIFY(spinUntil([&] { return toastCount() == 0; }));

        // A 60 s duration means only the tap below can dismiss this toast during the test.
        Timings::current().toastDurationMs = 60000;
        AppFeedback::showToast(nav.get(), "Tap me");
        AppToastView* toast = AppToast::current();
        QTest::mouseClick(toast, Qt::LeftButton, {}, toast->cardRect().center().toPoint());
        // The tap starts dismissal synchronously; the toast then needs event-loop time to leave.
        QVERIFY(toast->isDismissing());
        QVERIFY(spinUntil([&] { return AppToast::current() == nullptr; }, 3000));
    }

    void withoutOverlayFallsBackToTheStatusBar()
    {
        QMainWindow window;
        auto* inside = new QWidget;
        window.setCentralWidget(inside);
        // The widget has no navigator to host a toast, so the message goes to the status bar of
        // the enclosing main window.
        AppFeedback::showToast(inside, "Offline copy kept", AppToastType::warning);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Offline copy kept"));
        // No host at all: nothing happens, nothing fails.
        QWidget bare;
        // With neither a navigator nor a main window above it, show reports failure, and
        // showSnackBar must simply do nothing.
        QVERIFY(!AppToast::show(&bare, "x", AppToastType::info));
        AppFeedback::showSnackBar(&bare, "x");
    }

    void servicesReachTheRootNavigator()
    {
        AppNavigator::setRoot(nav.get());
        // Installs AppFeedback as the app-wide UserFeedback, which then sends messages to the root
        // navigator set just above.
        AppFeedback::installAsUserFeedback();
        UserFeedback::current()->showSnackBar("Order accepted", false, AppToastType::success);
        QVERIFY(AppToast::current());
        QCOMPARE(AppToast::current()->message(), QStringLiteral("Order accepted"));
        // The toast is parented to the root navigator itself, which confirms where the service
        // routed it.
        QCOMPARE(AppToast::current()->parentWidget(), nav.get());
    }
};
OVENLARK_TEST(TestAppFeedback)
#include "tst_feedback.moc"

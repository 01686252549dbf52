/*
 * Drives the order receipt print screen in a test window against a fake backend and fake printing:
 * the loading skeleton, the fetched receipt preview, the printer chip bar in its wide and narrow
 * layouts, print outcomes and their toasts, guards against repeated prints, fetch failures, and
 * the return from printer management. Each test builds a PrintWorld, which clears singletons,
 * points the API at the fake backend, seeds one accepted order and a session. open() pushes the
 * screen and waits for loading to end. The printer bar is rebuilt on every selection change, so
 * the helpers look widgets up in the current bar each time instead of keeping pointers.
 */
#include "printing_fixture.h"

#include "session/session_fixture.h"
#include "support/config_guard.h"
#include "support/fake_clock.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/fake_orders.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include "screens/printing/order_receipt_print_screen.h"
#include "screens/printing/printer_management_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/gesture_lock.h"

#include <QLabel>
#include <QTest>

using namespace printingtest;
using testsupport::FakeBackend;
using testsupport::FakePrinting;
using testsupport::FakeResponse;
using testsupport::OrderFixture;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

namespace {

// The one order every test fetches and prints; the tests expect it upper-cased as ORD-77 in the
// title, the preview and the print job name.
const QString orderId = QStringLiteral("ord-77");

// The printing window, plus the fake backend with the admin routes, one
// accepted order and a signed-in session.
struct PrintWorld : Window {
    // Holds the seeded order rows; installOn turns them into backend routes, and the tests later
    // replace or restore them.
    OrderFixture orders;
    FakeBackend backend;
    // Declared after backend so that, by member initialisation order, it reads the base URL of a
    // backend that is already built.
    testsupport::UseBackend use{backend.baseUrl()};

    // signedIn false stores no session, which is how noRecordWithoutSignIn gets the error card.
    // width goes to the window, so 700 starts the bar in its narrow layout.
    explicit PrintWorld(int width = 1000, bool signedIn = true)
        : Window(width)
    {
        // Reset first so that singletons from an earlier test do not carry into this one's
        // configuration and session.
        sessiontest::resetSingletons();
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.installAdminRoutes();
        // The last argument is the order total: the preview expects PKR 1,500, and a successful
        // retry expects a total of 1500.
        orders.add(OrderFixture::order(orderId, seed::branchId, "ACCEPTED", 5, 1500));
        // Installed after the order is added. A later backend.on for the detail route overrides
        // it, and failedRefetch calls installOn again to restore it before Retry.
        orders.installOn(backend);
        if (signedIn) {
            // The token carries a tenant claim; the session is stored to expire an hour ahead
            // (3600 * 1000 ms) with a tenant owner profile, so it stays valid for the whole test.
            const QString token = backend.issueToken({{"tenantId", "t-1"}});
            sessiontest::storeSession(token, backend.issueRefreshToken(),
                QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, sessiontest::profileJsonFor("TENANT_OWNER"));
        }
    }

    // Counts GET requests to this order's detail route. Tests use it to prove that opening fetches
    // once, Retry fetches once more, and coming back from printer management fetches nothing.
    int detailFetches() const { return backend.requestsTo("GET", "/api/v1/admin/orders/" + orderId.toUtf8()).size(); }

    // `order` is a record already at hand; with it a failed refetch falls back to it silently.
    // This returns once loading has ended and the queued redraw has run, so content and the bar
    // reflect the loaded state.
    OrderReceiptPrintScreen* open(std::optional<Json> order = std::nullopt)
    {
        auto* screen = pushPage(new OrderReceiptPrintScreen(orderId, order));
        spinUntil([&] { return !screen->state()->loading(); });
        QCoreApplication::processEvents(); // the queued redraw
        return screen;
    }
};

// Returns null while there is no bar (loading, error), so checks such as the absence of a print
// button need no separate test for the bar.
template <typename T = QWidget>
T* inBar(OrderReceiptPrintScreen* screen, const QString& name)
{
    return screen->printerBar() ? screen->printerBar()->findChild<T*>(name) : nullptr;
}

// Chips are found by object name, and each one carries its printer id in the printerId property;
// an empty list is returned when there is no bar.
QList<QAbstractButton*> chips(OrderReceiptPrintScreen* screen)
{
    return screen->printerBar() ? screen->printerBar()->findChildren<QAbstractButton*>("printerChip")
                                : QList<QAbstractButton*>();
}

// Clicks the chip of `id` and waits for the bar to show the new selection.
void toggleChip(OrderReceiptPrintScreen* screen, const QString& id)
{
    // Only the first chip with a matching id is clicked. The selection must flip in the state,
    // then the bar pointer must change because the bar is rebuilt; widgets fetched before the call
    // belong to the old bar. With no match the helper fails the test.
    for (QAbstractButton* chip : chips(screen)) {
        if (chip->property("printerId").toString() == id) {
            const bool was = chip->isChecked();
            QWidget* oldBar = screen->printerBar();
            click(chip);
            QCOMPARE(screen->state()->selectedPrinterIds().contains(id), !was);
            // The bar is drawn again from the new selection.
            QVERIFY(spinUntil([&] { return screen->printerBar() != oldBar; }));
            return;
        }
    }
    QFAIL(qPrintable("no chip for " + id));
}

// Ids come back in chip order, so comparisons such as {"2", "3"} depend on the bar's order.
QStringList ticked(OrderReceiptPrintScreen* screen)
{
    QStringList out;
    for (QAbstractButton* chip : chips(screen))
        if (chip->isChecked())
            out << chip->property("printerId").toString();
    return out;
}

// finishTransition follows the pop so the page below is current before the next check runs.
void closeTopPage(Window& window)
{
    QVERIFY(window.nav->pop());
    window.nav->finishTransition();
}

} // namespace

class TestReceiptPrintScreen : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so timings changed by one test never
    // reach the next.
    void cleanup() { Timings::reset(); }

    // Loading, then the fetched receipt with every printer ticked; chips
    // switch the print button; the bar's two layouts.
    void loadsTheLatestReceiptAndTicksEveryPrinter()
    {
        PrintWorld world;
        world.savePrinters({printer("1", "Front Desk", "front"), printer("2", "Kitchen", "kitchen")});
        // An answer held, to see the page while it loads.
        testsupport::FakeGate loaded;
        // The detail answer waits on the gate until release(), which keeps the screen in its
        // loading state long enough to check the skeleton, the absent bar and the plain title.
        world.backend.on("GET", "/api/v1/admin/orders/" + orderId.toUtf8(),
                         FakeResponse::json(200, *world.orders.row(orderId)).held(loaded));
        // The title is checked before the push: it reads "Receipt" from construction, until the
        // fetched order adds the number.
        auto* screen = new OrderReceiptPrintScreen(orderId, std::nullopt);
        QCOMPARE(screen->topBar()->title(), QStringLiteral("Receipt"));
        world.pushPage(screen);
        QVERIFY(screen->state()->loading());
        QVERIFY(screen->content()->findChild<QWidget*>("receiptSkeleton"));
        QVERIFY(!screen->printerBar());
        saveRender(world.nav.get(), "receipt_print_loading");
        loaded.release();

        // Waiting for chips rather than for the end of loading, because the bar appears only after
        // the receipt and the printer list are both ready.
        QVERIFY(spinUntil([&] { return !chips(screen).isEmpty(); }));
        QCOMPARE(screen->topBar()->title(), QStringLiteral("Receipt #ORD-77"));
        QCOMPARE(world.detailFetches(), 1);
        auto* card = screen->content()->findChild<ReceiptPreviewCard*>();
        QVERIFY(card);
        QCOMPARE(card->width(), 440);
        QStringList texts;
        for (QLabel* l : card->findChildren<QLabel*>())
            texts << l->text();
        for (const char* t : {"ORDER RECEIPT", "ORD-77", "Cash on Delivery", "Ovenlark Central", "Ayesha Khan",
                 "+923001234567", "Chicken Tikka Pizza", "x1", "PKR 1,500", "Thank you"})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
        // Opening ticks every saved printer.
        QCOMPARE(ticked(screen), QStringList({"1", "2"}));
        QCOMPARE(inBar<QLabel>(screen, "printerBarHeading")->text(), QStringLiteral("Select printers"));
        // At width 1000 the bar lays out in one row with the short "Manage" label.
        QVERIFY(screen->printerBar()->property("oneRow").toBool());
        QCOMPARE(inBar<QAbstractButton>(screen, "managePrintersButton")->text(), QStringLiteral("Manage"));
        saveRender(world.nav.get(), "receipt_print_wide");

        auto print = [&] { return inBar<QAbstractButton>(screen, "printButton"); };
        // Print is enabled only while at least one chip is ticked: unticking both disables it, and
        // ticking one enables it again.
        QVERIFY(print()->isEnabled());
        toggleChip(screen, "1");
        toggleChip(screen, "2");
        QVERIFY(ticked(screen).isEmpty());
        QVERIFY(!print()->isEnabled());
        toggleChip(screen, "2");
        QCOMPARE(ticked(screen), QStringList({"2"}));
        QVERIFY(print()->isEnabled());

        // Narrow: heading and chips, then each button across the full width.
        world.nav->resize(700, 760);
        // Resizing to 700 rebuilds the bar in its stacked layout. The extra event pass lets the
        // layout settle before geometry is read.
        QVERIFY(spinUntil([&] { return !screen->printerBar()->property("oneRow").toBool(); }));
        QCoreApplication::processEvents();
        auto* manage = inBar<QAbstractButton>(screen, "managePrintersButton");
        QCOMPARE(manage->text(), QStringLiteral("Manage Printers"));
        QWidget* chipRow = inBar(screen, "printerChips");
        // The chip row is a nested widget, so its box is mapped into the bar's coordinates to
        // match the frame used for the buttons' geometry.
        const QRect chipBox(chipRow->mapTo(screen->printerBar(), QPoint()), chipRow->size());
        const QRect printBox = print()->geometry();
        QVERIFY(chipBox.bottom() < printBox.top());
        QVERIFY(printBox.bottom() < manage->geometry().top());
        QCOMPARE(printBox.width(), manage->width());
        // Full width here means within 40 pixels of the bar's width; the selection made earlier
        // survives the relayout.
        QVERIFY(printBox.width() > screen->printerBar()->width() - 40);
        QCOMPARE(ticked(screen), QStringList({"2"}));
        saveRender(world.nav.get(), "receipt_print_narrow");
    }

    // A discounted item shows its struck-through price before the discount;
    // selections, notes and a blank item name show as the document does.
    void previewOfADiscountedItem()
    {
        PrintWorld world;
        // The first item's base price of 1000 with a 10 percent discount should give the
        // struck-through line "MRP: PKR 1,000 (-10%)". The second item has an empty name and no
        // base price.
        Json order = OrderFixture::order(orderId, seed::branchId, "ACCEPTED", 5, 1800);
        order["deliveryAddress"] = Json{{"formattedAddress", "12 Mall Road"}, {"notes", "Ring twice"}};
        order["items"] = Json::array({Json{{"name", "Zinger"}, {"qty", 2}, {"unitPrice", 900}, {"lineTotal", 1800},
                                           {"discount", 10}, {"basePrice", 1000},
                                           {"selections", Json{{"size", "Large"}}}},
                                      Json{{"name", ""}, {"qty", 1}, {"unitPrice", 0}}});
        // The seeded row is replaced so that the installed route serves this order instead.
        world.orders.remove(orderId);
        world.orders.add(order);
        auto* screen = world.open();
        auto* card = screen->content()->findChild<ReceiptPreviewCard*>();
        QVERIFY(card);
        QStringList texts;
        for (QLabel* l : card->findChildren<QLabel*>())
            texts << l->text();
        for (const char* t : {"12 Mall Road", "Notes", "Ring twice", "Size: Large", "x2", "Unit: PKR 900",
                 "PKR 1,800", "Item"})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
        // The address notes appear under a "Notes" heading, not as a "Notes:" prefix.
        QVERIFY(!texts.contains(QStringLiteral("Notes:")));
        const auto mrp = card->findChildren<QLabel*>("mrpLine");
        // Exactly one MRP line, because only the first item has a base price and a discount.
        QCOMPARE(mrp.size(), 1);
        QCOMPARE(mrp[0]->text(), QStringLiteral("MRP: PKR 1,000 (-10%)"));
        QVERIFY(mrp[0]->font().strikeOut());
        saveRender(world.nav.get(), "receipt_print_discount");
    }

    // Answers and the toast type are stored as ints so they fit the data columns. "one ticked"
    // gives kitchen a failing answer, yet the toast counts only the front printer, since kitchen
    // is unticked and never printed.
    void printingOutcomes_data()
    {
        QTest::addColumn<int>("frontAnswer");
        QTest::addColumn<int>("kitchenAnswer");
        QTest::addColumn<bool>("kitchenTicked");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("type");
        using A = FakePrinting::Answer;
        QTest::newRow("one of two fails") << int(A::accept) << int(A::fail) << true << "Printed on 1 of 2 printers."
                                          << int(AppToastType::warning);
        QTest::newRow("both succeed") << int(A::accept) << int(A::accept) << true << "Receipt sent to 2 printers."
                                      << int(AppToastType::info);
        QTest::newRow("one ticked") << int(A::accept) << int(A::fail) << false << "Receipt sent to 1 printer."
                                    << int(AppToastType::info);
        // Each answers false: the first result's "Cancelled" is shown as the generic text.
        QTest::newRow("all refused") << int(A::refuse) << int(A::refuse) << true << AppFeedback::genericErrorText
                                     << int(AppToastType::error);
    }
    void printingOutcomes()
    {
        QFETCH(int, frontAnswer);
        QFETCH(int, kitchenAnswer);
        QFETCH(bool, kitchenTicked);
        QFETCH(QString, toast);
        QFETCH(int, type);
        PrintWorld world;
        // Fake answers are keyed by printer address, not by saved id.
        world.printing.answer("front", FakePrinting::Answer(frontAnswer));
        world.printing.answer("kitchen", FakePrinting::Answer(kitchenAnswer));
        world.savePrinters({printer("1", "Front Desk", "front"), printer("2", "Kitchen", "kitchen")});
        auto* screen = world.open();
        // Unticking printer 2 leaves only the front printer, so one direct call is expected.
        if (!kitchenTicked)
            toggleChip(screen, "2");
        click(inBar(screen, "printButton"));
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), toast);
        QCOMPARE(int(toastType()), type);
        QVERIFY(spinUntil([&] { return !screen->state()->printing(); }));

        // The front printer is printed first. Every job has the same name, PDF bytes and a page
        // 216 points (3 inches) wide.
        QCOMPARE(world.printing.directCalls.size(), kitchenTicked ? 2 : 1);
        QCOMPARE(world.printing.directCalls[0].printer.address, QStringLiteral("front"));
        for (const auto& call : world.printing.directCalls) {
            QCOMPARE(call.jobName, QStringLiteral("Receipt_ORD-77.pdf"));
            QVERIFY(call.pdf.startsWith("%PDF"));
            QCOMPARE(call.pageFormat.fullRect(QPageLayout::Point).width(), 216.0);
        }
        // Once the outcome is known, the button goes back to reading "Print".
        QVERIFY(spinUntil([&] { return inBar<QAbstractButton>(screen, "printButton")->text() == QStringLiteral("Print"); }));
    }

    // Without the printing module a print fails on every printer: the
    // generic failure sentence, one line in the log that says why, and the
    // screen ready to print again.
    void printWithoutThePrintingModuleShowsTheGenericText()
    {
        PrintWorld world;
        // For this scope the printing module is absent, so the fake's direct calls are never
        // reached. The log gains exactly one entry carrying both the print-failure text and the
        // unavailable text.
        testsupport::PrintingWithoutModule printing;
        world.savePrinters({printer("1", "Front Desk", "front")});
        auto* screen = world.open();
        const QString earlier = testsupport::logText();
        click(inBar(screen, "printButton"));
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), AppFeedback::genericErrorText);
        QCOMPARE(toastType(), AppToastType::error);
        QVERIFY(spinUntil([&] { return !screen->state()->printing(); }));
        QVERIFY(world.printing.directCalls.isEmpty());
        const QString added = testsupport::logText().mid(earlier.size());
        QCOMPARE(testsupport::logEntries(added), 1);
        QVERIFY2(added.contains(PrinterSettingsService::printFailedLogText) && added.contains(Printing::unavailableText),
                 qPrintable(added));
        // Listing the system's printers finds none (and does not fail).
        QVERIFY(runTask(PrinterSettingsService::instance().listSystemPrinters()).isEmpty());
    }

    // A double click on Print makes one attempt, also when that attempt
    // fails at once: the button holds its gesture for the double-click
    // interval whatever the outcome. After the interval a press prints again.
    void doubleClickOnPrintTriesOnce()
    {
        PrintWorld world;
        // The fake clock freezes time, so the gesture interval passes only through advance(),
        // never during the test's own waiting.
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        world.printing.answer("front", FakePrinting::Answer::fail);
        world.savePrinters({printer("1", "Front Desk", "front")});
        auto* screen = world.open();
        testsupport::doubleClick(inBar(screen, "printButton"));
        // The attempt fails at once, yet the toast and the end of printing come first; the button
        // is then enabled again while the gesture lock still holds.
        QVERIFY(spinUntil([&] { return !toastText().isEmpty() && !screen->state()->printing(); }));
        testsupport::flushEvents();
        QVERIFY(spinUntil([&] { return inBar<QAbstractButton>(screen, "printButton")->isEnabled(); }));
        QCOMPARE(world.printing.directCalls.size(), 1);
        // The second press of a slow double click, just inside the interval.
        clock.advance(GestureLock::intervalMs() - 1);
        click(inBar(screen, "printButton"));
        testsupport::flushEvents();
        QCOMPARE(world.printing.directCalls.size(), 1);
        clock.advance(1);
        click(inBar(screen, "printButton"));
        QVERIFY(spinUntil([&] { return world.printing.directCalls.size() == 2; }));
        QVERIFY(spinUntil([&] { return !screen->state()->printing(); }));
    }

    // While a print runs the button reads "Printing..." and a second press
    // (or call) prints nothing more.
    void secondPressWhilePrintingPrintsNothingMore()
    {
        PrintWorld world;
        world.savePrinters({printer("1", "Front Desk", "front")});
        auto* screen = world.open();
        // Holding the fake's direct print keeps the state printing, so the "Printing..." label,
        // the disabled button and the ignored second attempts can be checked.
        world.printing.holdDirect = true;
        click(inBar(screen, "printButton"));
        QVERIFY(screen->state()->printing());
        QVERIFY(spinUntil([&] { return inBar<QAbstractButton>(screen, "printButton")->text() == "Printing..."; }));
        QVERIFY(!inBar<QAbstractButton>(screen, "printButton")->isEnabled());
        click(inBar(screen, "printButton"));
        // A direct call of printSelected while printing is also ignored, not only a press on the
        // disabled button.
        spawnDetached(screen->state()->printSelected());
        QVERIFY(spinUntil([&] { return world.printing.directCalls.size() == 1; }));
        world.printing.holdDirect = false;
        QVERIFY(spinUntil([&] { return toastText() == QStringLiteral("Receipt sent to 1 printer."); }));
        QVERIFY(spinUntil([&] { return !screen->state()->printing(); }));
        // An extra event pass after printing ends proves that no queued second print starts late.
        QCoreApplication::processEvents(); // an idle state starts no second print
        QCOMPARE(world.printing.directCalls.size(), 1);
    }

    // The record at hand stands in silently for a failed refetch; without one
    // the error card shows, the failure is reported, and Retry loads again.
    void failedRefetch()
    {
        // The detail route answers 500. Opened with a record holding total 900, the screen shows
        // that record and posts no toast.
        PrintWorld world;
        world.backend.on("GET", "/api/v1/admin/orders/" + orderId.toUtf8(),
                         FakeResponse::json(500, {{"message", "database offline"}}));
        const Json atHand = OrderFixture::order(orderId, seed::branchId, "ACCEPTED", 5, 900);
        auto* screen = world.open(atHand);
        QVERIFY(screen->content()->findChild<ReceiptPreviewCard*>());
        QCOMPARE(screen->state()->receipt()->total, qint64(900));
        QCoreApplication::processEvents(); // a message the open posted shows now
        QVERIFY(toastText().isEmpty());
        closeTopPage(world);

        // Opened without a record the same failure shows the error card, keeps the plain title,
        // builds no bar, and reports the generic text.
        screen = world.open();
        auto* error = screen->content()->findChild<QLabel*>("receiptError");
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Unable to load receipt for this order."));
        QCOMPARE(screen->topBar()->title(), QStringLiteral("Receipt"));
        QVERIFY(!screen->printerBar());
        QVERIFY(spinUntil([&] { return !toastText().isEmpty(); }));
        QCOMPARE(toastText(), AppFeedback::genericErrorText);
        saveRender(world.nav.get(), "receipt_print_error");

        // installOn restores the detail route, so Retry makes exactly one more fetch and loads the
        // seeded total of 1500.
        world.orders.installOn(world.backend);
        const int before = world.detailFetches();
        click(screen->content()->findChild<QWidget*>("retryButton"));
        QVERIFY(spinUntil([&] { return screen->content()->findChild<ReceiptPreviewCard*>() != nullptr; }));
        QCOMPARE(world.detailFetches(), before + 1);
        QCOMPARE(screen->state()->receipt()->total, qint64(1500));
    }

    // A bad gateway while there is no record opens the shared dialog instead of a message.
    void badGatewayWithoutRecordOpensTheSharedDialog()
    {
        PrintWorld world;
        // A 502 with no record still shows the error card, but reports through the shared
        // service-unavailable dialog instead of a toast.
        world.backend.on("GET", "/api/v1/admin/orders/" + orderId.toUtf8(),
                         FakeResponse::json(502, {{"message", "Bad Gateway"}}));
        auto* screen = world.open();
        QVERIFY(screen->content()->findChild<QLabel*>("receiptError"));
        QVERIFY(spinUntil([] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        QVERIFY(toastText().isEmpty());
    }

    // Without a sign-in there is no record: the error card, and nothing to report.
    void noRecordWithoutSignIn()
    {
        // Signed out, no fetch result arrives: the error card shows and no message is posted.
        PrintWorld world(1000, false);
        auto* screen = world.open();
        QCOMPARE(screen->content()->findChild<QLabel*>("receiptError")->text(),
                 QStringLiteral("Unable to load receipt for this order."));
        QCoreApplication::processEvents(); // a message the open posted shows now
        QVERIFY(toastText().isEmpty());
    }

    void noSavedPrinters()
    {
        // Started narrow with no saved printers, the bar shows a "Printers" heading, a no-printers
        // line and a Manage Printers button that opens printer management, with no print button or
        // chips.
        PrintWorld world(700);
        auto* screen = world.open();
        QVERIFY(spinUntil([&] { return screen->printerBar() != nullptr; }));
        QCOMPARE(inBar<QLabel>(screen, "printerBarHeading")->text(), QStringLiteral("Printers"));
        QCOMPARE(inBar<QLabel>(screen, "noPrintersText")->text(), QStringLiteral("No printers added."));
        QCOMPARE(inBar<QAbstractButton>(screen, "managePrintersButton")->text(), QStringLiteral("Manage Printers"));
        QVERIFY(!inBar(screen, "printButton"));
        // The bar takes room at the foot of the page.
        QVERIFY(screen->printerBar()->height() >= inBar(screen, "managePrintersButton")->height());
        QVERIFY(inBar(screen, "managePrintersButton")->isVisible());
        QVERIFY(chips(screen).isEmpty());
        saveRender(world.nav.get(), "receipt_print_no_printers");
        click(inBar(screen, "managePrintersButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<PrinterManagementScreen*>(world.nav->currentPage()); }));
    }

    // Back from printer management the list is read afresh without fetching
    // the order: ticked printers that remain stay ticked, new ones are not
    // ticked, and when none remains every printer is.
    void backFromPrinterManagement()
    {
        // Printer 2 is unticked first, leaving {1}. Adding printer 3 keeps {1} ticked and 3
        // unticked. Deleting 1 leaves nothing ticked that remains, so every printer is ticked: {2,
        // 3}. None of this refetches the order.
        PrintWorld world;
        world.savePrinters({printer("1", "Front Desk", "front"), printer("2", "Kitchen", "kitchen")});
        auto* screen = world.open();
        toggleChip(screen, "2");
        const int fetches = world.detailFetches();

        click(inBar(screen, "managePrintersButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<PrinterManagementScreen*>(world.nav->currentPage()); }));
        PrinterSettingsService::instance().upsertPrinter(printer("3", "Bar", "bar"));
        closeTopPage(world);
        QVERIFY(spinUntil([&] { return chips(screen).size() == 3; }));
        QCOMPARE(ticked(screen), QStringList({"1"}));

        click(inBar(screen, "managePrintersButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<PrinterManagementScreen*>(world.nav->currentPage()); }));
        PrinterSettingsService::instance().deletePrinter("1");
        closeTopPage(world);
        QVERIFY(spinUntil([&] { return chips(screen).size() == 2; }));
        QCOMPARE(ticked(screen), QStringList({"2", "3"}));
        QCOMPARE(world.detailFetches(), fetches);
    }
};

OVENLARK_TEST(TestReceiptPrintScreen)
#include "tst_receipt_print_screen.moc"

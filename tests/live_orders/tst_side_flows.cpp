// The page's side flows: the cancel dialog and the cancel call, calling the
// customer, the print button's order, the receipts that follow an acceptance
// and the background read of the cards' details.

#include "widgets/gesture_lock.h"
#include "live_orders/live_orders_fixture.h"
#include "support/fake_printing.h"
#include "support/fake_url_launcher.h"
#include "support/test_registry.h"

#include "platform/preference_store.h"
#include "screens/orders/cancel_reason_dialog.h"
#include "screens/printing/order_receipt_print_screen.h"
#include "services/accepted_order_receipts.h"
#include "services/printer_settings_service.h"
#include "services/whatsapp_receipt_service.h"
#include "widgets/app_buttons.h"

#include <QLabel>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace livetest;
using testsupport::click;
using testsupport::toastText;
using testsupport::toastType;

namespace {

// The receipt services of an acceptance, answering as a test says and
// recording every call. Installs itself while it lives.
struct FakeReceiptServices : AcceptedOrderReceiptServices {
    // Returned as the acceptance's auto-print printers; an empty list is the "no auto-print
    // printer" case, where no job is sent.
    QList<AdminPrinter> printers;
    // Handed back whole by every print job, whatever printers were given, so a list shorter than
    // `printers` models printers that gave no result: two printers and one result reads as "1 of
    // 2".
    QList<PrinterPrintResult> results;
    // Makes the job throw after its delay and before its name is recorded, so a crashing spooler
    // leaves `jobNames` empty.
    bool printThrows = false;
    bool autoSend = false;
    // Defaults to a successful open, so tests that turn on auto-send without setting this expect
    // the opened message.
    WhatsAppReceiptResult whatsApp{true, WhatsAppReceiptService::openedMessage};
    // Names of the jobs that got past the throw checks, one per print call; tests compare it to
    // "Receipt_A1.pdf" for order a1.
    QStringList jobNames;
    // Every receipt a PDF was built for, recorded before any printing, so it stays empty when no
    // printer asks for a PDF.
    QList<OrderReceiptData> printed;
    // Every receipt offered to the customer over WhatsApp, used to check it was offered exactly
    // once.
    QList<OrderReceiptData> sent;
    int printing = 0; // print jobs still on their way to the printers

    // Installing in the constructor and clearing in the destructor ties the fake to the test's
    // scope, so it must be created before the page opens and the acceptance runs.
    FakeReceiptServices() { AcceptedOrderReceiptServices::install(this); }
    ~FakeReceiptServices() override { AcceptedOrderReceiptServices::install(nullptr); }

    QList<AdminPrinter> autoPrintPrinters() override { return printers; }
    QCoro::Task<QList<PrinterPrintResult>> printPdfToPrinters(
        QString jobName, QPageLayout, QByteArray pdf, QList<AdminPrinter>) override
    {
        // Counted on entry, before the delay, so `idle()` is false for the whole time the job is
        // pending.
        ++printing;
        // The guard runs on return and on both throws alike, so `idle()` turns true again even in
        // the "printing throws" row and `settle` can end.
        const auto done = qScopeGuard([this] { --printing; });
        // The delay keeps the job in flight across event-loop turns, which is why tests wait on
        // `idle()` instead of checking right after Accept.
        co_await delayMs(20);
        if (printThrows)
            throw std::runtime_error("spooler crashed");
        // Recorded after the `printThrows` check and before the empty-document check, so only a
        // crash before sending leaves no name.
        jobNames << jobName;
        // A receipt built by `buildReceiptPdf` here always has bytes, so this throw stands only
        // for a PDF that came back empty.
        if (pdf.isEmpty())
            throw std::runtime_error("empty document");
        co_return results;
    }
    // Used as the `settle` condition so tests compare messages only after every print job has
    // finished or thrown.
    bool idle() const { return printing == 0; }

    QCoro::Task<ReceiptPdf> buildReceiptPdf(OrderReceiptData receipt) override
    {
        printed << receipt;
        // The bytes are a placeholder, but the page format is the real one the receipt service
        // gives for this receipt, so layout choices stay those of the app.
        co_return ReceiptPdf{QByteArray("%PDF-fake"), OrderReceiptService::instance().pageFormatForReceipt(receipt)};
    }
    QCoro::Task<bool> isAutoSendEnabled() override { co_return autoSend; }
    QCoro::Task<WhatsAppReceiptResult> openFormattedReceiptForCustomer(OrderReceiptData receipt) override
    {
        sent << receipt;
        co_return whatsApp;
    }
};

AdminPrinter printer(const QString& name)
{
    return AdminPrinter::create(name, name, name, QStringLiteral("ipp://printers/") + name, true);
}

// A PLACED order whose answers to ACCEPT leave out the items when `withItems` is false.
void answerAcceptWith(LiveWorld& w, bool withItems)
{
    // One handler for any order's status PUT; segment 4 of /api/v1/admin/orders/<id>/status is the
    // order id, so the answer always names the order that was sent.
    w.backend.on("PUT", "/api/v1/admin/orders/*/status", [withItems](const FakeRequest& r) {
        // The answer is a fresh ACCEPTED fixture, not the stored row, so it carries the fixture's
        // detailed items unless they are erased below.
        Json o = testsupport::OrderFixture::order(r.pathSegments().value(4), seed::branchId, "ACCEPTED");
        // Dropping the items leaves an answer the receipt steps cannot print from, which forces
        // each step to read the order's details.
        if (!withItems)
            o.erase("items");
        return FakeResponse::json(200, o);
    });
}

// Messages the page got: "text|type|sensitive".
struct Said : livetest::Reports {
    using Reports::Reports;
    // Matches on the text plus its separator, so only lines whose text is exactly `text` go:
    // without("Accept") drops "Accept|…" but keeps "Accepted…|…".
    QStringList without(const QString& text) const
    {
        QStringList out = lines;
        out.removeIf([&](const QString& l) { return l.startsWith(text + "|"); });
        return out;
    }
};

// Builds a line in the same "text|type|sensitive" form the page's reports are kept in, with the
// toast type as its integer value; tests call it as `::said` because their local `Said` object
// shadows the name.
QString said(const QString& text, AppToastType type, bool sensitive = false)
{
    return QStringLiteral("%1|%2|%3").arg(text).arg(int(type)).arg(sensitive ? "sensitive" : "plain");
}

// The row keeps an item name for display but has no detailed items, which is the shape that makes
// the print and receipt paths read the order's details.
Json withoutItems(Json row)
{
    row.erase("items");
    // The name matches the fixture's item, so a receipt built from read details shows "Chicken
    // Tikka Pizza" as receiptStepsReadDetails checks.
    row["itemNames"] = Json::array({"Chicken Tikka Pizza"});
    return row;
}

// Counts GETs to the exact details path of one order, so list requests and other orders' reads
// never add to it.
int detailReads(const LiveWorld& w, const QString& id)
{
    return int(w.backend.requestsTo("GET", "/api/v1/admin/orders/" + id.toUtf8()).size());
}

} // namespace

// Each slot builds its own world and page state; the free helpers above are shared and hold no
// state across tests apart from the receipt services a `FakeReceiptServices` installs while it
// lives.
class TestSideFlows : public QObject {
    Q_OBJECT

private slots:
    // Every receipt test accepts the same order id a1, and receiptsOncePerOrder shows that a
    // second acceptance of one id yields no second receipt, so the receipt state is reset before
    // each test to keep one test's acceptance from muting the next.
    void init() { accepted_order_receipts::resetForTests(); }
    // Resets the timings after every test, so delays a test changed do not carry into the next
    // one.
    void cleanup() { Timings::reset(); }

    // ---- the cancel dialog ----------------------------------------------------------------

    // Opens on the first preset with Confirm enabled; Escape leaves it open;
    // a blank custom reason disables Confirm; typing stops at 40 characters.
    // Typing on "Custom reason" (reached with Tab) chooses it, and every key
    // typed reaches its field, the first word and its space too.
    void cancelDialogChoosesAReason_data()
    {
        QTest::addColumn<QString>("custom");    // typed after choosing "Custom reason"
        QTest::addColumn<bool>("typedOnOption"); // typed with the focus on the option, not chosen first
        QTest::addColumn<QString>("thenPreset"); // chosen after typing ("" = none)
        QTest::addColumn<QString>("sent");
        QTest::newRow("preset as opened") << "" << false << CancelReasonDialog::outOfStockReason
                                          << CancelReasonDialog::outOfStockReason;
        // Leading and trailing blanks are typed into the field but dropped from the reason that is
        // sent.
        QTest::newRow("custom text trimmed") << "  Rider not available  " << false << "" << "Rider not available";
        QTest::newRow("custom then preset sends the preset")
            << "Kitchen closed early" << false << "User asked to cancel the order" << "User asked to cancel the order";
        // Reaches "Custom reason" by keyboard only, checking that the first typed key both chooses
        // the option and lands in the field.
        QTest::newRow("typed on the custom option") << "No rider free" << true << "" << "No rider free";
    }
    // The prompt runs as a detached coroutine that waits on the dialog, while the test drives the
    // dialog from the outside and then reads what the prompt returned.
    void cancelDialogChoosesAReason()
    {
        QFETCH(QString, custom);
        QFETCH(bool, typedOnOption);
        QFETCH(QString, thenPreset);
        QFETCH(QString, sent);
        testsupport::NavigatorWindow win(1440, 900);
        // The outer optional stays empty until the prompt returns; the inner one is empty when the
        // dialog was left with Back.
        std::optional<std::optional<QString>> result;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await CancelReasonDialog::prompt(win.nav->currentPage(), QStringLiteral("1040"));
        };
        // Detached so the test does not block on the prompt, which only returns once Confirm or
        // Back is pressed.
        spawnDetached(run());
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(win.nav->topDialog()); }));
        auto* dialog = qobject_cast<CancelReasonDialog*>(win.nav->topDialog());
        QCOMPARE(dialog->selectedReason(), CancelReasonDialog::outOfStockReason);
        QVERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(!dialog->customField()->isVisible());

        // Escape is sent to check the dialog does not close on it; the following compare needs it
        // still on top.
        QTest::keyClick(dialog, Qt::Key_Escape);
        testsupport::flushEvents();
        QCOMPARE(win.nav->topDialog(), dialog);

        // Tabbing puts the focus on the option without choosing it, so the first key typed is what
        // has to choose it.
        if (typedOnOption) {
            QVERIFY(testsupport::tabTo(dialog->optionButton(CancelReasonDialog::customReason)));
            for (const QChar c : custom)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QVERIFY(dialog->isCustomReason());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->customField()));
            QCOMPARE(dialog->customField()->toPlainText(), custom);
            QCOMPARE(dialog->counterLabel()->text(), QStringLiteral("%1/40").arg(custom.size()));
        } else if (!custom.isEmpty()) {
            click(dialog->optionButton(CancelReasonDialog::customReason));
            QVERIFY(dialog->customField()->isVisible());
            QVERIFY(!dialog->confirmButton()->isEnabled()); // empty
            testsupport::typeInto(dialog->customField(), "   ");
            QVERIFY(!dialog->confirmButton()->isEnabled()); // blanks only
            // Cleared so the three blanks do not join the typed reason and the counter shows only
            // its length.
            dialog->customField()->clear();
            QTest::keyClicks(dialog->customField(), custom);
            QVERIFY(dialog->confirmButton()->isEnabled());
            QCOMPARE(dialog->counterLabel()->text(), QStringLiteral("%1/40").arg(custom.size()));
        }
        // Choosing a preset after typing makes the preset the reason sent, even though the custom
        // text was valid.
        if (!thenPreset.isEmpty())
            click(dialog->optionButton(thenPreset));
        click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        QCOMPARE(result->value_or("<none>"), sent);
    }

    // Works on a 700-wide window, where the dialog's buttons are stacked.
    void cancelDialogLimitsAndBack()
    {
        testsupport::NavigatorWindow win(700, 900);
        std::optional<std::optional<QString>> result;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await CancelReasonDialog::prompt(win.nav->currentPage(), QStringLiteral("1040"));
        };
        spawnDetached(run());
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(win.nav->topDialog()); }));
        auto* dialog = qobject_cast<CancelReasonDialog*>(win.nav->topDialog());
        click(dialog->optionButton(CancelReasonDialog::customReason));
        // The first 40 characters of the phrase; typing 43 characters (with "XYZ") must leave
        // exactly these 40.
        const QString forty = QStringLiteral("Customer address is outside our area, sorry").left(40);
        testsupport::typeInto(dialog->customField(), forty + "XYZ");
        QCOMPARE(dialog->customField()->toPlainText(), forty); // the 41st character is refused
        QCOMPARE(dialog->counterLabel()->text(), QStringLiteral("40/40"));
        // Backspace frees one place: of "!?" only "!" fits, giving 39 + 1 = 40 characters again.
        QTest::keyClick(dialog->customField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->customField(), "!?");
        QCOMPARE(dialog->customField()->toPlainText(), forty.left(39) + "!");
        // The custom text survives switching presets while the dialog is open.
        click(dialog->optionButton(CancelReasonDialog::outOfStockReason));
        // Going to a preset and back returns the same 40-character text as the resolved reason, so
        // the custom text is kept across choices.
        click(dialog->optionButton(CancelReasonDialog::customReason));
        QCOMPARE(dialog->resolvedReason(), forty.left(39) + "!");

        // Characters are counted and cut whole: a pasted text past the limit
        // keeps an emoji with its skin tone and a flag entire, or leaves them out.
        dialog->customField()->selectAll();
        // Select-all and Delete empty the field, so the paste below starts from 0/40.
        QTest::keyClick(dialog->customField(), Qt::Key_Delete);
        // 37 letters leave room for 3 more characters: thumbs, flag and thumbs fill them as one
        // character each (37 + 3 = 40), and the final flag is left out whole.
        const QString letters(37, QLatin1Char('a'));
        const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // with a skin tone
        const QString flag = QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0");
        QGuiApplication::clipboard()->setText(letters + thumbs + flag + thumbs + flag);
        QTest::keyClick(dialog->customField(), Qt::Key_V, Qt::ControlModifier);
        // Checks the cut falls between whole characters, not inside a pair of code units.
        QCOMPARE(dialog->customField()->toPlainText(), letters + thumbs + flag + thumbs);
        QCOMPARE(dialog->counterLabel()->text(), QStringLiteral("40/40"));
        // At 40/40 a typed "z" is refused, as the 41st character was earlier.
        QTest::keyClicks(dialog->customField(), "z");
        QCOMPARE(dialog->customField()->toPlainText(), letters + thumbs + flag + thumbs); // full: refused
        // Back ends the prompt with an empty inner optional and closes every dialog.
        click(dialog->backButton());
        QVERIFY(spinUntil([&] { return result.has_value(); }));
        QVERIFY(!result->has_value());
        QCOMPARE(win.nav->openDialogCount(), 0);
    }

    // Four window sizes, two of them under the 768 width where the buttons change layout.
    void cancelDialogRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1440") << 1440 << 900;
        QTest::newRow("700") << 700 << 900;
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void cancelDialogRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // Rows of height 900 are named by width alone, e.g. "700", others "1280x720", to build the
        // render file names.
        const QString size = height == 900 ? QString::number(width) : QStringLiteral("%1x%2").arg(width).arg(height);
        testsupport::NavigatorWindow win(width, height);
        spawnDetached(CancelReasonDialog::prompt(win.nav->currentPage(), QStringLiteral("1040")));
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(win.nav->topDialog()); }));
        auto* dialog = qobject_cast<CancelReasonDialog*>(win.nav->topDialog());
        // Waits until the dialog has stopped moving, so the first render is not taken during its
        // opening.
        QVERIFY(testsupport::waitDialogStill(win.nav.get()));
        testsupport::saveRender(win.nav.get(), QStringLiteral("cancel_dialog_preset_") + size);
        click(dialog->optionButton(CancelReasonDialog::customReason));
        QTest::keyClicks(dialog->customField(), "Rider is not available now");
        QVERIFY(testsupport::waitStill(win.nav.get()));
        testsupport::saveRender(win.nav.get(), QStringLiteral("cancel_dialog_custom_") + size);
        // A reason reached with Tab draws the kit's focus ring.
        QVERIFY(testsupport::tabTo(dialog->optionButton(CancelReasonDialog::outOfStockReason), 10));
        QVERIFY(testsupport::waitStill(win.nav.get()));
        testsupport::saveRender(win.nav.get(), QStringLiteral("cancel_dialog_reason_focus_") + size);
        // The buttons sit side by side from 768 and stack below.
        const bool sideBySide = dialog->backButton()->y() == dialog->confirmButton()->y();
        QCOMPARE(sideBySide, width >= 768);
        // Closing with Back lets the detached prompt return before the window goes away.
        click(dialog->backButton());
    }

    // ---- the cancel call ------------------------------------------------------------------

    // The card moves only once the backend took the cancel; a failure, or
    // an answer without an order, leaves it where it was.
    void cancelMovesTheCardAfterTheAnswer_data()
    {
        QTest::addColumn<QString>("answer"); // ok, refused, signedOut
        QTest::newRow("taken") << "ok";
        QTest::newRow("refused") << "refused";
        QTest::newRow("no order back") << "signedOut";
    }
    // Checks that the card stays put while the cancel request is unanswered, and moves to
    // cancelled only on a good answer.
    void cancelMovesTheCardAfterTheAnswer()
    {
        QFETCH(QString, answer);
        // Passing false makes the world signed out, so the cancel sends no request and returns no
        // order.
        LiveWorld w(answer != "signedOut"); // signed out: nothing is sent, no order comes back
        const Json order = testsupport::OrderFixture::order("o1", seed::branchId, "PLACED");
        w.orders.add(order);
        LiveOrdersState& s = w.open();
        // With no session the list never loads, so the page is fed the order directly after the
        // world settles.
        if (answer == "signedOut") {
            QVERIFY(w.settle());
            s.onOrdersReceived({order});
        } else {
            QVERIFY(w.waitReady());
            // Waits for all six bucket counts and no counts request in flight, so the list request
            // count taken below is a stable baseline.
            QVERIFY(spinUntil([&] { return s.bucketCounts().size() == 6 && !s.countsFlight().isRunning(); }));
        }
        FakeGate answered; // the backend answers once the test has looked
        // A 500 held behind the gate, so the test can look at the page while the call is
        // unanswered.
        if (answer == "refused")
            w.backend.on("PUT", "/api/v1/admin/orders/*/status", FakeResponse::json(500, {{"message", "db down"}}).held(answered));
        else if (answer == "ok")
            w.backend.on("PUT", "/api/v1/admin/orders/o1/status", [&](const FakeRequest& r) {
                Json o = *w.orders.row("o1");
                o["status"] = "CANCELLED";
                o["cancelReason"] = (*r.json())["cancelReason"];
                return FakeResponse::json(200, o).held(answered);
            });
        // Replaces the dialog with a prompt that returns "Custom why" at once, so no dialog has to
        // be driven.
        s.orderActions().cancelReasonPrompt = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("Custom why"); };
        Said said(s);
        // Baseline for the counts requested again after a successful cancel.
        const int listsBefore = w.listRequests();
        // The row is taken before the call, while the order still sits in its first bucket.
        const Json row = s.rowsModel()->rowAt(0);

        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await s.orderActions().handleCancel("PLACED", "o1", row);
            done = true;
        };
        spawnDetached(run());
        // The call is under way: its request has reached the backend, which answers
        // later (signed out, none goes and the call ends at once).
        QVERIFY(spinUntil([&] { return done || !w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status").isEmpty(); }));
        // Before the answer the card still shows and no optimistic transition exists, proving the
        // move waits for the backend.
        QCOMPARE(w.shownIds(), QStringList{"o1"}); // not moved while the call runs
        QVERIFY(s.optimisticTransitions().isEmpty());
        // Lets the held answer go; in the signed-out row nothing is held and the call has already
        // ended.
        answered.release();
        QVERIFY(spinUntil([&] { return done; }));
        // A taken cancel sends one PUT with action CANCEL and the prompt's reason, shows one info
        // message, removes the card and records the order as moving to the cancelled bucket.
        if (answer == "ok") {
            const auto puts = w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status");
            QCOMPARE(puts.size(), 1);
            QCOMPARE((*puts.first().json())["action"], Json("CANCEL"));
            QCOMPARE((*puts.first().json())["cancelReason"], Json("Custom why"));
            QCOMPARE(said.lines, QStringList{::said("Order cancelled.", AppToastType::info)});
            QVERIFY(w.shownIds().isEmpty());
            QCOMPARE(s.optimisticTransitions().value("o1").bucket, AdminOrderBucket::cancelled);
            // Six more list requests, one for each bucket count waited on above, show the counts
            // are read again after the cancel.
            QVERIFY(spinUntil([&] { return w.listRequests() >= listsBefore + 6; })); // the counts again
        } else {
            // A refused or order-less answer is reported once as a failure and adds no message
            // line, so nothing reads as a success.
            QCOMPARE(said.failures.size(), 1);
            QVERIFY(said.lines.isEmpty());
            QCOMPARE(w.shownIds(), QStringList{"o1"});
            QVERIFY(s.optimisticTransitions().isEmpty());
        }
    }

    // The card's Cancel button asks through the dialog; Back sends nothing.
    void cancelFromTheCard()
    {
        // addOrders("n", "PLACED", 1) gives a single order with id n-000, which the card lookups
        // and request paths below use.
        ScreenWorld w;
        w.addOrders("n", "PLACED", 1);
        w.show(1440);
        QVERIFY(spinUntil([&] { return w.card("n-000") != nullptr; }));
        // The first press ends in Back; no status PUT may reach the backend.
        click(w.card("n-000")->findChild<QWidget*>("orderCancelButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(w.nav->topDialog()); }));
        click(qobject_cast<CancelReasonDialog*>(w.nav->topDialog())->backButton());
        QVERIFY(spinUntil([&] { return w.nav->openDialogCount() == 0; }));
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/admin/orders/n-000/status").size(), 0);

        // A new gesture: the first one's press ended with the dialog.
        QVERIFY(spinUntil([&] { return !w.screen->gestureLock()->isHeld(); }));
        click(w.card("n-000")->findChild<QWidget*>("orderCancelButton"));
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(w.nav->topDialog()); }));
        // Confirming without touching the options sends the preset the dialog opened on, checked
        // against the stored row's cancelReason.
        click(qobject_cast<CancelReasonDialog*>(w.nav->topDialog())->confirmButton());
        QVERIFY(spinUntil([&] { return w.orders.statusOf("n-000") == "CANCELLED"; }));
        QVERIFY(spinUntil([&] { return toastText() == "Order cancelled."; }));
        QCOMPARE(json::textAt(*w.orders.row("n-000"), {"cancelReason"}), CancelReasonDialog::outOfStockReason);
        // The card leaves the page only after the stored order reads CANCELLED and the message has
        // shown.
        QVERIFY(spinUntil([&] { return w.card("n-000") == nullptr; }));
    }

    // ---- calling the customer -------------------------------------------------------------

    void callCustomer_data()
    {
        QTest::addColumn<QString>("sourceJson");
        QTest::addColumn<QString>("detailsJson"); // "" = the read fails
        QTest::addColumn<QString>("launcher");    // open, refuse, raise
        QTest::addColumn<QString>("link");        // "" = nothing opened
        QTest::addColumn<QString>("message");
        // How many times the order's details are read during the call.
        QTest::addColumn<int>("reads");
        // Every character but digits is stripped: " (0300) 123-45 67 " gives tel:03001234567.
        QTest::newRow("brackets, spaces, dashes")
            << R"({"customerPhone":" (0300) 123-45 67 "})" << "" << "open" << "tel:03001234567" << "" << 0;
        // A leading plus is kept while its spaces go: "+92 300 1234567" gives tel:+923001234567.
        QTest::newRow("plus kept") << R"({"phone":"+92 300 1234567"})" << "" << "open" << "tel:+923001234567" << ""
                                   << 0;
        // With an empty customerPhone, "0300" in phone and "0311" in customer.phone, the dialled
        // number is customer.phone's 0311.
        QTest::newRow("first present key ends the chain")
            << R"({"customerPhone":"","phone":"0300","customer":{"phone":"0311"}})" << "" << "open" << "tel:0311"
            << "" << 0;
        QTest::newRow("delivery address") << R"({"deliveryAddress":{"customerPhone":"0321-7654321"}})" << "" << "open"
                                          << "tel:03217654321" << "" << 0;
        // A null customer.phone falls through to customer.phoneNumber.
        QTest::newRow("only customer.phoneNumber")
            << R"({"customer":{"phone":null,"phoneNumber":"0333 1112223"}})" << "" << "open" << "tel:03331112223"
            << "" << 0;
        // The row has no phone, so the details are read once and their customer.phoneNumber
        // "0300-1" dials tel:03001.
        QTest::newRow("found in the details")
            << R"({})" << R"({"id":"c1","customer":{"phoneNumber":"0300-1"}})" << "open" << "tel:03001" << "" << 1;
        // Details read but with no phone either: no link, a warning, and one read.
        QTest::newRow("nowhere") << R"({})" << R"({"id":"c1","customerPhone":null})" << "open" << ""
                                 << LiveOrderActionsState::noPhoneText << 1;
        // A value with no digits counts as no phone, and it does not cause a details read.
        QTest::newRow("no digits, nothing read")
            << R"({"customerPhone":" - "})" << "" << "open" << "" << LiveOrderActionsState::noPhoneText << 0;
        // A failed details read leaves no number and no cached details, and shows the no-phone
        // warning.
        QTest::newRow("details read fails") << R"({})" << "" << "open" << "" << LiveOrderActionsState::noPhoneText << 1;
        // The link is still handed to the launcher, which records it before refusing; the warning
        // is the dialer one, not no-phone.
        QTest::newRow("dialer refuses") << R"({"phone":"0300"})" << "" << "refuse" << "tel:0300"
                                        << LiveOrderActionsState::dialerFailedText << 0;
        QTest::newRow("dialer throws") << R"({"phone":"0300"})" << "" << "raise" << "tel:0300"
                                       << LiveOrderActionsState::dialerFailedText << 0;
    }
    void callCustomer()
    {
        QFETCH(QString, sourceJson);
        QFETCH(QString, detailsJson);
        QFETCH(QString, launcher);
        QFETCH(QString, link);
        QFETCH(QString, message);
        QFETCH(int, reads);
        LiveWorld w;
        // An empty details column answers the read with a 500.
        if (detailsJson.isEmpty())
            w.backend.on("GET", "/api/v1/admin/orders/c1", FakeResponse::json(500, {{"message", "boom"}}));
        else
            w.backend.on("GET", "/api/v1/admin/orders/c1", FakeResponse::json(200, Json::parse(detailsJson.toStdString())));
        // Records every URL handed to it and answers as `defaultAnswer` says.
        testsupport::FakeUrlLauncher links;
        links.defaultAnswer = launcher == "open"     ? testsupport::FakeUrlLauncher::Answer::open
                            : launcher == "refuse" ? testsupport::FakeUrlLauncher::Answer::refuse
                                                   : testsupport::FakeUrlLauncher::Answer::raise;
        LiveOrdersState& s = w.open();
        Said said(s);
        Json source = Json::parse(sourceJson.toStdString());
        // The id set here makes the details read, if any, go to /api/v1/admin/orders/c1.
        source["id"] = "c1";
        testsupport::runTask(s.orderActions().handleCallCustomer("c1", source));
        QCOMPARE(links.opened.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(links.opened.first().toString(), link);
        QCOMPARE(said.lines, message.isEmpty() ? QStringList() : QStringList{::said(message, AppToastType::warning)});
        QCOMPARE(detailReads(w, "c1"), reads);
        // Details are cached only when a read happened and it succeeded.
        QCOMPARE(s.orderCardDetails().contains("c1"), reads > 0 && !detailsJson.isEmpty());
    }

    // ---- the print button -----------------------------------------------------------------

    // An order without detailed items is read once (and cached); one with
    // them, the cached one, or one whose read fails is used as it is.
    void printableOrderSource()
    {
        LiveWorld w;
        Json details = testsupport::OrderFixture::order("p1", seed::branchId, "PLACED");
        // The details lack an id, so the id of the result has to come from the argument.
        details.erase("id");
        w.backend.on("GET", "/api/v1/admin/orders/p1", FakeResponse::json(200, details));
        w.backend.on("GET", "/api/v1/admin/orders/p2", FakeResponse::json(500, {{"message", "boom"}}));
        LiveOrdersState s; // not opened: no prefetch
        // QPointer turns null if the state is destroyed, which is how a static task is given a
        // page that may go away while it waits.
        QPointer<LiveOrdersState> page(&s);

        const Json row = withoutItems(testsupport::OrderFixture::order("p1", seed::branchId, "PLACED"));
        // The row has no detailed items, so the first call reads the details once and caches them
        // on the page.
        const Json first = testsupport::runTask(LiveOrdersState::printableOrderSource(page, "p1", row));
        QVERIFY(OrderReceiptService::hasDetailedItems(first));
        QCOMPARE(first["id"], Json("p1"));
        QCOMPARE(detailReads(w, "p1"), 1);
        QVERIFY(s.orderCardDetails().contains("p1"));
        // The same row again is served from the cache: the read count stays at 1.
        const Json again = testsupport::runTask(LiveOrdersState::printableOrderSource(page, "p1", row));
        QVERIFY(OrderReceiptService::hasDetailedItems(again));
        QCOMPARE(detailReads(w, "p1"), 1);

        Json bare = withoutItems(testsupport::OrderFixture::order("p2", seed::branchId, "PLACED"));
        // Both the read fails and the row's own id is null; the result still carries id p2 and
        // keeps the row's item names.
        bare["id"] = nullptr;
        const Json failed = testsupport::runTask(LiveOrdersState::printableOrderSource(page, "p2", bare));
        QCOMPARE(failed["id"], Json("p2"));
        QCOMPARE(failed["itemNames"], bare["itemNames"]);

        const Json answer = testsupport::OrderFixture::order("p3", seed::branchId, "ACCEPTED");
        // An answer passed as the fourth argument is returned as it is and no details are read for
        // p3.
        const Json fromAnswer = testsupport::runTask(LiveOrdersState::printableOrderSource(page, "p3", bare, answer));
        QCOMPARE(fromAnswer, answer);
        QCOMPARE(detailReads(w, "p3"), 0);
    }

    // The card's print button on a row without items opens the print page
    // with the order's details.
    void printButtonReadsTheDetails()
    {
        ScreenWorld w;
        w.orders.add(withoutItems(testsupport::OrderFixture::order("n-000", seed::branchId, "PLACED")));
        // Only the button's own read succeeds: the background reads before it
        // and the print page's read after it fail.
        int reads = 0;
        // Every read fails unless `allow` is set, and a success clears it again, so exactly one
        // read can succeed.
        bool allow = false;
        w.backend.on("GET", "/api/v1/admin/orders/n-000", [&](const FakeRequest&) {
            ++reads;
            if (!allow)
                return FakeResponse::json(500, {{"message", "busy"}});
            allow = false;
            return FakeResponse::json(200, testsupport::OrderFixture::order("n-000", seed::branchId, "PLACED"));
        });
        w.show(1000);
        // Waits for the card and at least one failed background read, so that read is not taken
        // for the button's.
        QVERIFY(spinUntil([&] { return w.card("n-000") != nullptr && reads >= 1; }));
        QVERIFY(w.settle());
        // Reads counted from here on are the button's and the print page's.
        const int before = reads;
        allow = true;
        click(w.card("n-000")->printButton());
        QVERIFY(spinUntil([&] { return qobject_cast<OrderReceiptPrintScreen*>(w.nav->currentPage()) != nullptr; }));
        auto* print = qobject_cast<OrderReceiptPrintScreen*>(w.nav->currentPage());
        QCOMPARE(print->state()->orderId(), QStringLiteral("n-000"));
        QVERIFY(print->state()->order() && OrderReceiptService::hasDetailedItems(*print->state()->order()));
        // `allow` back to false proves the one successful read was taken, and the print page got
        // an order with detailed items from it.
        QVERIFY(!allow);
        QVERIFY(reads > before);
    }

    // ---- receipts after an acceptance -----------------------------------------------------

    void autoprintMessages_data()
    {
        QTest::addColumn<int>("printers");
        QTest::addColumn<QList<bool>>("results");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("expected"); // "" = nothing
        // Two printers, one result: the message is a warning naming 1 of 2.
        QTest::newRow("one of two usable")
            << 2 << QList<bool>{true} << false << said("Receipt autoprinted on 1 of 2 printers.", AppToastType::warning);
        QTest::newRow("both print") << 2 << QList<bool>{true, true} << false
                                    << said("Receipt autoprinted on 2 printers.", AppToastType::info);
        QTest::newRow("one prints") << 1 << QList<bool>{true} << false
                                    << said("Receipt autoprinted on 1 printer.", AppToastType::info);
        // No results at all gives no message, even though the job itself was sent.
        QTest::newRow("all unusable") << 2 << QList<bool>{} << false << "";
        // The order was accepted: the message is the receipt's, not a failed Accept.
        QTest::newRow("all fail") << 2 << QList<bool>{false, false} << false
                                  << said(accepted_order_receipts::receiptNotPrintedText, AppToastType::warning);
        // A crash in printing gives the same accepted-but-not-printed warning as printers that all
        // failed.
        QTest::newRow("printing throws") << 1 << QList<bool>{} << true
                                         << said(accepted_order_receipts::receiptNotPrintedText, AppToastType::warning);
        // Without printers no job is sent and nothing is said.
        QTest::newRow("no auto-print printer") << 0 << QList<bool>{} << false << "";
    }
    void autoprintMessages()
    {
        QFETCH(int, printers);
        QFETCH(QList<bool>, results);
        QFETCH(bool, throws);
        QFETCH(QString, expected);
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        // Created before the page opens, so the acceptance below uses these services.
        FakeReceiptServices fake;
        for (int i = 0; i < printers; ++i)
            fake.printers << printer(QStringLiteral("P%1").arg(i));
        for (bool ok : results)
            fake.results << PrinterPrintResult{ok, ok ? QStringLiteral("Sent") : QStringLiteral("Printer offline")};
        fake.printThrows = throws;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        Said said(s);
        testsupport::runTask(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", s.rowsModel()->rowAt(0)));
        // The print job finishes 20 ms after the acceptance, so the test settles until the fake is
        // idle before reading messages.
        QVERIFY(w.settle([&] { return fake.idle(); }));
        // Lines whose text is exactly "Accept" are dropped, leaving only the receipt's own
        // message, or none.
        QCOMPARE(said.without("Accept"), expected.isEmpty() ? QStringList() : QStringList{expected});
        // Order a1 gives the job name "Receipt_A1.pdf"; any row with a printer and no crash sends
        // it, the "all unusable" row included.
        QCOMPARE(fake.jobNames, printers && !throws ? QStringList{"Receipt_A1.pdf"} : QStringList());
        QVERIFY(fake.sent.isEmpty()); // auto-send is off
    }

    void whatsAppReceipt_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("opened") << true;
        QTest::newRow("no number") << false;
    }
    // With auto-send on and no printer, the receipt is offered once and the message follows the
    // WhatsApp result: success when opened, warning when there is no number.
    void whatsAppReceipt()
    {
        QFETCH(bool, ok);
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        FakeReceiptServices fake;
        fake.autoSend = true;
        fake.whatsApp = ok ? WhatsAppReceiptResult{true, WhatsAppReceiptService::openedMessage}
                           : WhatsAppReceiptResult{false, WhatsAppReceiptService::noNumberMessage};
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        Said said(s);
        testsupport::runTask(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", s.rowsModel()->rowAt(0)));
        QVERIFY(w.settle([&] { return fake.idle(); }));
        QCOMPARE(fake.sent.size(), 1);
        QCOMPARE(fake.sent.first().orderId, QStringLiteral("a1"));
        QCOMPARE(said.without("Accept"),
            QStringList{ok ? ::said(WhatsAppReceiptService::openedMessage, AppToastType::success)
                           : ::said(WhatsAppReceiptService::noNumberMessage, AppToastType::warning)});
        // No auto-print printer means no PDF is built at all.
        QVERIFY(fake.printed.isEmpty()); // no auto-print printer
    }

    // Each step builds its own printable order: an answer with detailed
    // items needs no read, one without is read once by each step.
    void receiptStepsReadDetails_data()
    {
        QTest::addColumn<bool>("answerHasItems");
        QTest::addColumn<int>("reads");
        QTest::newRow("answer with items") << true << 0;
        QTest::newRow("answer without items") << false << 2;
    }
    // Both receipt steps run after one Accept, and the row given to it has no detailed items, so
    // only the answer decides whether details are read.
    void receiptStepsReadDetails()
    {
        QFETCH(bool, answerHasItems);
        QFETCH(int, reads);
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        answerAcceptWith(w, answerHasItems);
        FakeReceiptServices fake;
        fake.printers << printer("Kitchen");
        fake.results << PrinterPrintResult{true, "Sent"};
        fake.autoSend = true;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        // Reads made before the Accept, such as background ones, are left out of the count.
        const int before = detailReads(w, "a1");
        // The row passed has no detailed items, so any items the receipts show come from the
        // answer or the details read.
        testsupport::runTask(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", withoutItems(s.rowsModel()->rowAt(0))));
        // Waits for both the print job and the WhatsApp offer, since they finish independently.
        QVERIFY(spinUntil([&] { return fake.sent.size() == 1 && fake.jobNames.size() == 1; }));
        QCOMPARE(detailReads(w, "a1") - before, reads);
        // The printed receipt holds the fixture's one item, whichever of the answer or the details
        // supplied it.
        QCOMPARE(fake.printed.first().items.size(), 1);
        QCOMPARE(fake.printed.first().items.first().name, QStringLiteral("Chicken Tikka Pizza"));
    }

    // The page closing right after Accept does not stop the receipt.
    void receiptsFinishAfterThePageCloses()
    {
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        FakeGate accepted; // answered once the page has closed
        w.backend.on("PUT", "/api/v1/admin/orders/a1/status", [&](const FakeRequest&) {
            Json o = *w.orders.row("a1");
            o["status"] = "ACCEPTED";
            return FakeResponse::json(200, o).held(accepted);
        });
        FakeReceiptServices fake;
        fake.printers << printer("Kitchen");
        fake.results << PrinterPrintResult{true, "Sent"};
        fake.autoSend = true;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        // Detached, because the acceptance cannot finish until the gate is released after the page
        // is gone.
        spawnDetached(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", s.rowsModel()->rowAt(0)));
        // Waits until the PUT has reached the backend, so the page is closed while the request is
        // in flight.
        QVERIFY(spinUntil([&] { return !w.backend.requestsTo("PUT", "/api/v1/admin/orders/a1/status").isEmpty(); }));
        w.state.reset(); // closed before the backend answered
        accepted.release();
        // Both the print job and the WhatsApp offer still happen after the page state was
        // destroyed.
        QVERIFY(spinUntil([&] { return fake.jobNames.size() == 1 && fake.sent.size() == 1; }));
        QCOMPARE(fake.jobNames, QStringList{"Receipt_A1.pdf"});
    }

    // One order accepted twice (from its card, then again from another
    // place), both answered with success: printed and offered once.
    void receiptsOncePerOrder()
    {
        // Checks that one order gets one receipt even when it is accepted twice and both answers
        // succeed.
        LiveWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        answerAcceptWith(w, true);
        FakeReceiptServices fake;
        fake.printers << printer("Kitchen");
        fake.results << PrinterPrintResult{true, "Sent"};
        fake.autoSend = true;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        const Json row = s.rowsModel()->rowAt(0);
        testsupport::runTask(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", row));
        // A second page state, started without `open`, accepts the same row again as a separate
        // place would.
        LiveOrdersState second;
        second.start();
        testsupport::runTask(second.orderActions().handleStatusAction("ACCEPT", "PLACED", "a1", row));
        QVERIFY(w.settle([&] { return fake.idle(); }));
        // Both acceptances reach the backend, yet the receipt is printed and offered once.
        QCOMPARE(w.backend.requestsTo("PUT", "/api/v1/admin/orders/a1/status").size(), 2);
        QCOMPARE(fake.jobNames.size(), 1);
        QCOMPARE(fake.sent.size(), 1);
    }

    // The real receipt services over the platform printing double: the
    // receipt PDF goes to the one auto-print printer on a 216-point page.
    void acceptPrintsWithTheRealServices()
    {
        // Uses the real receipt services, with the platform printing replaced by a double that
        // records each direct print call.
        ScreenWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        testsupport::FakePrinting printing;
        // The settings and WhatsApp singletons are cleared so printers and choices from other
        // tests do not count.
        PrinterSettingsService::instance().resetForTests();
        WhatsAppReceiptService::instance().resetForTests();
        PrinterSettingsService::instance().upsertPrinter(
            AdminPrinter::create(QStringLiteral("p1"), "Kitchen", "Kitchen Printer", "ipp://kitchen", true));
        PrinterSettingsService::instance().upsertPrinter(
            AdminPrinter::create(QStringLiteral("p2"), "Counter", "Counter Printer", "ipp://counter", false));
        w.show(1440);
        QVERIFY(spinUntil([&] { return w.card("a1") != nullptr; }));
        // The primary button on a PLACED card accepts it, which starts the receipts.
        click(w.card("a1")->findChild<QWidget*>("orderPrimaryButton"));
        QVERIFY(spinUntil([&] { return printing.directCalls.size() == 1; }));
        const auto& call = printing.directCalls.first();
        QCOMPARE(call.jobName, QStringLiteral("Receipt_A1.pdf"));
        QCOMPARE(call.printer.address, QStringLiteral("ipp://kitchen"));
        QVERIFY(call.pdf.startsWith("%PDF"));
        // 216 points at 72 points to the inch makes a 3-inch-wide page.
        QCOMPARE(call.pageFormat.fullRect(QPageLayout::Point).width(), 216.0);
        QVERIFY(spinUntil([&] { return toastText() == "Receipt autoprinted on 1 printer."; }));
        // After settling there is still one call: the Counter printer, saved with false, got no
        // job.
        QVERIFY(w.settle());
        QCOMPARE(printing.directCalls.size(), 1);
        // Resets the settings so the saved printers do not reach later tests.
        PrinterSettingsService::instance().resetForTests();
    }

    // A saved auto-print printer that is gone from the system: the order is
    // accepted and moves on, and the message says the receipt was not
    // printed, never the generic failure that reads as a failed Accept.
    void acceptWithAMissingPrinter_data()
    {
        // Stored as an int because the row data carries the printing answer as a plain number.
        QTest::addColumn<int>("answer"); // how the system takes the job
        QTest::newRow("printer refused") << int(testsupport::FakePrinting::Answer::refuse);
        QTest::newRow("printing raised") << int(testsupport::FakePrinting::Answer::fail);
    }
    void acceptWithAMissingPrinter()
    {
        QFETCH(int, answer);
        ScreenWorld w;
        w.orders.add(testsupport::OrderFixture::order("a1", seed::branchId, "PLACED"));
        testsupport::FakePrinting printing;
        printing.answer("ipp://gone", testsupport::FakePrinting::Answer(answer), "No such printer");
        PrinterSettingsService::instance().resetForTests();
        WhatsAppReceiptService::instance().resetForTests();
        // The guard resets the settings on every way out, including a failed check returning
        // early.
        auto forget = qScopeGuard([] { PrinterSettingsService::instance().resetForTests(); });
        PrinterSettingsService::instance().upsertPrinter(
            AdminPrinter::create(QStringLiteral("p1"), "Kitchen", "Kitchen Printer", "ipp://gone", true));
        // Runs at 1280x720, so the message is checked at a smaller window too.
        w.show(1280, 720);
        QVERIFY(spinUntil([&] { return w.card("a1") != nullptr; }));
        click(w.card("a1")->findChild<QWidget*>("orderPrimaryButton"));
        QVERIFY(spinUntil([&] { return printing.directCalls.size() == 1; }));
        QVERIFY(spinUntil([&] { return toastText() == accepted_order_receipts::receiptNotPrintedText; }));
        QCOMPARE(toastType(), AppToastType::warning);
        // Pins the exact text, so the message cannot drift into one that reads as a failed Accept.
        QCOMPARE(accepted_order_receipts::receiptNotPrintedText,
            QStringLiteral("Order accepted, but its receipt could not be printed."));
        // The stored order is ACCEPTED despite the failed print.
        QCOMPARE(w.orders.row("a1")->value("status", ""), std::string("ACCEPTED"));
        QVERIFY(w.settle());
    }

    // ---- the card-details prefetch --------------------------------------------------------

    // Rows without items are read eight at a time among the first 24; the
    // rest never; a failed read is queued again by a later rebuild.
    void prefetchReadsEightAtATime()
    {
        // Checks how many rows without items the background prefetch reads, and when a failed one
        // is tried again.
        LiveWorld w;
        // Thirty orders r00 to r29, the number padded to two digits, all without detailed items.
        for (int i = 0; i < 30; ++i)
            w.orders.add(withoutItems(testsupport::OrderFixture::order(
                QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), seed::branchId, "PLACED", 5 + i)));
        QStringList read;
        // Makes r03's read fail until the test clears it for the retry.
        bool failR03 = true;
        FakeGate reads; // the reads stay in flight while the passes are looked at
        w.backend.on("GET", "/api/v1/admin/orders/*", [&](const FakeRequest& r) {
            const QString id = r.pathSegments().value(4);
            read << id;
            if (id == "r03" && failR03)
                return FakeResponse::json(500, {{"message", "busy"}}).held(reads);
            return FakeResponse::json(200, testsupport::OrderFixture::order(id, seed::branchId, "PLACED")).held(reads);
        });
        // The stage counts fail, so the page rebuilds only when this test says.
        w.listOverride = [](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") != "NEW")
                return FakeResponse::json(500, {{"message", "counts down"}});
            return std::nullopt;
        };
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        const QStringList shown = w.shownIds();
        QCOMPARE(shown.size(), 30);
        // The first n ids in the order the page shows them, as a set.
        auto ids = [&](int n) { return QSet<QString>(shown.begin(), shown.begin() + n); };
        // Opening the page starts the first pass: the first 8 rows are in flight.
        QCOMPARE(s.orderCardDetailsLoading, ids(8)); // the first pass
        QList<Json> rows;
        for (int i = 0; i < s.rowsModel()->rowCount(); ++i)
            rows << s.rowsModel()->rowAt(i);
        // Each call with the same rows adds the next 8 while the earlier reads are still held: 16,
        // then 24.
        s.scheduleOrderCardDetailsPrefetch(rows);
        QCOMPARE(s.orderCardDetailsLoading, ids(16)); // the next pass
        s.scheduleOrderCardDetailsPrefetch(rows);
        QCOMPARE(s.orderCardDetailsLoading, ids(24));
        s.scheduleOrderCardDetailsPrefetch(rows);
        // A fourth call adds none, since only the first 24 rows are ever read.
        QCOMPARE(s.orderCardDetailsLoading, ids(24)); // rows 25 to 30 never
        reads.release();
        // Every read ends; the failed one is not cached.
        QVERIFY(spinUntil([&] { return s.orderCardDetailsLoading.isEmpty() && s.orderCardDetails().size() == 23; }));
        QVERIFY(w.settle());
        QVERIFY(s.orderCardDetailsLoading.isEmpty());
        // Exactly the first 24 rows were read, each at least once, and none past them.
        QCOMPARE(QSet<QString>(read.begin(), read.end()), QSet<QString>(shown.begin(), shown.begin() + 24));
        QVERIFY(!s.orderCardDetails().contains("r03"));
        for (const QString& id : shown.mid(24))
            QVERIFY2(!read.contains(id), qPrintable(id));

        // A later rebuild (the next poll) queues the failed one again.
        const qsizetype failedReads = read.count("r03");
        failR03 = false;
        // A rebuild from the same NEW orders queues r03 again, this time with its read allowed to
        // succeed.
        s.onOrdersReceived(w.orders.select(seed::branchId, "NEW", "ALL"));
        QVERIFY(spinUntil([&] { return s.orderCardDetails().contains("r03"); }));
        // Only one more read of r03; the 23 cached rows are not read again.
        QCOMPARE(read.count("r03"), failedReads + 1);
        // Cached cards show the details' items.
        QVERIFY(OrderReceiptService::hasDetailedItems(s.rowsModel()->rowAt(int(shown.indexOf("r05")))));
    }
};

OVENLARK_TEST(TestSideFlows)
#include "tst_side_flows.moc"

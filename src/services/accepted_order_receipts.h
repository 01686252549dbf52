#pragma once

// The receipt work that follows an accepted order: printing on the auto-print
// printers and the WhatsApp receipt, the receipt services they go through
// (tests install stand-ins), the messages they report, and the once-per-order
// guard of this run of the console.

#include "models/admin_printer.h"
#include "services/order_receipt_service.h"
#include "services/screen_state.h"
#include "services/user_feedback.h"
#include "services/whatsapp_receipt_service.h"
#include "helpers/installable.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The receipt services as the steps after an acceptance use them: saved
// printers and printing, the receipt document, and WhatsApp receipts.
class AcceptedOrderReceiptServices : public Installable<AcceptedOrderReceiptServices> {
public:
    virtual ~AcceptedOrderReceiptServices() = default;

    // The saved printers whose auto-print is on, in saved order.
    virtual QList<AdminPrinter> autoPrintPrinters();
    // One result per usable printer of `printers`; never fails as a whole.
    virtual QCoro::Task<QList<PrinterPrintResult>> printPdfToPrinters(QString jobName, QPageLayout pageFormat,
                                                                      QByteArray pdf, QList<AdminPrinter> printers);
    // The receipt document and its page format.
    virtual QCoro::Task<ReceiptPdf> buildReceiptPdf(OrderReceiptData receipt);
    virtual QCoro::Task<bool> isAutoSendEnabled();
    virtual QCoro::Task<WhatsAppReceiptResult> openFormattedReceiptForCustomer(OrderReceiptData receipt);
};

namespace accepted_order_receipts {

// The accepted order the receipt steps work on.
struct AcceptedOrder {
    QString orderId;
    // The order to print, with its detailed items when they can be read.
    std::function<QCoro::Task<Json>()> printableOrder;
    // Where the steps report; nothing is said once it is gone or closed. The
    // steps themselves run to their end either way.
    QPointer<ScreenState> page;
};

// Starts both steps, once per order in this run of the console (a repeated
// acceptance prints nothing again).
void startAfterAcceptance(const AcceptedOrder& order);
// Prints the receipt on the auto-print printers and reports how that went.
QCoro::Task<void> autoprint(AcceptedOrder order);
// Opens the WhatsApp receipt for the customer when auto-send is on.
QCoro::Task<void> sendWhatsAppReceipt(AcceptedOrder order);

// Marks the receipts of `orderId` as started in this run: true the first
// time, false for every later call with the same (trimmed) id. An empty id
// is never claimed.
bool claim(const QString& orderId);
// Forgets every claim (tests only).
void resetForTests();

// No auto-print printer took the receipt. The order itself was accepted, so
// the message is the printing's own, never the generic failure sentence that
// would read as a failed Accept; why each printer failed goes to the log.
inline const QString receiptNotPrintedText = QStringLiteral("Order accepted, but its receipt could not be printed.");

// What the page tells the user after printing on the auto-print printers.
struct Notice {
    QString text;
    AppToastType type = AppToastType::info;
    bool sensitive = false; // shown as the generic failure text
};

// The notice for `results` of printing on `printerCount` auto-print
// printers; none when no printer was tried. None printed: the warning
// receiptNotPrintedText.
std::optional<Notice> autoprintNotice(int printerCount, const QList<PrinterPrintResult>& results);

} // namespace accepted_order_receipts

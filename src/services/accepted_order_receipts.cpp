/*
 * Runs the receipt work that follows an accepted order. startAfterAcceptance claims the order id
 * in a set that lasts for the whole process, then starts autoprint and sendWhatsAppReceipt as
 * detached coroutines that run side by side. Both reach printers, receipt building and WhatsApp
 * through AcceptedOrderReceiptServices::current(), whose default methods pass each call on to the
 * matching singleton service. Each step fetches the order through its own printableOrder call, and
 * reports its outcome only while the QPointer still holds the page.
 */
#include "services/accepted_order_receipts.h"

#include "services/printer_settings_service.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"

#include <QSet>

QList<AdminPrinter> AcceptedOrderReceiptServices::autoPrintPrinters()
{
    return PrinterSettingsService::instance().autoPrintPrinters();
}

QCoro::Task<QList<PrinterPrintResult>> AcceptedOrderReceiptServices::printPdfToPrinters(
    QString jobName, QPageLayout pageFormat, QByteArray pdf, QList<AdminPrinter> printers)
{
    co_return co_await PrinterSettingsService::instance().printPdfToPrinters(jobName, pageFormat, pdf, printers);
}

QCoro::Task<ReceiptPdf> AcceptedOrderReceiptServices::buildReceiptPdf(OrderReceiptData receipt)
{
    co_return co_await OrderReceiptService::instance().buildReceiptPdf(receipt);
}

QCoro::Task<bool> AcceptedOrderReceiptServices::isAutoSendEnabled()
{
    co_return co_await WhatsAppReceiptService::instance().isAutoSendEnabled();
}

QCoro::Task<WhatsAppReceiptResult> AcceptedOrderReceiptServices::openFormattedReceiptForCustomer(
    OrderReceiptData receipt)
{
    co_return co_await WhatsAppReceiptService::instance().openFormattedReceiptForCustomer(receipt);
}

namespace accepted_order_receipts {

namespace {

const QString autoprintFailedLogText = QStringLiteral("Autoprint failed for order ");

QSet<QString>& acceptedReceiptClaims()
{
    // A function-local static, so the set is created on first use; it lives until the process ends
    // and is emptied only by resetForTests.
    static QSet<QString> claims;
    return claims;
}

} // namespace

bool claim(const QString& orderId)
{
    // Ids are trimmed before lookup, so " A1 " and "A1" count as one order; a blank id is refused
    // rather than stored, so it never blocks anything.
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return false;
    QSet<QString>& claims = acceptedReceiptClaims();
    if (claims.contains(id))
        return false;
    claims.insert(id);
    return true;
}

void resetForTests()
{
    acceptedReceiptClaims().clear();
}

std::optional<Notice> autoprintNotice(int printerCount, const QList<PrinterPrintResult>& results)
{
    int ok = 0;
    for (const PrinterPrintResult& r : results) {
        if (r.ok)
            ++ok;
    }
    // Only ok results are counted; their number is not checked against results.size(). Example: 3
    // printers with 3 ok gives "Receipt autoprinted on 3 printers."; with 1 printer the suffix is
    // empty and it reads "1 printer.".
    if (ok == printerCount) {
        return Notice{QStringLiteral("Receipt autoprinted on %1 printer%2.")
                          .arg(printerCount)
                          .arg(printerCount == 1 ? QString() : QStringLiteral("s")),
            AppToastType::info, false};
    }
    if (ok == 0) {
        // No results at all gives no notice; some results with none ok gives the not-printed
        // warning.
        if (results.isEmpty())
            return std::nullopt;
        return Notice{receiptNotPrintedText, AppToastType::warning, false};
    }
    // Example: 3 printers with 2 ok gives "Receipt autoprinted on 2 of 3 printers." as a warning.
    return Notice{QStringLiteral("Receipt autoprinted on %1 of %2 printers.").arg(ok).arg(printerCount),
        AppToastType::warning, false};
}

void startAfterAcceptance(const AcceptedOrder& order)
{
    // A repeated acceptance of the same id stops here, so neither step runs twice in this process.
    if (!claim(order.orderId))
        return;
    // Neither task is awaited: printing and WhatsApp proceed independently, and a failure in one
    // does not stop the other.
    spawnDetached(autoprint(order));
    spawnDetached(sendWhatsAppReceipt(order));
}

QCoro::Task<void> autoprint(AcceptedOrder order)
{
    AcceptedOrderReceiptServices& services = AcceptedOrderReceiptServices::current();
    try {
        const QList<AdminPrinter> printers = services.autoPrintPrinters();
        // With no auto-print printer, the order is not fetched, nothing is built and nothing is
        // reported.
        if (printers.isEmpty())
            co_return;
        const Json source = co_await order.printableOrder();
        const OrderReceiptData data = OrderReceiptService::instance().fromOrder(source, order.orderId);
        const ReceiptPdf pdf = co_await services.buildReceiptPdf(data);
        const QString jobName = OrderReceiptService::jobNameFor(data);
        const QList<PrinterPrintResult> results
            = co_await services.printPdfToPrinters(jobName, pdf.pageFormat, pdf.bytes, printers);
        // Printing has already finished by this point; the page check only decides whether the
        // outcome is shown.
        if (!order.page)
            co_return;
        const auto notice = autoprintNotice(int(printers.size()), results);
        if (!notice)
            co_return;
        // Sensitive notices go through UserMessage::hidden; every Notice built by autoprintNotice
        // sets this flag to false.
        if (notice->sensitive)
            order.page->report(UserMessage::hidden(notice->text, notice->type));
        else
            order.page->report(UserMessage{notice->text, notice->type, {}});
    } catch (...) {
        // Any exception from fetching, building or printing lands here. It is logged with the
        // order id, and the page, if still there, gets the not-printed warning with the exception
        // attached.
        AppLogger::e(autoprintFailedLogText + order.orderId, describeException(std::current_exception()));
        // Reported with the failure itself: a bad gateway is decided by its kind.
        if (order.page)
            order.page->report(UserMessage::warning(receiptNotPrintedText, std::current_exception()));
    }
}

QCoro::Task<void> sendWhatsAppReceipt(AcceptedOrder order)
{
    AcceptedOrderReceiptServices& services = AcceptedOrderReceiptServices::current();
    try {
        const bool enabled = co_await services.isAutoSendEnabled();
        // When auto-send is off, the order is never fetched.
        if (!enabled)
            co_return;
        const Json source = co_await order.printableOrder();
        const OrderReceiptData data = OrderReceiptService::instance().fromOrder(source, order.orderId);
        const WhatsAppReceiptResult result = co_await services.openFormattedReceiptForCustomer(data);
        if (!order.page)
            co_return;
        // The service's own message is shown as-is; result.ok only picks a success or a warning
        // toast.
        order.page->report(UserMessage{result.message, result.ok ? AppToastType::success : AppToastType::warning, {}});
    } catch (...) {
        // Unlike autoprint, a failure here is not logged; it is only reported to the page, as a
        // hidden warning carrying the exception's description.
        if (order.page) {
            order.page->report(UserMessage::hidden(
                QStringLiteral("WhatsApp receipt failed: ") + describeException(std::current_exception()),
                AppToastType::warning, std::current_exception()));
        }
    }
}

} // namespace accepted_order_receipts

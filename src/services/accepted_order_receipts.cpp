#include "services/accepted_order_receipts.h"

#include "services/printer_settings_service.h"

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

QCoro::Task<QByteArray> AcceptedOrderReceiptServices::buildPdf(OrderReceiptData receipt)
{
    co_return co_await OrderReceiptService::instance().buildPdf(receipt);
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

QSet<QString>& acceptedReceiptClaims()
{
    static QSet<QString> claims;
    return claims;
}

} // namespace

bool claim(const QString& orderId)
{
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
    if (ok == printerCount) {
        return Notice{QStringLiteral("Receipt autoprinted on %1 printer%2.")
                          .arg(printerCount)
                          .arg(printerCount == 1 ? QString() : QStringLiteral("s")),
            AppToastType::info, false};
    }
    if (ok == 0) {
        if (results.isEmpty())
            return std::nullopt;
        return Notice{QStringLiteral("Autoprint failed: ") + results.first().message, AppToastType::info, true};
    }
    return Notice{QStringLiteral("Receipt autoprinted on %1 of %2 printers.").arg(ok).arg(printerCount),
        AppToastType::warning, false};
}

} // namespace accepted_order_receipts

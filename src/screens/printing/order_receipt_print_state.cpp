/*
 * Turns one order into its printable receipt and sends it to the ticked saved printers. load
 * optionally fetches the order again and then calls prepare, which reads the saved printers,
 * reconciles the ticked set with them and builds the receipt; each finished load, good or failed,
 * raises m_loadCount. togglePrinter changes only the ticked set. printSelected builds one PDF from
 * a copy of the receipt, sends it to every ticked printer that still exists and reports the
 * result. Each change is announced with changed().
 */
#include "screens/printing/order_receipt_print_state.h"

#include "services/order_service.h"
#include "services/printer_settings_service.h"
#include "helpers/async.h"

#include <QPointer>

#include <algorithm>

OrderReceiptPrintState::OrderReceiptPrintState(QString orderId, std::optional<Json> order, QObject* parent)
    : ScreenState(parent)
    , m_orderId(std::move(orderId))
    , m_order(std::move(order))
{
}

QString OrderReceiptPrintState::title() const
{
    return m_receipt ? QStringLiteral("Receipt #") + m_receipt->displayOrderNumber() : QStringLiteral("Receipt");
}

QCoro::Task<void> OrderReceiptPrintState::load(bool reloadOrder)
{
    // The coroutine can outlive this object across any co_await, so every resume checks self
    // before touching members.
    QPointer<OrderReceiptPrintState> self(this);
    if (m_error) {
        m_error.reset();
        emit changed();
    }
    // A failed read of the order keeps the order read before; it is
    // reported only when there is none.
    std::exception_ptr fetchFailure;
    const auto read = [&]() -> QCoro::Task<void> {
        // Starts from the order already held, so a fetch that yields nothing, or fails, leaves the
        // earlier order in use.
        std::optional<Json> order = m_order;
        if (reloadOrder) {
            try {
                const auto fetch = [&] { return OrderService::instance().fetchOrderDetails(m_orderId); };
                std::optional<Json> fetched = co_await scoped(fetch);
                if (fetched)
                    order = std::move(fetched);
            } catch (...) {
                fetchFailure = std::current_exception();
            }
            // The object went away while the fetch was pending: stop before prepare writes into
            // freed members.
            if (!self)
                co_return;
        }
        prepare(order);
        ++m_loadCount;
    };
    // A throw out of read, such as from prepare, leaves the previous receipt in place but shows
    // the prepare error and still counts as a finished load.
    const auto failed = [this](std::exception_ptr failure) {
        m_error = prepareFailedText;
        ++m_loadCount;
        emit changed();
        report(UserMessage::hidden(failure));
    };
    const bool prepared = co_await runLoad(m_loading, read, failed);
    // With an earlier order, prepare stored it, so the fetch failure stays silent; with none,
    // m_order is empty, loadFailedText is already the error, and the cause is reported hidden.
    if (prepared && fetchFailure && !m_order)
        report(UserMessage::hidden(fetchFailure));
}

void OrderReceiptPrintState::prepare(const std::optional<Json>& order)
{
    const QList<AdminPrinter> printers = PrinterSettingsService::instance().loadPrinters(true);
    // Keeps only ticked ids that still name a saved printer. Example: ticked {A}, printers now B
    // and C, so nothing survives and the fallback below ticks B and C.
    QSet<QString> selection;
    for (const AdminPrinter& p : printers) {
        if (m_selectedPrinterIds.contains(p.id))
            selection.insert(p.id);
    }
    // An empty result, on first load or after the user unticked everything, ticks all printers
    // again.
    if (selection.isEmpty()) {
        for (const AdminPrinter& p : printers)
            selection.insert(p.id);
    }
    std::optional<OrderReceiptData> receipt;
    if (order)
        receipt = OrderReceiptService::instance().fromOrder(*order, m_orderId);
    m_order = order;
    m_receipt = receipt;
    m_printers = printers;
    m_selectedPrinterIds = selection;
    // No order, or an order that gave no receipt, shows loadFailedText; a built receipt clears any
    // earlier error.
    m_error = receipt ? std::nullopt : std::optional<QString>(loadFailedText);
}

void OrderReceiptPrintState::togglePrinter(const QString& id)
{
    QSet<QString> next = m_selectedPrinterIds;
    if (next.contains(id))
        next.remove(id);
    else
        next.insert(id);
    m_selectedPrinterIds = next;
    emit changed();
}

QCoro::Task<void> OrderReceiptPrintState::printSelected()
{
    // A second press while a print is running, or a press with no receipt, does nothing.
    if (!m_receipt || m_printing)
        co_return;
    QPointer<OrderReceiptPrintState> self(this);
    QList<AdminPrinter> targets;
    for (const AdminPrinter& p : m_printers) {
        if (m_selectedPrinterIds.contains(p.id))
            targets.append(p);
    }
    // Ticked ids that no longer match a loaded printer are ignored; if none remain, only a warning
    // is shown and m_printing stays false.
    if (targets.isEmpty()) {
        report(UserMessage::warning(selectPrinterText));
        co_return;
    }
    m_printing = true;
    emit changed();
    std::exception_ptr failure;
    try {
        // A copy, because a reload during the awaits below can replace m_receipt.
        const OrderReceiptData receipt = *m_receipt;
        const ReceiptPdf pdf = co_await OrderReceiptService::instance().buildReceiptPdf(receipt);
        if (!self)
            co_return;
        const QString jobName = OrderReceiptService::jobNameFor(receipt);
        const QList<PrinterPrintResult> results = co_await PrinterSettingsService::instance().printPdfToPrinters(
            jobName, pdf.pageFormat, pdf.bytes, targets);
        if (!self)
            co_return;
        // Example with 3 targets: 3 ok gives "Receipt sent to 3 printers."; 2 ok gives "Printed on
        // 2 of 3 printers."; 0 ok, or an empty result list, takes the failure branch.
        const auto ok = std::count_if(results.begin(), results.end(), [](const PrinterPrintResult& r) { return r.ok; });
        if (!results.isEmpty() && ok == results.size()) {
            reportInfo(QStringLiteral("Receipt sent to %1 printer%2.").arg(ok).arg(ok == 1 ? "" : "s"));
        } else if (ok == 0) {
            const QString first = results.isEmpty() ? QString() : results.first().message;
            // The printers' own texts: shown as the generic failure sentence.
            report(UserMessage::hidden(first.isEmpty() ? printFailedText : first));
        } else {
            report(UserMessage::warning(QStringLiteral("Printed on %1 of %2 printers.").arg(ok).arg(targets.size())));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        report(UserMessage::hidden(failure));
    // Reached after a success or a caught failure, so the Print button comes back either way;
    // skipped only if the object is gone.
    m_printing = false;
    emit changed();
}


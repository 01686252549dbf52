// The live orders page's side flows: cancelling with a reason, calling the
// customer, the printable order of the print button, the receipt steps that
// follow an acceptance, and the background read of the cards' details.

#include "screens/orders/live_orders_state.h"

#include "platform/url_launcher.h"
#include "services/accepted_order_receipts.h"
#include "client/admin_api_exception.h"
#include "services/live_order_alarm_service.h"
#include "services/order_receipt_service.h"
#include "services/order_service.h"
#include "helpers/async.h"

#include <QUrl>

namespace {

constexpr int sideFlowsPrefetchRowLimit = 24;
constexpr int sideFlowsPrefetchBatch = 8;

} // namespace

// ---- cancelling ---------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> LiveOrdersState::promptCancelReason()
{
    if (!cancelReasonPrompt)
        co_return std::nullopt;
    co_return co_await cancelReasonPrompt();
}

QCoro::Task<void> LiveOrdersState::handleCancel(QString status, QString orderId, Json source)
{
    // The order is busy from the reason's dialog to the backend's answer.
    const ActionGuard::Ticket ticket = actions().begin(orderId.trimmed());
    if (!ticket)
        co_return;
    QPointer<LiveOrdersState> self(this);
    const Json sourceCopy = source;
    const std::optional<QString> reason = co_await promptCancelReason();
    if (!reason || !self)
        co_return;
    try {
        const std::optional<Json> response
            = co_await setAction(order_record::action::cancel, orderId, reason);
        // No order back means nothing was sent (no token): the card stays.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not cancelled."),
                AdminApiException::Kind::sessionExpired);
        if (!self)
            co_return;
        // The card moves only now that the backend has taken the cancel.
        applyOptimisticOrderTransition(order_record::action::cancel, status, orderId, sourceCopy, &*response);
        if (!m_open)
            co_return;
        reportInfo(QStringLiteral("Order cancelled."));
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(refreshBucketCounts());
    } catch (...) {
        if (self && self->m_open)
            self->report(UserMessage::hidden(std::current_exception()));
    }
}

// ---- calling the customer -------------------------------------------------------------------

QString LiveOrdersState::customerPhoneFromSource(const Json& order)
{
    QString phone = json::trimmedText(json::firstPresent(order, {"customerPhone", "phone"}));
    if (phone.isEmpty()) {
        if (const Json* address = json::find(order, "deliveryAddress"); address && address->is_object())
            phone = json::trimmedText(json::firstPresent(*address, {"phone", "customerPhone"}));
    }
    if (phone.isEmpty()) {
        if (const Json* customer = json::find(order, "customer"); customer && customer->is_object())
            phone = json::trimmedText(json::firstPresent(*customer, {"phone", "phoneNumber"}));
    }
    return phone;
}

QString LiveOrdersState::normalizePhone(const QString& text)
{
    return order_record::dialablePhone(text);
}

QCoro::Task<void> LiveOrdersState::handleCallCustomer(QString orderId, Json source)
{
    QPointer<LiveOrdersState> self(this);
    QString phone = customerPhoneFromSource(orderCardSource(source));
    if (phone.isEmpty()) {
        try {
            const std::optional<Json> details = co_await fetchAndCacheOrderDetails(orderId);
            if (details)
                phone = customerPhoneFromSource(*details);
        } catch (...) {
            phone.clear();
        }
    }
    const QString number = normalizePhone(phone);
    if (number.isEmpty()) {
        if (self && self->m_open)
            self->report(UserMessage::warning(noPhoneText));
        co_return;
    }
    bool opened = false;
    try {
        opened = UrlLauncher::current().openUrl(QUrl(QStringLiteral("tel:") + number));
    } catch (...) {
        opened = false;
    }
    if (!opened && self && self->m_open)
        self->report(UserMessage::warning(dialerFailedText));
}

// ---- the printable order -------------------------------------------------------------------

QCoro::Task<Json> LiveOrdersState::printableOrderSource(
    QPointer<LiveOrdersState> page, QString orderId, Json row, std::optional<Json> response)
{
    Json copy = response ? *response : (page ? page->orderCardSource(row) : row);
    if (!copy.is_object())
        copy = Json::object();
    if (!json::present(copy, "id"))
        copy["id"] = orderId.toStdString();
    if (OrderReceiptService::hasDetailedItems(copy))
        co_return copy;

    std::optional<Json> details;
    try {
        if (page) {
            details = co_await page->fetchAndCacheOrderDetails(orderId);
        } else if (const QString id = orderId.trimmed(); !id.isEmpty()) {
            details = co_await OrderService::instance().fetchOrderDetails(id);
        }
    } catch (...) {
        details.reset(); // the order at hand is printed instead
    }
    if (!details || !details->is_object())
        co_return copy;
    Json out = *details;
    if (!json::present(out, "id"))
        out["id"] = orderId.toStdString();
    co_return out;
}

// ---- receipts after an acceptance ------------------------------------------------------------

void LiveOrdersState::startReceiptsAfterAcceptance(
    QPointer<LiveOrdersState> page, const QString& orderId, const std::optional<Json>& response, const Json& source)
{
    if (!accepted_order_receipts::claim(orderId))
        return;
    spawnDetached(maybeAutoprintAcceptedOrder(page, orderId, response, source));
    spawnDetached(maybeSendWhatsAppReceiptForAcceptedOrder(page, orderId, response, source));
}

QCoro::Task<void> LiveOrdersState::maybeAutoprintAcceptedOrder(
    QPointer<LiveOrdersState> page, QString orderId, std::optional<Json> response, Json source)
{
    AcceptedOrderReceiptServices& services = AcceptedOrderReceiptServices::current();
    try {
        const QList<AdminPrinter> printers = services.autoPrintPrinters();
        if (printers.isEmpty())
            co_return;
        const Json order = co_await printableOrderSource(page, orderId, source, response);
        const OrderReceiptData data = OrderReceiptService::instance().fromOrder(order, orderId);
        const QByteArray pdf = co_await services.buildPdf(data);
        const QString jobName = OrderReceiptService::jobNameFor(data);
        const QPageLayout pageFormat = OrderReceiptService::instance().pageFormatForReceipt(data);
        const QList<PrinterPrintResult> results
            = co_await services.printPdfToPrinters(jobName, pageFormat, pdf, printers);
        if (!page || !page->m_open)
            co_return;
        const auto notice = accepted_order_receipts::autoprintNotice(int(printers.size()), results);
        if (!notice)
            co_return;
        if (notice->sensitive)
            page->report(UserMessage::hidden(notice->text, notice->type));
        else
            page->report(UserMessage{notice->text, notice->type, {}});
    } catch (...) {
        // Reported with the failure itself: a bad gateway is decided by its kind.
        if (page && page->m_open) {
            page->report(UserMessage::hidden(QStringLiteral("Autoprint failed: ") + describeException(std::current_exception()),
                AppToastType::info, std::current_exception()));
        }
    }
}

QCoro::Task<void> LiveOrdersState::maybeSendWhatsAppReceiptForAcceptedOrder(
    QPointer<LiveOrdersState> page, QString orderId, std::optional<Json> response, Json source)
{
    AcceptedOrderReceiptServices& services = AcceptedOrderReceiptServices::current();
    try {
        const bool enabled = co_await services.isAutoSendEnabled();
        if (!enabled)
            co_return;
        const Json order = co_await printableOrderSource(page, orderId, source, response);
        const OrderReceiptData data = OrderReceiptService::instance().fromOrder(order, orderId);
        const WhatsAppReceiptResult result = co_await services.openFormattedReceiptForCustomer(data);
        if (!page || !page->m_open)
            co_return;
        page->report(UserMessage{result.message, result.ok ? AppToastType::success : AppToastType::warning, {}});
    } catch (...) {
        if (page && page->m_open) {
            page->report(UserMessage::hidden(
                QStringLiteral("WhatsApp receipt failed: ") + describeException(std::current_exception()),
                AppToastType::warning, std::current_exception()));
        }
    }
}

// ---- card details in the background ----------------------------------------------------------

void LiveOrdersState::scheduleOrderCardDetailsPrefetch(const QList<Json>& rows)
{
    if (!m_open)
        return;
    QStringList ids;
    const qsizetype limit = qMin<qsizetype>(rows.size(), sideFlowsPrefetchRowLimit);
    for (qsizetype i = 0; i < limit && ids.size() < sideFlowsPrefetchBatch; ++i) {
        const Json& row = rows.at(i);
        if (OrderReceiptService::hasDetailedItems(row))
            continue;
        const QString id = json::trimmedText(json::find(row, "id"));
        if (id.isEmpty() || m_orderCardDetails.contains(id) || orderCardDetailsLoading.contains(id)
            || ids.contains(id))
            continue;
        ids << id;
    }
    if (ids.isEmpty())
        return;
    for (const QString& id : std::as_const(ids))
        orderCardDetailsLoading.insert(id);
    QPointer<LiveOrdersState> self(this);
    afterFrame([self, ids] {
        // The reads run side by side.
        for (const QString& id : ids) {
            if (self)
                spawnDetached(self->loadOrderDetailsForCard(id));
        }
    });
}

QCoro::Task<void> LiveOrdersState::loadOrderDetailsForCard(QString orderId)
{
    QPointer<LiveOrdersState> self(this);
    std::optional<Json> details;
    try {
        const auto read = [&] { return OrderService::instance().fetchOrderDetails(orderId); };
        details = co_await load(read);
    } catch (...) {
        details.reset();
    }
    if (!self)
        co_return;
    orderCardDetailsLoading.remove(orderId);
    // A failed read changes nothing on screen: no rebuild, so the order is
    // queued again by the next rebuild (the next poll), not at once.
    if (details && m_open) {
        m_orderCardDetails.insert(orderId, *details);
        rebuildContent();
    }
}

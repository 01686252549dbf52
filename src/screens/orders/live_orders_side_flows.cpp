// The live orders page's side flows: cancelling with a reason, calling the
// customer, the printable order of the print button and of the receipts that
// follow an acceptance, and the background read of the cards' details.

#include "screens/orders/live_orders_state.h"

#include "platform/url_launcher.h"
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

QCoro::Task<void> LiveOrdersState::handleCallCustomer(QString orderId, Json source)
{
    QPointer<LiveOrdersState> self(this);
    QString phone = order_record::callPhone(orderCardSource(source));
    if (phone.isEmpty()) {
        try {
            const std::optional<Json> details = co_await fetchAndCacheOrderDetails(orderId);
            if (details)
                phone = order_record::callPhone(*details);
        } catch (...) {
            phone.clear();
        }
    }
    const QString number = order_record::dialablePhone(phone);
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

accepted_order_receipts::AcceptedOrder LiveOrdersState::acceptedOrder(
    QPointer<LiveOrdersState> page, const QString& orderId, const std::optional<Json>& response, const Json& source)
{
    return {orderId,
        [page, orderId, response, source] { return printableOrderSource(page, orderId, source, response); },
        QPointer<ScreenState>(page.data())};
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
    const auto read = [&] { return OrderService::instance().fetchOrderDetailsOrNone(orderId); };
    const std::optional<Json> details = co_await scoped(read);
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

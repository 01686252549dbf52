// The order actions of the live orders page: the optimistic move of a card,
// the status change sent for it (one per order at a time), the re-read after
// a refusal, and the details read for the payment review.

#include "screens/orders/live_orders_state.h"

#include "client/admin_api_exception.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"

#include <QPointer>

namespace {

// Rows are matched through order_record::orderId and compared with the trimmed id the moves use.
QString actionsRowId(const Json& row)
{
    return order_record::orderId(row);
}

} // namespace

// ---- optimistic transitions --------------------------------------------------------------------

void LiveOrdersState::pruneExpiredOptimisticTransitions()
{
    // Drops recorded moves whose expiry, taken from the app clock, has passed.
    m_moves.pruneExpired(Clock::current().nowMsSinceEpoch());
}

// An empty list comes back without pruning; otherwise expired moves are pruned first, so rows
// re-read after a move has lapsed are no longer held by it when filtered for the stream key's
// bucket.
QList<Json> LiveOrdersState::applyOptimisticFilter(const QList<Json>& rows, const QString& streamKey)
{
    if (rows.isEmpty())
        return rows;
    pruneExpiredOptimisticTransitions();
    return m_moves.filter(rows, bucketFromStreamKey(streamKey));
}

std::optional<Json> LiveOrdersState::buildOptimisticSeedRow(
    const QString& orderId, const Json* response, const Json& source, const QString& status) const
{
    return OptimisticOrderMoves::seedRow(orderId, response, source, status);
}

// Records the move for the order with its target status, target bucket and an expiry
// optimisticTransitionMs ahead of the app clock. The record is kept even when the page is closed,
// so the next load is filtered through it. With the page open, the order leaves every stream list
// and the paging, a seed row joins the target stream, and the stage counts follow.
void LiveOrdersState::applyOptimisticOrderTransition(
    const QString& action, const QString& status, const QString& orderId, const Json& source, const Json* response)
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return;
    // Both buckets come from the status with the selected bucket passed in, so from and to are
    // compared the same way.
    const QString current = order_record::normalizeStatus(status);
    const QString target = order_record::resolvedStatusAfterAction(action, current, response);
    const AdminOrderBucket from = order_record::bucketFromStatus(current, m_selectedBucket);
    const AdminOrderBucket to = order_record::bucketFromStatus(target, m_selectedBucket);
    m_moves.insert(id, {target, to, Clock::current().nowMsSinceEpoch() + Timings::current().optimisticTransitionMs});
    if (!m_open)
        return;

    // Removing the order from every stream list means it cannot stay in its old stage, whichever
    // stream held it.
    auto withoutOrder = [&id](QList<Json>& rows) {
        rows.removeIf([&id](const Json& row) { return actionsRowId(row) == id; });
    };
    for (auto it = m_rowsByStreamKey.begin(); it != m_rowsByStreamKey.end(); ++it)
        withoutOrder(*it);
    m_paging.remove(id);

    // The seed is passed first to mergeRowsById for the target stream, and that stream counts as
    // loaded. A closed target whose pages are loaded also gets the seed at their front.
    if (const auto seed = buildOptimisticSeedRow(id, response, source, target)) {
        const QString key = streamKeyForBucket(to);
        m_rowsByStreamKey[key] = mergeRowsById(QList<Json>{*seed}, m_rowsByStreamKey.value(key));
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
        if (m_paging.pages(key) && live_orders::isClosedStage(to))
            m_paging.prepend(*seed);
    }
    // Counts change only on a stage change; the source count never drops below zero. Example:
    // newOrders 3 and preparing 0 become 2 and 1.
    if (from != to) {
        if (m_bucketCounts.value(from, 0) > 0)
            m_bucketCounts[from] -= 1;
        m_bucketCounts[to] = m_bucketCounts.value(to, 0) + 1;
        emit countsChanged();
    }
    rebuildContent();
}

// ---- actions -------------------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> LiveOrdersState::setAction(
    QString action, QString orderId, std::optional<QString> cancelReason)
{
    // A write: it runs to its end on the backend even when the page closes.
    const auto send = [&] { return OrderService::instance().updateOrderAction(action, orderId, cancelReason); };
    co_return co_await write(send);
}

// The ticket is moved into runStatusAction, which holds it for the rest of the action.
QCoro::Task<void> LiveOrdersState::handleStatusAction(QString action, QString status, QString orderId, Json source)
{
    ActionGuard::Ticket ticket = actions().begin(orderId.trimmed());
    if (!ticket)
        co_return; // this order's action is still running
    co_await runStatusAction(std::move(ticket), std::move(action), std::move(status), std::move(source));
}

QCoro::Task<void> LiveOrdersState::runStatusAction(ActionGuard::Ticket ticket, QString action, QString status, Json source)
{
    // Checked after each suspension, since the state object can be destroyed while a request runs.
    QPointer<LiveOrdersState> self(this);
    const QString orderId = ticket.id();
    // Local copies outlive the suspensions below.
    const Json sourceCopy = source;
    const QString current = order_record::normalizeStatus(status);
    // Resolved without a response; on failure it is compared with the status the backend reports.
    const QString target = order_record::resolvedStatusAfterAction(action, current);
    const QString id = orderId.trimmed();
    applyOptimisticOrderTransition(action, current, orderId, sourceCopy);

    std::exception_ptr error;
    try {
        std::optional<Json> response = co_await setAction(action, orderId);
        // No order back means nothing was sent (no token): not a success.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not updated."), AdminApiException::Kind::sessionExpired);
        // The receipts follow an acceptance even when the page has closed meanwhile.
        if (order_record::normalizeStatus(action) == order_record::action::accept)
            accepted_order_receipts::startAfterAcceptance(acceptedOrder(self, orderId, response, sourceCopy));
        if (!self)
            co_return;
        // Cached under the trimmed id, so card sources built afterwards merge the backend's
        // answer.
        m_orderCardDetails.insert(id, *response);
        if (!m_open)
            co_return;
        // The message names the action of the status before the change.
        reportInfo(order_record::actionLabelForStatus(status).value_or(QStringLiteral("Update")));
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(refreshBucketCounts());
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // The page may have gone while the action ran: nothing left to put right.
    if (!self)
        co_return;

    // After a failure the order is re-read; a failed read gives none, which leads to the revert
    // below.
    const auto read = [&] { return OrderService::instance().fetchOrderDetailsOrNone(orderId); };
    const std::optional<Json> details = co_await scoped(read);
    if (!self)
        co_return;
    const QString reported = details ? order_record::statusOf(*details) : QString();
    if (details)
        m_orderCardDetails.insert(id, *details);
    // With a known backend status the card follows it through a syncStatus move, and the message
    // tells whether that status is the one the action aimed at.
    if (!reported.isEmpty()) {
        applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, sourceCopy, &*details);
        if (!m_open)
            co_return;
        const QString label = order_record::statusLabel(reported);
        reportInfo(reported == target ? QStringLiteral("Order is now %1.").arg(label)
                                      : QStringLiteral("Order changed to %1. Please try again.").arg(label));
    } else {
        // Without details, the pre-action status goes in as the response of a syncStatus move,
        // putting the card back in its earlier stage.
        Json back = Json::object();
        back["status"] = current.toStdString();
        applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, sourceCopy, &back);
        if (!m_open)
            co_return;
        report(UserMessage::hidden(error));
    }
    spawnDetached(LiveOrderAlarmService::instance().refreshNow());
    spawnDetached(refreshBucketCounts());
}

QCoro::Task<void> LiveOrdersState::handleOnlinePaymentReviewAccept(QString status, QString orderId, Json row)
{
    // The order is busy from the review's opening to the backend's answer.
    ActionGuard::Ticket ticket = actions().begin(orderId.trimmed());
    if (!ticket)
        co_return;
    QPointer<LiveOrdersState> self(this);
    try {
        Json src = orderCardSource(row);
        // Without a payment proof the details are read, which caches them, so rebuilding the
        // source from the row picks them up.
        if (order_record::paymentProofOf(src).isEmpty()) {
            const std::optional<Json> details = co_await fetchAndCacheOrderDetails(orderId);
            if (!self)
                co_return;
            if (details)
                src = orderCardSource(row);
        }
        const Json* number = json::present(src, "orderNumber");
        const QString orderNumber = number ? json::textOf(*number).trimmed() : QStringLiteral("--");
        const QString payment = order_record::paymentMethodLabel(json::textOf(json::present(src, "paymentMethod")));
        const QString proof = order_record::paymentProofOf(src);
        const qint64 total = order_record::cardTotal(src);
        // Holds only the guarded pointer, so pressing call after the state is gone does nothing.
        const std::function<void()> callCustomer = [self, orderId, src] {
            if (self)
                spawnDetached(self->handleCallCustomer(orderId, src));
        };
        const bool accepted = co_await showOnlinePaymentReviewDialog(callCustomer, orderNumber, payment, proof, total);
        // On decline, or when the state is gone, the ticket is released here and no status change
        // is sent.
        if (!self || !accepted)
            co_return;
        // Reusing the same ticket keeps the order busy from the review to the backend's answer, so
        // no second action starts in between.
        co_await runStatusAction(std::move(ticket), order_record::action::accept, status, src);
    } catch (...) {
        if (self && self->m_open)
            self->report(UserMessage::hidden(std::current_exception()));
    }
}

// A blank id gives none without a request. Fetched details are cached and the content rebuilt only
// while the state object lives; the details are returned either way.
QCoro::Task<std::optional<Json>> LiveOrdersState::fetchAndCacheOrderDetails(QString orderId)
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    QPointer<LiveOrdersState> self(this);
    const auto read = [&] { return OrderService::instance().fetchOrderDetails(id); };
    std::optional<Json> details = co_await scoped(read);
    if (!details)
        co_return std::nullopt;
    if (self) {
        m_orderCardDetails.insert(id, *details);
        rebuildContent();
    }
    co_return details;
}


// The live orders page's cards: the optimistic move of an order that just
// acted, the details read for the cards (in the background, cached by order
// id) and the printable order of the print button and of the receipts that
// follow an acceptance.

#include "screens/orders/live_orders_state.h"

#include "services/order_receipt_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"

#include <QPointer>

namespace {

// Background detail reads look at the first 24 rows of a list at most and queue no more than 8
// order ids per call, so a long list never starts a burst of reads at once.
constexpr int movesPrefetchRowLimit = 24;
constexpr int movesPrefetchBatch = 8;

QString movesRowId(const Json& row)
{
    return order_record::orderId(row);
}

} // namespace

// ---- optimistic transitions --------------------------------------------------------------------

void LiveOrdersState::pruneExpiredOptimisticTransitions()
{
    // Drops every recorded move whose expiry time has passed, measured against the clock's current
    // time.
    m_moves.pruneExpired(Clock::current().nowMsSinceEpoch());
}

// An empty list comes back unchanged without pruning; otherwise expired moves are dropped first,
// so a move older than its window no longer changes the rows of the stage this stream key stands
// for.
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

// The move is recorded even while the page is closed, so lists read later are still filtered by
// it; only an open page edits its loaded lists, paging and counts. A blank or whitespace-only id
// does nothing.
void LiveOrdersState::applyOptimisticOrderTransition(
    const QString& action, const QString& status, const QString& orderId, const Json& source, const Json* response)
{
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return;
    const QString current = order_record::normalizeStatus(status);
    const QString target = order_record::resolvedStatusAfterAction(action, current, response);
    const AdminOrderBucket from = order_record::bucketFromStatus(current, m_selectedBucket);
    const AdminOrderBucket to = order_record::bucketFromStatus(target, m_selectedBucket);
    // The move holds until now plus optimisticTransitionMs: with a window of 5000 ms recorded at
    // time T, filtering uses it until T + 5000.
    m_moves.insert(id, {target, to, Clock::current().nowMsSinceEpoch() + Timings::current().optimisticTransitionMs});
    if (!m_open)
        return;

    // The order leaves every loaded stage list and the paging, so it never shows in its old stage
    // and its new one at once.
    auto withoutOrder = [&id](QList<Json>& rows) {
        rows.removeIf([&id](const Json& row) { return movesRowId(row) == id; });
    };
    for (auto it = m_rowsByStreamKey.begin(); it != m_rowsByStreamKey.end(); ++it)
        withoutOrder(*it);
    m_paging.remove(id);

    // When a seed row can be built, it goes to the front of the target stage's list, and that
    // stage counts as loaded; a paged closed stage also gets it at the top of its pages.
    if (const auto seed = buildOptimisticSeedRow(id, response, source, target)) {
        const QString key = streamKeyForBucket(to);
        m_rowsByStreamKey[key] = mergeRowsById(QList<Json>{*seed}, m_rowsByStreamKey.value(key));
        m_loadedStreamKeys.insert(key);
        m_hasLoadedOrders = true;
        if (m_paging.pages(key) && live_orders::isClosedStage(to))
            m_paging.prepend(*seed);
    }
    // The old stage's count and total only drop while above zero, so they never go negative; the
    // new stage's total only rises when it already has one. For example, counts of from 3 and to 0
    // become 2 and 1.
    if (from != to) {
        if (m_bucketCounts.value(from, 0) > 0)
            m_bucketCounts[from] -= 1;
        m_bucketCounts[to] = m_bucketCounts.value(to, 0) + 1;
        if (m_bucketTotals.value(from, 0) > 0)
            m_bucketTotals[from] -= 1;
        if (m_bucketTotals.contains(to))
            m_bucketTotals[to] += 1;
        emit countsChanged();
    }
    rebuildContent();
}

// ---- card details ------------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> LiveOrdersState::fetchAndCacheOrderDetails(QString orderId)
{
    // The details go back to the caller even when the page was destroyed during the read; they are
    // cached and shown only while the page still exists.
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

void LiveOrdersState::keepOrderDetails(const QString& id, const Json& details, bool show)
{
    m_orderCardDetails.insert(id, details);
    if (show)
        rebuildContent();
}

void LiveOrdersState::trimOrderCardDetails()
{
    // At or under maxOrderCardDetails nothing is removed; rows of terminalExtraRows count as shown
    // too.
    if (m_orderCardDetails.size() <= maxOrderCardDetails)
        return;
    // Over the bound: only the details of orders some list still shows stay.
    QSet<QString> shown;
    for (const QList<Json>& rows : std::as_const(m_rowsByStreamKey)) {
        for (const Json& row : rows)
            shown.insert(order_record::orderId(row));
    }
    for (const Json& row : terminalExtraRows())
        shown.insert(order_record::orderId(row));
    m_orderCardDetails.removeIf([&shown](const auto& entry) { return !shown.contains(entry.key()); });
}

// ---- card details in the background ----------------------------------------------------------

void LiveOrdersState::scheduleOrderCardDetailsPrefetch(const QList<Json>& rows)
{
    // A row is skipped when it already has detailed items, has no id, or its id is cached, loading
    // or already queued. Of 30 rows, only the first 24 are checked, and the scan stops at 8 ids.
    if (!m_open)
        return;
    QStringList ids;
    const qsizetype limit = qMin<qsizetype>(rows.size(), movesPrefetchRowLimit);
    for (qsizetype i = 0; i < limit && ids.size() < movesPrefetchBatch; ++i) {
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
    // Ids are marked loading now, before the deferred frame, so a second call in the same frame
    // does not queue them again.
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
    // Loading ends for the id even on a failed read or a closed page, so a later prefetch may
    // queue it again.
    orderCardDetailsLoading.remove(orderId);
    // A failed read changes nothing on screen: no rebuild, so the order is
    // queued again by the next rebuild (the next poll), not at once.
    if (details && m_open) {
        m_orderCardDetails.insert(orderId, *details);
        rebuildContent();
    }
}

// ---- the printable order -------------------------------------------------------------------

QCoro::Task<Json> LiveOrdersState::printableOrderSource(
    QPointer<LiveOrdersState> page, QString orderId, Json row, std::optional<Json> response)
{
    // Preference order: the action's response, then the page's card source for the row, then the
    // row itself. A non-object becomes an empty object, and a missing id is filled from orderId.
    // An order that already has detailed items is returned without any read.
    Json copy = response ? *response : (page ? page->orderCardSource(row) : row);
    if (!copy.is_object())
        copy = Json::object();
    if (!json::present(copy, "id"))
        copy["id"] = orderId.toStdString();
    if (OrderReceiptService::hasDetailedItems(copy))
        co_return copy;

    std::optional<Json> details;
    // With the page alive, the read goes through it, so the details are cached too. Without it, a
    // direct read runs for a non-blank id, and a blank id reads nothing.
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
    // Readable details replace the order at hand entirely rather than merging into it.
    Json out = *details;
    if (!json::present(out, "id"))
        out["id"] = orderId.toStdString();
    co_return out;
}

// ---- receipts after an acceptance ------------------------------------------------------------

accepted_order_receipts::AcceptedOrder LiveOrdersState::acceptedOrder(
    QPointer<LiveOrdersState> page, const QString& orderId, const std::optional<Json>& response, const Json& source)
{
    // The lambda captures by value, so the printable order is built only when the receipt asks for
    // it, and the page pointer lets that work after the page is gone.
    return {orderId,
        [page, orderId, response, source] { return printableOrderSource(page, orderId, source, response); },
        QPointer<ScreenState>(page.data())};
}

#pragma once

// The optimistic moves of a list of orders: an order an action was taken on
// shows at once in the stage its new status belongs to, with that status,
// until a list tells the new status itself or the move expires.

#include "models/order_record.h"
#include "helpers/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A pending status change of one order, shown until its list shows it.
struct OptimisticOrderTransition {
    QString status;
    AdminOrderBucket bucket;
    qint64 expiresAtMs; // Clock::current().nowMsSinceEpoch() scale
};

class OptimisticOrderMoves {
public:
    const QHash<QString, OptimisticOrderTransition>& transitions() const { return m_transitions; }
    // Starts (or replaces) the move of order `id`.
    void insert(const QString& id, const OptimisticOrderTransition& transition) { m_transitions.insert(id, transition); }
    // Ends the moves that expired before `nowMs`.
    void pruneExpired(qint64 nowMs);

    // The rows of a list of `stage` as they are to be shown: an order moving
    // elsewhere is left out, one moving here shows its new status; `rows`
    // itself (shared, not copied) when none of them moves. A move ends once
    // the list tells its status.
    QList<Json> filter(const QList<Json>& rows, std::optional<AdminOrderBucket> stage);

    // The row an order shows in its new stage before any list has it: the
    // source row with the answer's number, total, address and item names.
    static std::optional<Json> seedRow(
        const QString& orderId, const Json* response, const Json& source, const QString& status);

private:
    QHash<QString, OptimisticOrderTransition> m_transitions;
};

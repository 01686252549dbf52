/*
 * Keeps pending status changes of orders, keyed by order id, and applies them to incoming lists.
 * filter leaves out or restyles the rows of moved orders and ends a move once the list itself
 * shows its status. pruneExpired ends moves whose deadline has passed. seedRow builds the row an
 * order shows in its new stage from its old row and the action's answer. Time for a missing
 * createdAt comes from Clock.
 */
#include "services/optimistic_order_moves.h"

#include "helpers/clock.h"

#include <QDateTime>

#include <algorithm>

namespace {

QString movesRowId(const Json& row)
{
    return order_record::orderId(row);
}

} // namespace

void OptimisticOrderMoves::pruneExpired(qint64 nowMs)
{
    for (auto it = m_transitions.begin(); it != m_transitions.end();) {
        // Only deadlines strictly before nowMs expire, so a move expiring exactly at nowMs
        // survives until the next call.
        if (it->expiresAtMs < nowMs)
            it = m_transitions.erase(it);
        else
            ++it;
    }
}

QList<Json> OptimisticOrderMoves::filter(const QList<Json>& rows, std::optional<AdminOrderBucket> stage)
{
    // With no rows or no moves, the input list is handed back as it is.
    if (rows.isEmpty() || m_transitions.isEmpty())
        return rows;
    // A move usually concerns an order of another list: this one is shown as it is.
    const bool touched = std::any_of(rows.cbegin(), rows.cend(), [this](const Json& row) {
        const QString id = movesRowId(row);
        return !id.isEmpty() && m_transitions.contains(id);
    });
    if (!touched)
        return rows;
    QList<Json> out;
    out.reserve(rows.size());
    for (const Json& row : rows) {
        const QString id = movesRowId(row);
        // A row without an id never matches a move, even one stored under an empty id.
        const auto it = id.isEmpty() ? m_transitions.end() : m_transitions.find(id);
        if (it == m_transitions.end()) {
            out.append(row);
            continue;
        }
        // An order moving to another stage is left out of this list. With no stage given, every
        // moved row is left out, since nullopt equals no bucket.
        if (stage != it->bucket)
            continue;
        const std::string status = it->status.toStdString();
        const Json* current = json::find(row, "status");
        // The raw status string is compared here, while the end test below normalizes it. A row
        // whose status differs only in form is therefore copied with the move's status.
        if (current && current->is_string() && current->get<std::string>() == status) {
            out.append(row);
        } else {
            Json copy = row;
            copy["status"] = status;
            out.append(std::move(copy));
        }
        // The move ends once the list itself tells the new status. A list
        // taken before the backend answered still holds the old one (an
        // order accepted stays among the new orders), and every rebuild from
        // it must go on showing the new status until a fresher list comes.
        if (order_record::normalizeStatus(order_record::statusOf(row)) == it->status)
            m_transitions.erase(it);
    }
    return out;
}

std::optional<Json> OptimisticOrderMoves::seedRow(
    const QString& orderId, const Json* response, const Json& source, const QString& status)
{
    // A blank or whitespace-only id yields no row.
    const QString id = orderId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    Json seed = source.is_object() ? source : Json::object();
    if (response && response->is_object()) {
        const Json& r = *response;
        // Number and creation time are copied only when the answer has them non-blank, so a blank
        // answer value never hides the source's.
        for (const char* key : {"orderNumber", "createdAt"}) {
            const QString text = json::textOf(json::find(r, key)).trimmed();
            if (json::present(r, key) && !text.isEmpty())
                seed[key] = text.toStdString();
        }
        // The top-level total wins over bill.total. Either one is copied as it is, whatever its
        // JSON type.
        if (const Json* total = json::present(r, "total"))
            seed["total"] = *total;
        else if (const Json* bill = json::find(r, "bill"); bill && bill->is_object() && json::present(*bill, "total"))
            seed["total"] = (*bill)["total"];
        if (const Json* address = json::find(r, "deliveryAddress"); address && address->is_object()) {
            const QString text = json::textAt(*address, {"formattedAddress", "line1"}).trimmed();
            if (!text.isEmpty())
                seed["customerAddressLine"] = text.toStdString();
        }
        const Json* names = json::find(r, "itemNames");
        // An itemNames array replaces the source's names even when every entry is blank. Titles
        // from items are used only when at least one is found.
        if (names && names->is_array()) {
            Json list = Json::array();
            for (const Json& n : *names) {
                const QString text = json::textOf(n).trimmed();
                if (!text.isEmpty())
                    list.push_back(text.toStdString());
            }
            seed["itemNames"] = list;
        } else if (const Json* items = json::find(r, "items"); items && items->is_array()) {
            Json list = Json::array();
            for (const Json& item : *items) {
                if (!item.is_object())
                    continue;
                const QString text = json::textAt(item, {"title", "name"}).trimmed();
                if (!text.isEmpty())
                    list.push_back(text.toStdString());
            }
            if (!list.empty())
                seed["itemNames"] = list;
        }
    }
    // id and status are written after the answer's fields, so nothing from the answer overrides
    // them.
    seed["id"] = id.toStdString();
    seed["status"] = status.toStdString();
    if (json::textOf(json::find(seed, "createdAt")).trimmed().isEmpty()) {
        seed["createdAt"] = QDateTime::fromMSecsSinceEpoch(Clock::current().nowMsSinceEpoch(), Qt::UTC)
                                .toString(Qt::ISODateWithMs)
                                .toStdString();
    }
    return seed;
}


/*
 * Builds what the incoming-order dialog shows from two JSON records: `source`, the full order, and
 * `candidate`, the waiting row with the check's keys. Most text fields are read trimmed from
 * `source` and fall back to `candidate` when blank. The branch name comes only from `candidate`.
 * The creation time, total and payment proof come only from `source`. Item lines come from
 * `source`'s item objects, else from `candidate`'s item names, else from one placeholder line, so
 * the list is never empty.
 */
#include "screens/orders/incoming_order_content.h"

#include "models/order_record.h"
#include "helpers/local_time.h"

#include <algorithm>

namespace incoming_order {

namespace {

// The trimmed text of `key`; "" when missing.
QString incomingText(const Json& order, const char* key)
{
    return json::textOf(json::present(order, key)).trimmed();
}

// The trimmed text of `key` in `first`, else in `second`.
QString incomingTextEither(const Json& first, const Json& second, const char* key)
{
    const QString text = incomingText(first, key);
    // A blank value counts as missing: an id of "  " in `first` gives way to `second`'s id.
    return text.isEmpty() ? incomingText(second, key) : text;
}

QString incomingAddress(const Json& source, const Json& candidate)
{
    // The full record's deliveryAddress object wins when it yields non-blank text; otherwise the
    // row's customerAddressLine, cleaned by order_record::cleanAddress, is used.
    if (const Json* address = json::find(source, "deliveryAddress"); address && address->is_object()) {
        const QString text = json::textOf(json::firstPresent(*address, {"formattedAddress", "line1", "label"})).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return order_record::cleanAddress(incomingText(candidate, "customerAddressLine"));
}

} // namespace

QList<IncomingOrderItemSummary> itemLines(const Json& source, const Json& candidate)
{
    QList<IncomingOrderItemSummary> lines;
    const Json* items = json::find(source, "items");
    if (items && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object())
                continue;
            const Json* nameValue = json::firstPresent(item, {"title", "name"});
            // An item with neither key is shown as "Item". An item whose name is present but blank
            // is skipped.
            const QString name = nameValue ? json::textOf(*nameValue).trimmed() : QStringLiteral("Item");
            if (name.isEmpty())
                continue;
            // A missing quantity reads as 1, and the clamp turns 0 or a negative count into 1 and
            // caps it at 9999.
            const qint64 quantity
                = std::clamp<qint64>(order_record::readNumber(json::firstPresent(item, {"quantity", "qty"}), 1), 1, 9999);
            const qint64 unit = order_record::readNumber(json::present(item, "unitPrice"), 0);
            // This is used only when the item has no lineTotal, totalPrice or subtotal: quantity 2
            // at unitPrice 450 gives a line of 900.
            const qint64 fallbackLine = unit < 1 ? 0 : quantity * unit;
            const qint64 line = order_record::readNumber(
                json::firstPresent(item, {"lineTotal", "totalPrice", "subtotal"}), fallbackLine);
            QString detail;
            // With no unit price the detail is the line total alone, or nothing when that is below
            // 1. With a unit price it reads as "unit each • line".
            if (unit < 1)
                detail = line < 1 ? QString() : order_record::formatMoney(line);
            else
                detail = order_record::formatMoney(unit) + QStringLiteral(" each \u2022 ") + order_record::formatMoney(line);
            // The title puts the count before the name, as in "2 X Burger".
            lines.append({QStringLiteral("%1 X %2").arg(quantity).arg(name), detail,
                live_orders::incomingItemSelections(item)});
        }
    }
    if (lines.isEmpty()) {
        // These name-only lines carry no price and no selections, and at most four are taken.
        for (const QString& name : order_record::itemNamesOf(candidate).mid(0, 4))
            lines.append({name, QString(), {}});
    }
    if (lines.isEmpty())
        lines.append({unavailableItemsText, QString(), {}});
    return lines;
}

QDateTime createdAtOrNow(const Json& order, const QDateTime& now)
{
    // The `now` fallback is also converted to the display zone, so the caller gets a display-zone
    // time either way.
    return LocalTime::parse(json::present(order, "createdAt")).value_or(LocalTime::toDisplayZone(now));
}

QString dialogDateTime(const QDateTime& dateTime)
{
    const QDateTime shown = LocalTime::toDisplayZone(dateTime);
    // Two spaces separate the date from the time, and the time is upper-cased so that am/pm shows
    // as AM/PM.
    return LocalTime::format(shown, QStringLiteral("dd MMM yy")) + QStringLiteral("  ")
         + LocalTime::format(shown, QStringLiteral("h:mm a")).toUpper();
}

IncomingOrderContent readContent(const Json& source, const Json& candidate, const QDateTime& now)
{
    IncomingOrderContent c;
    c.orderId = incomingTextEither(source, candidate, "id");
    c.orderNumber = incomingTextEither(source, candidate, "orderNumber");
    if (c.orderNumber.isEmpty())
        c.orderNumber = QStringLiteral("--");
    c.branchName = incomingText(candidate, branchNameKey);
    c.createdAt = createdAtOrNow(source, now);
    c.total = order_record::incomingTotal(source);
    c.status = order_record::normalizeStatus(incomingTextEither(source, candidate, "status"));
    // The phone the order's card and receipt show, wherever the order keeps it.
    c.phone = order_record::callPhone(source);
    // The full record's phone is preferred, and the waiting row is consulted only when it gives
    // none.
    if (c.phone.isEmpty())
        c.phone = order_record::callPhone(candidate);
    const QString method = incomingTextEither(source, candidate, "paymentMethod");
    c.paymentLabel = order_record::paymentMethodLabel(method);
    // The label and the online flag both come from the same method text, so they cannot disagree
    // about which method was read.
    c.onlinePayment = order_record::isOnlinePaymentMethod(method);
    c.screenshot = order_record::paymentProofOf(source);
    c.address = incomingAddress(source, candidate);
    c.items = itemLines(source, candidate);
    return c;
}

} // namespace incoming_order

#pragma once

// Readers of the live orders screen: what an order card shows, read from the
// loosely keyed order record (alternate keys, numbers as numbers or text).
// Shared with the incoming-order dialog.

#include "models/order_record.h"
#include "helpers/json.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The period choice of the Delivered and Cancelled stages ("Today", "Week",
// "All"), mapped by position onto AdminOrderTimeFilter.
enum class DeliveredFilter { today, week, all };

AdminOrderTimeFilter timeFilterOf(DeliveredFilter filter);
QString filterLabel(DeliveredFilter filter);

// One selection line of an item ("Size: Large").
struct IncomingOrderSelection {
    QString label;
    QString value;
    bool operator==(const IncomingOrderSelection&) const = default;
};

// One item line: the title (with "3 x " when the quantity is above 1), the
// price line (possibly empty) and the selection lines.
struct IncomingOrderItemSummary {
    QString title;
    QString detail;
    QList<IncomingOrderSelection> selections;
    bool operator==(const IncomingOrderItemSummary&) const = default;
};

namespace live_orders {

// ---- stages --------------------------------------------------------------------

QString stageLabel(AdminOrderBucket bucket);
QColor stageColor(AdminOrderBucket bucket);
bool isClosedStage(AdminOrderBucket bucket);
// The stage whose value name ("newOrders", ...) is `name` (trimmed).
std::optional<AdminOrderBucket> bucketFromName(const QString& name);

// ---- readers -------------------------------------------------------------------

// The row merged over its cached details: the row's non-null values win, the
// cached `items` come back when the row holds no item objects.
Json orderCardSource(const Json& row, const QHash<QString, Json>& details);
// `items` is a list holding at least one object.
bool hasDetailedOrderItems(const Json& order);
QList<IncomingOrderItemSummary> orderCardItems(const Json& order);
QList<IncomingOrderSelection> incomingItemSelections(const Json& item);
QString selectionValue(const Json* value);
QString selectionLabel(const Json* raw, const QString& fallback);
// Lenient integer: numbers truncated toward zero, numeric text read, else `fallback`.
qint64 toInt(const Json* value, qint64 fallback = 0);
// "12s ago", "5m ago", "3h ago", "2d ago" for the age at `now`; a time ahead
// of `now` reads "0s ago".
QString timeAgo(const QDateTime& time, const QDateTime& now);
// The delivery address, cleaned; "" when there is none.
QString orderCardAddress(const Json& order);

// ---- the card as shown ---------------------------------------------------------

struct OrderCardView {
    QString id;
    QString title;        // "#" and the order number
    QString status;       // as received (trimmed) for the badge
    QString statusText;   // the badge's text ("UNKNOWN" when blank)
    AdminOrderBucket stage = AdminOrderBucket::newOrders;
    QString age;
    QString address;      // "No delivery address" when empty
    QString paymentLabel;
    bool reviewRequired = false;
    QList<IncomingOrderItemSummary> shownItems;
    int hiddenItems = 0;
    QString hiddenItemsText; // "+2 more items"
    QString totalText;
    std::optional<QString> action; // the primary button's action; none: no primary and no Cancel
    QString primaryLabel;          // "Review Payment" or the action's label
    int selectionPillLimit = 6;
};

// The card of `source` (the card source) while `shownBucket` is on screen.
OrderCardView orderCardView(const Json& source, AdminOrderBucket shownBucket, bool dense, const QDateTime& now);

} // namespace live_orders

/*
 * Turns a loosely keyed order record into what a live order card shows. orderCardSource first lays
 * a list row over its cached details. orderCardView then reads the id, number, status, age,
 * address, payment, item lines and total from that merged record, using firstOf and readInt so
 * alternate keys and numbers stored as text still read. Item lines come from orderCardItems, whose
 * selection lines are gathered by SelectionBuilder from the selections, variation keys, add-ons
 * and note of each item. The stage helpers give each AdminOrderBucket its label, tint and closed
 * state, and nothing here keeps state between calls.
 */
#include "screens/orders/live_order_card_readers.h"

#include "models/item_add_ons.h"

#include "services/order_receipt_service.h"

#include "helpers/local_time.h"
#include "helpers/number_helper.h"

#include <QSet>

#include <cmath>

// Each choice maps one to one; a value outside the three enumerators falls through the switch and
// reads as all.
AdminOrderTimeFilter timeFilterOf(DeliveredFilter filter)
{
    switch (filter) {
    case DeliveredFilter::today: return AdminOrderTimeFilter::day;
    case DeliveredFilter::week: return AdminOrderTimeFilter::week;
    case DeliveredFilter::all: return AdminOrderTimeFilter::all;
    }
    return AdminOrderTimeFilter::all;
}

// A value outside the enumerators gets an empty label.
QString filterLabel(DeliveredFilter filter)
{
    switch (filter) {
    case DeliveredFilter::today: return QStringLiteral("Today");
    case DeliveredFilter::week: return QStringLiteral("Week");
    case DeliveredFilter::all: return QStringLiteral("All");
    }
    return {};
}

namespace live_orders {

// A bucket outside the enumerators gets an empty label.
QString stageLabel(AdminOrderBucket bucket)
{
    switch (bucket) {
    case AdminOrderBucket::newOrders: return QStringLiteral("New Orders");
    case AdminOrderBucket::preparing: return QStringLiteral("Preparing");
    case AdminOrderBucket::ready: return QStringLiteral("Ready");
    case AdminOrderBucket::dispatched: return QStringLiteral("Dispatched");
    case AdminOrderBucket::delivered: return QStringLiteral("Delivered");
    case AdminOrderBucket::cancelled: return QStringLiteral("Cancelled");
    }
    return {};
}

// One fixed RGB tint per stage; a value outside the enumerators yields a default-constructed,
// invalid QColor.
QColor stageColor(AdminOrderBucket bucket)
{
    switch (bucket) {
    case AdminOrderBucket::newOrders: return QColor(0xF6, 0xD6, 0x4A);
    case AdminOrderBucket::preparing: return QColor(0xF5, 0x9E, 0x0B);
    case AdminOrderBucket::ready: return QColor(0x16, 0xA3, 0x4A);
    case AdminOrderBucket::dispatched: return QColor(0xFF, 0x57, 0x22);
    case AdminOrderBucket::delivered: return QColor(0x4B, 0x55, 0x63);
    case AdminOrderBucket::cancelled: return QColor(0xDC, 0x26, 0x26);
    }
    return {};
}

// Closed stages take no further action: orderCardView gives their cards no primary action, and an
// optimistic move into one also lands on a loaded paged list.
bool isClosedStage(AdminOrderBucket bucket)
{
    return bucket == AdminOrderBucket::delivered || bucket == AdminOrderBucket::cancelled;
}

// Compares the trimmed input with order_record::name of each bucket in allBuckets order; the first
// exact, case-sensitive match wins, and no match gives none.
std::optional<AdminOrderBucket> bucketFromName(const QString& name)
{
    const QString wanted = name.trimmed();
    for (AdminOrderBucket b : order_record::allBuckets()) {
        if (order_record::name(b) == wanted)
            return b;
    }
    return std::nullopt;
}

namespace {

// Any JSON may be passed; a non-object has no keys, so callers need no type check of their own
// before reading alternate keys in the listed order.
const Json* firstOf(const Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        return nullptr;
    return json::firstPresent(object, keys);
}

// A number read leniently; none when the value is missing or unreadable.
std::optional<qint64> readInt(const Json* value)
{
    // A missing pointer and a JSON null both count as no value, so toInt returns its fallback for
    // either.
    if (!value || value->is_null())
        return std::nullopt;
    // toTruncatedInt hands back its fallback on an unreadable value, so passing the smallest
    // qint64 tells a failed read apart; a stored value equal to that minimum also reads as none.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 v = NumberHelper::toTruncatedInt(*value, sentinel);
    if (v == sentinel)
        return std::nullopt;
    return v;
}

} // namespace

// Example: a quantity key absent, null or holding non-numeric text gives toInt(value, 1) == 1.
qint64 toInt(const Json* value, qint64 fallback)
{
    return readInt(value).value_or(fallback);
}

// Returns the row untouched when it has no cached details under its id or is not an object.
// Otherwise it starts from the cached object (or an empty object when the cache holds something
// else) and copies every non-null row value over it, so the row wins but its nulls never erase
// cached values. Example: row {id:"7", status:"ready", items:["Burger"]} over cached
// {items:[{title:"Burger", quantity:2}]} gives status ready with the cached item objects.
Json orderCardSource(const Json& row, const QHash<QString, Json>& details)
{
    const QString id = json::textOf(json::find(row, "id"));
    const auto it = details.constFind(id);
    if (it == details.constEnd() || !row.is_object())
        return row;
    Json source = it->is_object() ? *it : Json::object();
    for (auto entry = row.begin(); entry != row.end(); ++entry) {
        if (!entry.value().is_null())
            source[entry.key()] = entry.value();
    }
    // The copy above may have put the row's less detailed items over the cached ones; the cached
    // list comes back only when it is the one holding item objects.
    if (!hasDetailedOrderItems(row) && hasDetailedOrderItems(*it))
        source["items"] = (*it)["items"];
    return source;
}

bool hasDetailedOrderItems(const Json& order)
{
    return OrderReceiptService::hasDetailedItems(order);
}

QString selectionValue(const Json* value)
{
    return item_add_ons::valueText(value);
}

namespace {

// Trims, falls back when blank, turns underscores and hyphens into spaces, drops empty words and
// upper-cases only each word's first letter. Example: "spice_level" gives "Spice Level",
// "extra-CHEESE" gives "Extra CHEESE", and "" with fallback "Note" gives "Note".
QString labelFromText(QString text, const QString& fallback)
{
    text = text.trimmed();
    if (text.isEmpty())
        text = fallback;
    text.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words;
    for (const QString& part : text.split(QLatin1Char(' '))) {
        if (part.trimmed().isEmpty())
            continue;
        words << part.left(1).toUpper() + part.mid(1);
    }
    return words.join(QLatin1Char(' '));
}

// Collects an item's selection lines in the order they are added, skipping blank labels or values
// and repeats.
class SelectionBuilder {
public:
    QList<IncomingOrderSelection> lines;

    void add(const QString& rawLabel, const Json* value, const QString& fallback = QStringLiteral("Selection"))
    {
        addText(labelFromText(rawLabel, fallback), selectionValue(value));
    }
    void addText(const QString& label, const QString& value)
    {
        if (label.isEmpty() || value.isEmpty())
            return;
        // The key is lower-cased, so "Size: Large" and "size: large" count once, while two
        // different values under one label both stay.
        const QString key = label.toLower() + QLatin1Char(':') + value.toLower();
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        lines.append({label, value});
    }

    // Arrays are walked recursively; any other non-object value is ignored. Example:
    // {groupTitle:"size", optionName:"Large"} adds "Size: Large". An object whose option text is
    // blank or equal to its label adds nothing.
    void addVariation(const Json* value)
    {
        if (!value || !(value->is_array() || value->is_object()))
            return;
        if (value->is_array()) {
            for (const Json& entry : *value)
                addVariation(&entry);
            return;
        }
        const QString label = selectionLabel(firstOf(*value, {"groupTitle", "selectionTitle", "title"}),
            QStringLiteral("Variation"));
        const QString text = selectionValue(firstOf(*value, {"optionName", "selectedOptionName", "variationName",
            "selectedVariationName", "selectedOption", "value", "name"}));
        if (!text.isEmpty() && text != label)
            addText(labelFromText(label, QStringLiteral("Variation")), text);
    }

    // One line per add-on group from item_add_ons::read, its options joined by ", "; a blank group
    // title reads "Add-ons".
    void addAddOns(const Json& item)
    {
        for (const item_add_ons::Group& group : item_add_ons::read(item))
            addText(group.title.trimmed().isEmpty() ? QStringLiteral("Add-ons") : labelFromText(group.title, QStringLiteral("Add-ons")),
                group.options.join(QStringLiteral(", ")));
    }

private:
    // Lower-cased "label:value" keys already added, for the duplicate check in addText.
    QSet<QString> m_seen;
};

} // namespace

QString selectionLabel(const Json* raw, const QString& fallback)
{
    return labelFromText(raw ? json::textOf(*raw) : QString(), fallback);
}

// Line order: the keys of the item's selections object, then the four variation keys in the order
// listed, then add-ons, then the note last; a non-object item has no lines.
QList<IncomingOrderSelection> incomingItemSelections(const Json& item)
{
    SelectionBuilder b;
    if (!item.is_object())
        return {};
    if (const Json* selections = json::present(item, "selections"); selections && selections->is_object()) {
        for (auto it = selections->begin(); it != selections->end(); ++it)
            b.add(json::toQString(it.key()), &it.value());
    }
    for (const char* key : {"variation", "variations", "variationGroups", "selectedVariations"})
        b.addVariation(json::present(item, key));
    b.addAddOns(item);
    b.add(QStringLiteral("Note"), json::present(item, "note"), QStringLiteral("Note"));
    return b.lines;
}

QList<IncomingOrderItemSummary> orderCardItems(const Json& order)
{
    QList<IncomingOrderItemSummary> out;
    const Json* items = json::find(order, "items");
    if (items && items->is_array()) {
        for (const Json& item : *items) {
            if (!item.is_object())
                continue;
            const Json* nameValue = firstOf(item, {"title", "name", "itemName", "menuItemName", "productName"});
            const QString name = nameValue ? json::textOf(*nameValue).trimmed() : QStringLiteral("Item");
            if (name.isEmpty())
                continue;
            // Quantity defaults to 1 and is clamped to 1..9999, so 0 or a negative quantity reads
            // as 1.
            const qint64 qty = std::clamp<qint64>(toInt(firstOf(item, {"quantity", "qty"}), 1), 1, 9999);
            const qint64 unit = toInt(json::present(item, "unitPrice"), 0);
            const std::optional<qint64> lineRead = readInt(firstOf(item, {"lineTotal", "totalPrice", "subtotal", "total"}));
            // An explicit line total wins even when it is 0; then the detail below stays empty
            // whatever the unit price.
            const qint64 line = lineRead ? *lineRead : (unit >= 1 ? qty * unit : 0);
            QString detail;
            if (unit >= 1 && line >= 1)
                detail = order_record::formatMoney(unit) + QStringLiteral(" each \u2022 ") + order_record::formatMoney(line);
            else if (line >= 1)
                detail = order_record::formatMoney(line);
            const QString title = qty > 1 ? QStringLiteral("%1 x %2").arg(qty).arg(name) : name;
            out.append({title, detail, incomingItemSelections(item)});
        }
    }
    // When no item object gave a line, the plain item names are used, with no price line or
    // selections.
    if (out.isEmpty()) {
        for (const QString& name : order_record::itemNamesOf(order))
            out.append({name, QString(), {}});
    }
    return out;
}

// Whole seconds truncate toward zero. Example: 3599 s gives "59m ago", 3600 s gives "1h ago", 47 h
// gives "1d ago" and 86400 s reaches 24 h, which gives "1d ago".
QString timeAgo(const QDateTime& time, const QDateTime& now)
{
    // A creation time ahead of this machine's clock (the backend's clock runs
    // a little ahead) is an order placed just now, never a negative age.
    const qint64 seconds = qMax<qint64>(0, (now.toMSecsSinceEpoch() - time.toMSecsSinceEpoch()) / 1000);
    if (seconds < 60)
        return QStringLiteral("%1s ago").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours >= 24)
        return QStringLiteral("%1d ago").arg(hours / 24);
    return QStringLiteral("%1h ago").arg(hours);
}

// Uses the first non-blank of the deliveryAddress object's listed keys; when that yields nothing
// it falls back to customerAddressLine, and returns "" when neither is present.
QString orderCardAddress(const Json& order)
{
    if (const Json* address = json::find(order, "deliveryAddress"); address && address->is_object()) {
        const Json* value = firstOf(*address, {"formattedAddress", "line1", "addressLine", "address", "label"});
        const QString text = value ? json::textOf(*value).trimmed() : QString();
        if (!text.isEmpty())
            return order_record::cleanAddress(text);
    }
    const Json* line = json::present(order, "customerAddressLine");
    return line ? order_record::cleanAddress(json::textOf(*line)) : QString();
}

OrderCardView orderCardView(const Json& source, AdminOrderBucket shownBucket, bool dense, const QDateTime& now)
{
    OrderCardView v;
    v.id = json::textOf(json::present(source, "id"));
    const Json* number = json::present(source, "orderNumber");
    // With no order number the title is just "#".
    v.title = QStringLiteral("#") + (number ? json::textOf(*number).trimmed() : QString());
    v.status = json::textOf(json::present(source, "status")).trimmed();
    v.statusText = order_record::statusLabel(v.status);
    v.stage = order_record::bucketFromStatus(v.status, shownBucket);
    const auto created = LocalTime::parse(json::present(source, "createdAt"));
    // A missing or unparsable createdAt uses now itself, so the card reads "0s ago".
    v.age = timeAgo(created.value_or(now), now);
    v.address = orderCardAddress(source);
    if (v.address.isEmpty())
        v.address = QStringLiteral("No delivery address");
    const QString method = json::textOf(json::present(source, "paymentMethod")).trimmed();
    v.paymentLabel = order_record::paymentMethodLabel(method);
    const auto next = order_record::nextActionForStatus(v.status);
    // Payment review is needed only for an online payment whose next step is acceptance; the
    // primary label below then reads "Review Payment".
    v.reviewRequired = order_record::isOnlinePaymentMethod(method) && next == order_record::action::accept;
    const QList<IncomingOrderItemSummary> items = orderCardItems(source);
    // Dense cards list 2 items, others 3. Example: 5 items on a regular card show 3 with "+2 more
    // items"; 3 items on a dense card show 2 with "+1 more item"; with nothing hidden the text
    // stays empty.
    const int shown = dense ? 2 : 3;
    v.shownItems = items.mid(0, shown);
    v.hiddenItems = int(items.size() - v.shownItems.size());
    if (v.hiddenItems > 0)
        v.hiddenItemsText = QStringLiteral("+%1 more item%2").arg(v.hiddenItems).arg(v.hiddenItems == 1 ? "" : "s");
    v.totalText = order_record::formatMoney(order_record::cardTotal(source));
    // On a Delivered or Cancelled screen the action stays none even when the status has a next
    // step.
    if (!isClosedStage(shownBucket) && next)
        v.action = *next;
    // The label is chosen even when action is none; a status with no action label reads "Update".
    v.primaryLabel = v.reviewRequired ? QStringLiteral("Review Payment")
                                      : order_record::actionLabelForStatus(v.status).value_or(QStringLiteral("Update"));
    v.selectionPillLimit = dense ? 4 : 6;
    return v;
}

} // namespace live_orders

/*
 * Turns the backend's loose order map into one normalised order and reads it back for the details
 * page and its receipt. normalizeOrderData copies the order and rewrites its date, branch, bill,
 * address and items, sending each item through normalizeItem, which gathers the item's choices
 * into one object through SelectionBuilder. The readers further down (itemValues, detailsValues,
 * selectionDetails, formatSelections) look only at the fixed keys that normalisation writes, so
 * they expect its output and not the raw map. Payment labels and the discount arithmetic are plain
 * functions over the same values.
 */
#include "models/order_details.h"

#include "models/item_add_ons.h"
#include "models/order_record.h"

#include "helpers/local_time.h"
#include "helpers/number_helper.h"

#include <algorithm>

namespace order_details {

namespace {

// Uses json::find, so a member that exists but is null, a list or a scalar gives nullptr just as a
// missing one does.
const Json* objectMember(const Json& object, const char* key)
{
    const Json* v = json::find(object, key);
    return v && v->is_object() ? v : nullptr;
}

// The trim runs after textAt has picked its key, so surrounding spaces do not change which key is
// used.
QString trimmedTextAt(const Json& object, std::initializer_list<const char*> keys)
{
    return json::textAt(object, keys).trimmed();
}

// Builds the std::string key that Json's operator[] takes when writing members.
std::string key(const char* k)
{
    return std::string(k);
}

// Collects one label-to-value object. put overwrites an existing label, while addSelection keeps
// whichever value was written first. extractOrderItemSelections calls put only for the
// "selections" map, which it reads before any other source, so variations, add-ons and the note
// can never replace a label from that map.
class SelectionBuilder {
public:
    Json out = Json::object();

    void put(const QString& label, const QString& value)
    {
        // A blank label or blank value adds nothing.
        if (label.isEmpty() || value.isEmpty())
            return;
        // Two raw keys that format to the same label, such as "spice_level" and "spice-level",
        // leave only the one written last.
        out[json::toStd(label)] = json::toStd(value);
    }

    void addSelection(const QString& label, const QString& valueText)
    {
        const QString l = formatKeyLabel(label);
        const QString v = valueText.trimmed();
        // The contains check is what makes the first source win. For example, two untitled
        // variations both become "Variation", and only the first one's option is kept.
        if (l.isEmpty() || v.isEmpty() || out.contains(json::toStd(l)))
            return;
        out[json::toStd(l)] = json::toStd(v);
    }

    // Lists are walked recursively, so nested lists of variation objects are flattened. Scalars
    // and null are ignored.
    void addVariation(const Json* value)
    {
        if (!value)
            return;
        if (value->is_array()) {
            for (const Json& e : *value)
                addVariation(&e);
            return;
        }
        if (!value->is_object())
            return;
        const QString title = trimmedTextAt(*value, {"groupTitle", "selectionTitle", "title"});
        const QString option = trimmedTextAt(*value, {"optionName", "name", "value", "selectedOption"});
        addSelection(title.isEmpty() ? QStringLiteral("Variation") : title, option);
    }

    // Every key and shape the order card reads (item_add_ons), each group on
    // its own line under its title ("Add-ons" without one).
    void addAddOns(const Json& item)
    {
        // The fallback "Add-ons" passes through formatKeyLabel and is stored as "Add Ons". A group
        // with no options joins to "" and is then skipped.
        for (const item_add_ons::Group& group : item_add_ons::read(item)) {
            const QString title = group.title.trimmed();
            addSelection(title.isEmpty() ? QStringLiteral("Add-ons") : title, group.options.join(QStringLiteral(", ")));
        }
    }
};

} // namespace

qint64 asInt(const Json* value, qint64 fallback)
{
    return NumberHelper::toInt(value, fallback);
}

// Only null and a missing member return none before any parsing. Any other value goes through its
// text form, and NumberHelper::parseDouble decides whether that text can be read.
std::optional<double> asDoubleOrNull(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    return NumberHelper::parseDouble(json::textOf(*value));
}

// Underscores and hyphens become spaces, and empty pieces are dropped, so runs of separators
// collapse. Only the first letter of each word is raised, and the rest keeps its case. Trace: "
// spice__level " becomes "spice  level", which gives the pieces "Spice" and "Level", so the result
// is "Spice Level".
QString formatKeyLabel(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList pieces;
    for (const QString& piece : t.split(QLatin1Char(' '))) {
        if (piece.trimmed().isEmpty())
            continue;
        pieces << piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(QLatin1Char(' '));
}

QString selectionValueText(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_array()) {
        QStringList parts;
        for (const Json& e : *value) {
            const QString t = json::textOf(e).trimmed();
            if (!t.isEmpty())
                parts << t;
        }
        return parts.join(QStringLiteral(", "));
    }
    return json::textOf(*value).trimmed();
}

// All four variation keys are read, not just the first present one, so an item that has both
// "variation" and "variations" adds options from both.
Json extractOrderItemSelections(const Json& item)
{
    SelectionBuilder b;
    if (const Json* selections = objectMember(item, "selections")) {
        for (const auto& [k, v] : selections->items())
            b.put(formatKeyLabel(json::toQString(k)), selectionValueText(&v));
    }
    for (const char* k : {"variation", "variations", "variationGroups", "selectedVariations"})
        b.addVariation(json::find(item, k));
    b.addAddOns(item);
    b.addSelection(QStringLiteral("Note"), selectionValueText(json::find(item, "note")));
    return b.out;
}

// The result is a copy of the item, so keys not rewritten here (such as "quantity") are kept.
// Trace: with qty 3, unitPrice 250 and no "totalPrice" or "lineTotal", totalPrice becomes 750. The
// saturating multiply stops a large quantity times price from overflowing.
Json normalizeItem(const Json& item)
{
    Json out = item;
    const qint64 qty = asInt(json::firstPresent(item, {"qty", "quantity"}), 1);
    const qint64 unitPrice = asInt(json::present(item, "unitPrice"), 0);
    const qint64 computed = NumberHelper::saturatingMul(qty, unitPrice);
    out[key("name")] = json::toStd(json::textAt(item, {"name", "title"}));
    out[key("qty")] = qty;
    out[key("unitPrice")] = unitPrice;
    out[key("totalPrice")] = asInt(json::firstPresent(item, {"totalPrice", "lineTotal"}), computed);
    out[key("basePrice")] = asInt(json::firstPresent(item, {"basePrice", "unitPrice"}), unitPrice);
    out[key("discount")] = asInt(json::firstPresent(item, {"discount", "discountPercent"}), 0);
    out[key("selections")] = extractOrderItemSelections(item);
    return out;
}

// A value that is not an object is rejected here, before any member is read.
Json normalizeOrderData(const Json& order)
{
    if (!order.is_object())
        throw OrderShapeError("The order is not an object.");
    Json out = order;

    // "placedAt" is used only when "createdAt" cannot be parsed. The value is written back with no
    // zone suffix, so createdAtOf must read it through LocalTime::parse again.
    std::optional<QDateTime> created = LocalTime::parse(json::find(order, "createdAt"));
    if (!created)
        created = LocalTime::parse(json::find(order, "placedAt"));
    if (created)
        out[key("createdAt")] = json::toStd(created->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    else
        out[key("createdAt")] = nullptr;

    // When "branchName" is present, "branch.name" is not consulted, even if that text turns out to
    // be blank.
    QString branchName;
    if (const Json* v = json::present(order, "branchName"))
        branchName = json::textOf(v);
    else if (const Json* branch = objectMember(order, "branch"))
        branchName = json::textOf(json::present(*branch, "name"));
    out[key("branchName")] = json::toStd(branchName.trimmed());

    // Other bill members survive unchanged. The four amounts are always written, and each becomes
    // 0 when it is missing or unreadable.
    const Json* billIn = objectMember(order, "bill");
    Json bill = billIn ? *billIn : Json::object();
    for (const char* k : {"subtotal", "deliveryFee", "discount", "total"})
        bill[key(k)] = asInt(json::find(bill, k), 0);
    out[key("bill")] = std::move(bill);

    const Json* addressIn = objectMember(order, "deliveryAddress");
    Json address = addressIn ? *addressIn : Json::object();
    // Read as every other screen reads it: an order may keep the phone on
    // itself, on its delivery address or on its customer.
    const QString phoneText = order_record::callPhone(order);
    // Address instructions take priority. The order's own "notes" is read only when the address
    // has none.
    const Json* notes = json::present(address, "instructions");
    if (!notes)
        notes = json::present(order, "notes");
    const QString notesText = json::textOf(notes).trimmed();
    const QString line = trimmedTextAt(address, {"formattedAddress", "line1", "addressLine", "address"});
    const std::optional<double> lat = asDoubleOrNull(json::firstPresent(address, {"lat", "latitude"}));
    const std::optional<double> lng = asDoubleOrNull(json::firstPresent(address, {"lng", "longitude"}));
    address[key("phone")] = json::toStd(phoneText);
    address[key("notes")] = json::toStd(notesText);
    address[key("addressLine")] = json::toStd(line);
    // Coordinates that cannot be read are stored as explicit nulls, so readers see lat and lng in
    // every normalised address.
    address[key("lat")] = lat ? Json(*lat) : Json(nullptr);
    address[key("lng")] = lng ? Json(*lng) : Json(nullptr);
    out[key("deliveryAddress")] = std::move(address);

    // A missing "items" gives an empty list. Entries that are not objects are silently dropped,
    // while a non-list value throws.
    Json items = Json::array();
    if (const Json* list = json::present(order, "items")) {
        if (!list->is_array())
            throw OrderShapeError("The order's items are not a list.");
        for (const Json& e : *list) {
            if (e.is_object())
                items.push_back(normalizeItem(e));
        }
    }
    out[key("items")] = std::move(items);
    return out;
}

std::optional<QDateTime> createdAtOf(const Json& normalized)
{
    return LocalTime::parse(json::find(normalized, "createdAt"));
}

// Both a missing value and an invalid date-time show "--".
QString fmtDateTime(const std::optional<QDateTime>& dateTime)
{
    if (!dateTime || !dateTime->isValid())
        return QStringLiteral("--");
    return LocalTime::format(*dateTime, QStringLiteral("dd MMM yyyy, hh:mm a"));
}

namespace {
// Matches the exact trimmed, lower-cased text. Hyphens are not converted, so "bank-transfer" does
// not count as online here.
bool isOnline(const QString& normalized)
{
    static const QStringList online = {QStringLiteral("bank"), QStringLiteral("bank_payment"),
        QStringLiteral("bank transfer"), QStringLiteral("bank_transfer"), QStringLiteral("online"),
        QStringLiteral("online_payment")};
    return online.contains(normalized);
}
} // namespace

// An unknown method is returned exactly as passed, without trimming. The comparisons use the
// trimmed, lower-cased copy.
QString paymentMethodLabel(const QString& method)
{
    const QString m = method.trimmed().toLower();
    if (m.isEmpty())
        return QStringLiteral("--");
    if (m == QLatin1String("cash"))
        return QStringLiteral("Cash");
    if (m == QLatin1String("cod"))
        return QStringLiteral("Cash on Delivery");
    if (m == QLatin1String("card"))
        return QStringLiteral("Card");
    if (isOnline(m))
        return QStringLiteral("Online Payment");
    return method;
}

bool isBankPaymentMethod(const QString& method)
{
    return isOnline(method.trimmed().toLower());
}

int discountPct(const Json& item)
{
    return int(std::clamp<qint64>(asInt(json::find(item, "discount"), 0), 0, 100));
}

// Returns the discounted unit price plus the discount amount taken off the base. Trace: base 999
// and d 10 give kept = 9*90 + 99*90/100 = 810 + 89 = 899, so the amount is 100. Because the
// remainder is dropped from kept, the discount amount rounds up.
qint64 originalUnitPrice(const Json& item, qint64 unitPrice)
{
    const qint64 base = asInt(json::find(item, "basePrice"), 0);
    const int d = discountPct(item);
    if (d < 1 || base < 1)
        return unitPrice;
    // (100 - d) * base / 100, split so that it cannot overflow.
    const qint64 kept = (base / 100) * (100 - d) + (base % 100) * (100 - d) / 100;
    return NumberHelper::saturatingAdd(base - kept, unitPrice);
}

namespace {
// The pointers refer into `selections` and stay valid only while it lives. The sort compares raw
// keys by QString code units, so upper-case keys sort before lower-case ones.
QList<std::pair<QString, const Json*>> sortedEntries(const Json& selections)
{
    QList<std::pair<QString, const Json*>> entries;
    if (!selections.is_object())
        return entries;
    for (const auto& [k, v] : selections.items())
        entries.append({json::toQString(k), &v});
    std::stable_sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}
} // namespace

QList<SelectionDetail> selectionDetails(const Json& selections)
{
    QList<SelectionDetail> details;
    // Entries are ordered by the raw key before it is formatted, so the display order follows the
    // backend keys rather than the labels shown.
    for (const auto& [label, value] : sortedEntries(selections)) {
        SelectionDetail d{formatKeyLabel(label), selectionValueText(value)};
        if (!d.label.isEmpty() && !d.value.isEmpty())
            details.append(d);
    }
    return details;
}

QString formatSelections(const Json& selections)
{
    QStringList lines;
    for (const auto& [label, value] : sortedEntries(selections)) {
        if (value->is_null())
            continue;
        const QString l = formatKeyLabel(label);
        if (l.isEmpty())
            continue;
        QString text;
        if (value->is_array()) {
            QStringList parts;
            // Unlike selectionValueText, list elements are joined untrimmed; only elements that
            // are wholly blank are dropped.
            for (const Json& e : *value) {
                const QString t = json::textOf(e);
                if (!t.trimmed().isEmpty())
                    parts << t;
            }
            text = parts.join(QStringLiteral(", "));
        } else {
            text = json::textOf(*value).trimmed();
        }
        if (!text.isEmpty())
            lines << l + QStringLiteral(": ") + text;
    }
    return lines.join(QLatin1Char('\n'));
}

// Reads the keys that normalizeItem writes. A missing "totalPrice" falls back to the saturating
// product of qty and unitPrice, and "selections" is copied only when it is an object.
ItemValues itemValues(const Json& item)
{
    ItemValues v;
    v.name = json::textOf(json::find(item, "name"));
    if (v.name.isEmpty())
        v.name = QStringLiteral("Item");
    v.qty = asInt(json::find(item, "qty"), 1);
    v.unitPrice = asInt(json::find(item, "unitPrice"), 0);
    v.lineTotal = asInt(json::find(item, "totalPrice"), NumberHelper::saturatingMul(v.qty, v.unitPrice));
    v.discount = discountPct(item);
    v.originalUnitPrice = originalUnitPrice(item, v.unitPrice);
    if (const Json* s = objectMember(item, "selections"))
        v.selections = *s;
    return v;
}

DetailsValues detailsValues(const Json& normalized, const QString& orderId)
{
    DetailsValues v;
    const Json* number = json::present(normalized, "orderNumber");
    // A present "orderNumber" wins even if its text is blank; the page's id is used only when that
    // member is absent or null.
    v.number = number ? json::textOf(number) : orderId;
    v.status = json::textOf(json::find(normalized, "status"));
    v.cancelReason = json::textOf(json::find(normalized, "cancelReason")).trimmed();
    v.paymentMethod = json::textOf(json::find(normalized, "paymentMethod"));
    v.paymentLabel = paymentMethodLabel(v.paymentMethod);
    v.onlinePayment = isBankPaymentMethod(v.paymentMethod);
    v.screenshotReference = trimmedTextAt(normalized, {"paymentScreenshotUrl", "paymentScreenshotPath"});
    v.created = createdAtOf(normalized);
    v.branch = json::textOf(json::find(normalized, "branchName")).trimmed();
    // The bill and the address are copied out, and a missing or non-object member reads as an
    // empty object, so every amount then falls back to 0.
    const Json bill = objectMember(normalized, "bill") ? normalized.at("bill") : Json::object();
    v.subtotal = asInt(json::find(bill, "subtotal"), 0);
    v.deliveryFee = asInt(json::find(bill, "deliveryFee"), 0);
    v.discount = asInt(json::find(bill, "discount"), 0);
    v.total = asInt(json::find(bill, "total"), 0);
    const Json address = objectMember(normalized, "deliveryAddress") ? normalized.at("deliveryAddress") : Json::object();
    v.phone = json::textOf(json::find(address, "phone"));
    v.notes = json::textOf(json::find(address, "notes"));
    v.address = json::textOf(json::find(address, "addressLine"));
    // The raw "address" member, kept by the copy in normalizeOrderData, is used only when
    // "addressLine" is blank.
    if (v.address.isEmpty())
        v.address = json::textOf(json::find(address, "address"));
    v.customerName = json::textOf(json::find(normalized, "customerName")).trimmed();
    v.latitude = asDoubleOrNull(json::find(address, "lat"));
    v.longitude = asDoubleOrNull(json::find(address, "lng"));
    if (const Json* items = json::find(normalized, "items"); items && items->is_array()) {
        for (const Json& e : *items) {
            if (e.is_object())
                v.items.append(e);
        }
    }
    return v;
}

} // namespace order_details

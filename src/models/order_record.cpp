/*
 * Reads raw admin order records, each with its own chain of fallback keys, and maps them to the
 * console's stages, actions, labels and amounts. Three constant tables drive the mappings: stage
 * buckets and time filters each map to an API value and a name, and the status table gives every
 * known status its bucket, its next action and the status that action leads to. Each status lookup
 * normalises through normalizeStatus and scans kStatuses, so a status missing from that table has
 * no bucket and no action. The text readers take the first present key of their chain, except
 * callPhone, which moves past a blank group.
 */
#include "models/order_record.h"

#include "helpers/money_format.h"
#include "helpers/number_helper.h"

#include <QSet>

#include <array>

namespace order_record {

namespace {

struct BucketRow {
    AdminOrderBucket bucket;
    const char* apiValue;
    const char* name;
};

// The row order here fixes the order that allBuckets returns.
constexpr std::array<BucketRow, 6> kBuckets = {{
    {AdminOrderBucket::newOrders, "NEW", "newOrders"},
    {AdminOrderBucket::preparing, "PREPARING", "preparing"},
    {AdminOrderBucket::ready, "READY", "ready"},
    {AdminOrderBucket::dispatched, "DISPATCHED", "dispatched"},
    {AdminOrderBucket::delivered, "DELIVERED", "delivered"},
    {AdminOrderBucket::cancelled, "CANCELLED", "cancelled"},
}};

struct TimeRow {
    AdminOrderTimeFilter filter;
    const char* apiValue;
    const char* name;
};

constexpr std::array<TimeRow, 3> kTimes = {{
    {AdminOrderTimeFilter::day, "DAY", "day"},
    {AdminOrderTimeFilter::week, "WEEK", "week"},
    {AdminOrderTimeFilter::all, "ALL", "all"},
}};

// One row of the status table. A closed status has no action.
struct StatusRow {
    const char* status;
    AdminOrderBucket bucket;
    const char* action;      // nullptr: none
    const char* actionLabel; // nullptr: none
    const char* after;       // nullptr: none
};

// Each open row's "after" value is the next row's status, which forms the chain PLACED, ACCEPTED,
// PREPARING, READY, DISPATCHED, DELIVERED. PLACED and ACCEPTED share the newOrders bucket, and
// REJECTED and CANCELLED share the cancelled bucket.
constexpr std::array<StatusRow, 8> kStatuses = {{
    {"PLACED", AdminOrderBucket::newOrders, "ACCEPT", "Accept", "ACCEPTED"},
    {"ACCEPTED", AdminOrderBucket::newOrders, "START_COOKING", "Start Cooking", "PREPARING"},
    {"PREPARING", AdminOrderBucket::preparing, "MARK_READY", "Mark Ready", "READY"},
    {"READY", AdminOrderBucket::ready, "DISPATCH", "Dispatch", "DISPATCHED"},
    {"DISPATCHED", AdminOrderBucket::dispatched, "MARK_DELIVERED", "Mark Delivered", "DELIVERED"},
    {"DELIVERED", AdminOrderBucket::delivered, nullptr, nullptr, nullptr},
    {"REJECTED", AdminOrderBucket::cancelled, nullptr, nullptr, nullptr},
    {"CANCELLED", AdminOrderBucket::cancelled, nullptr, nullptr, nullptr},
}};

const StatusRow* rowOf(const QString& status)
{
    // Normalising first lets " ready " match the READY row.
    const QString normalized = normalizeStatus(status);
    for (const StatusRow& row : kStatuses) {
        if (normalized == QLatin1String(row.status))
            return &row;
    }
    return nullptr;
}

QString trimmedAt(const Json& object, std::initializer_list<const char*> keys)
{
    return json::textAt(object, keys).trimmed();
}

// One step of a key chain: a member of the record, or of one of its objects.
struct KeyPath {
    const char* parent; // nullptr: the record itself
    const char* key;
};

// The trimmed text of the first present step of `chain`; "" when none is.
QString chainText(const Json& record, std::initializer_list<KeyPath> chain)
{
    for (const KeyPath& step : chain) {
        const Json* scope = &record;
        if (step.parent) {
            scope = json::present(record, step.parent);
            if (!scope || !scope->is_object())
                continue;
        }
        // A present value ends the chain even when its trimmed text is "", and the later steps are
        // not tried.
        if (const Json* value = json::present(*scope, step.key))
            return json::textOf(*value).trimmed();
    }
    return {};
}

} // namespace

// ---- stages and periods -----------------------------------------------------------

QString apiValue(AdminOrderBucket bucket)
{
    // Returns "" for a value that has no row, which can only be an enum value cast outside the six
    // listed. The other three lookups below follow the same rule.
    for (const BucketRow& row : kBuckets) {
        if (row.bucket == bucket)
            return QLatin1String(row.apiValue);
    }
    return {};
}

QString apiValue(AdminOrderTimeFilter filter)
{
    for (const TimeRow& row : kTimes) {
        if (row.filter == filter)
            return QLatin1String(row.apiValue);
    }
    return {};
}

QString name(AdminOrderBucket bucket)
{
    for (const BucketRow& row : kBuckets) {
        if (row.bucket == bucket)
            return QLatin1String(row.name);
    }
    return {};
}

QString name(AdminOrderTimeFilter filter)
{
    for (const TimeRow& row : kTimes) {
        if (row.filter == filter)
            return QLatin1String(row.name);
    }
    return {};
}

const QList<AdminOrderBucket>& allBuckets()
{
    // Built once from kBuckets on the first call. Callers share the same static list.
    static const QList<AdminOrderBucket> list = [] {
        QList<AdminOrderBucket> l;
        for (const BucketRow& row : kBuckets)
            l << row.bucket;
        return l;
    }();
    return list;
}

const QList<AdminOrderTimeFilter>& allTimeFilters()
{
    static const QList<AdminOrderTimeFilter> list
        = {AdminOrderTimeFilter::day, AdminOrderTimeFilter::week, AdminOrderTimeFilter::all};
    return list;
}

std::optional<AdminOrderBucket> bucketFromApiValue(const QString& value)
{
    // Matches the API value, not the name: " ready" gives ready, while "newOrders" upper-cases to
    // "NEWORDERS" and matches nothing.
    const QString normalized = value.trimmed().toUpper();
    for (const BucketRow& row : kBuckets) {
        if (normalized == QLatin1String(row.apiValue))
            return row.bucket;
    }
    return std::nullopt;
}

// ---- statuses and actions ---------------------------------------------------------

QString normalizeStatus(const QString& status)
{
    return status.trimmed().toUpper();
}

QString statusOf(const Json& order)
{
    return normalizeStatus(json::textAt(order, {"status"}));
}

std::optional<AdminOrderBucket> bucketForStatus(const QString& status)
{
    if (const StatusRow* row = rowOf(status))
        return row->bucket;
    return std::nullopt;
}

AdminOrderBucket bucketFromStatus(const QString& status, AdminOrderBucket shownBucket)
{
    // A status missing from the table keeps the bucket the order is shown in.
    return bucketForStatus(status).value_or(shownBucket);
}

std::optional<QString> nextActionForStatus(const QString& status)
{
    // Closed statuses and unknown ones both give no action.
    if (const StatusRow* row = rowOf(status); row && row->action)
        return QString::fromLatin1(row->action);
    return std::nullopt;
}

std::optional<QString> actionLabelForStatus(const QString& status)
{
    if (const StatusRow* row = rowOf(status); row && row->actionLabel)
        return QString::fromLatin1(row->actionLabel);
    return std::nullopt;
}

std::optional<QString> statusAfterAction(const QString& actionCode)
{
    const QString code = actionCode.trimmed().toUpper();
    // The cancel code is handled before the table, because no table row carries it as its action.
    if (code == action::cancel)
        return status::cancelled;
    for (const StatusRow& row : kStatuses) {
        if (row.action && code == QLatin1String(row.action))
            return QString::fromLatin1(row.after);
    }
    return std::nullopt;
}

// The status reported in the response wins. If there is none, the table's result is used, and
// failing that the current status. Trace: "FOO" with the current status " ready" and no response
// gives "READY", and "dispatch" with an empty response status gives "DISPATCHED".
QString resolvedStatusAfterAction(const QString& actionCode, const QString& currentStatus, const Json* response)
{
    if (response) {
        const QString reported = json::textAt(*response, {"status"}).trimmed();
        if (!reported.isEmpty())
            return reported.toUpper();
    }
    return statusAfterAction(actionCode).value_or(currentStatus.trimmed()).toUpper();
}

QString statusLabel(const QString& status)
{
    const QString trimmed = status.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("UNKNOWN");
    // A known status is returned trimmed, in the case it was given.
    if (bucketForStatus(trimmed))
        return QString(trimmed).replace(QLatin1Char('_'), QLatin1Char(' '));
    // A status the console has no name for reads as words, not as a code.
    QString words = trimmed.toLower();
    words.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    words = words.simplified();
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

bool isApprovalLikeStatus(const QString& status)
{
    return normalizeStatus(status) == status::placed;
}

// ---- keys -------------------------------------------------------------------------

QString orderId(const Json& order)
{
    return trimmedAt(order, {"id"});
}

QString alarmOrderId(const Json& order)
{
    return trimmedAt(order, {"id", "orderId", "order_id"});
}

QList<Json> uniqueById(QList<Json> rows)
{
    QSet<QString> seen;
    // Keeps the first row for each id and preserves order. Rows that are not objects, or that have
    // no id under any of the alarmOrderId keys, are always kept, even when repeated.
    rows.removeIf([&seen](const Json& row) {
        const QString id = row.is_object() ? alarmOrderId(row) : QString();
        if (id.isEmpty())
            return false;
        if (seen.contains(id))
            return true;
        seen.insert(id);
        return false;
    });
    return rows;
}

QString orderNumber(const Json& order)
{
    return trimmedAt(order, {"orderNumber"});
}

QString alarmOrderNumber(const Json& order)
{
    return trimmedAt(order, {"orderNumber", "order_number"});
}

QString createdAtText(const Json& order, bool alsoPlacedAt)
{
    return alsoPlacedAt ? trimmedAt(order, {"createdAt", "placedAt"}) : trimmedAt(order, {"createdAt"});
}

QString branchName(const Json& order)
{
    return chainText(order, {{nullptr, "branchName"}, {"branch", "name"}});
}

QString customerName(const Json& order)
{
    return chainText(order, {{nullptr, "customerName"}, {"customer", "name"}, {"customer", "fullName"},
                                {"deliveryAddress", "name"}});
}

QString addressText(const Json& order)
{
    return chainText(order, {{"deliveryAddress", "formattedAddress"}, {"deliveryAddress", "line1"},
                                {"deliveryAddress", "addressLine"}, {"deliveryAddress", "address"},
                                {"deliveryAddress", "label"}, {nullptr, "customerAddressLine"}});
}

// Trace: " a, ,b ,," becomes "a, b". Empty pieces are dropped, and each remaining piece is trimmed
// and joined with ", ".
QString cleanAddress(const QString& address)
{
    QStringList parts;
    for (const QString& part : address.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QStringLiteral(", "));
}

QString paymentMethodOf(const Json& order, bool alsoPayment)
{
    return alsoPayment ? trimmedAt(order, {"paymentMethod", "payment"}) : trimmedAt(order, {"paymentMethod"});
}

QString paymentProofOf(const Json& order, bool screenshotOnly)
{
    if (screenshotOnly)
        return trimmedAt(order, {"paymentScreenshotUrl", "paymentScreenshotPath"});
    return trimmedAt(order, {"paymentScreenshotUrl", "paymentScreenshotPath", "paymentProofUrl", "paymentProofPath"});
}

QString cancelReason(const Json& order)
{
    return trimmedAt(order, {"cancelReason"});
}

// Returns nullptr when "bill" is missing, null or not an object; the callers below then read the
// top-level amounts instead.
const Json* billOf(const Json& order)
{
    const Json* bill = json::present(order, "bill");
    return bill && bill->is_object() ? bill : nullptr;
}

QList<Json> itemsOf(const Json& order)
{
    QList<Json> items;
    const Json* list = json::present(order, "items");
    if (!list || !list->is_array())
        return items;
    for (const Json& entry : *list) {
        if (entry.is_object())
            items << entry;
    }
    return items;
}

// Accepts either a list or a single value. Blank entries are dropped, so a blank text gives an
// empty list.
QStringList itemNamesOf(const Json& order)
{
    QStringList names;
    const Json* value = json::present(order, "itemNames");
    if (!value)
        return names;
    if (value->is_array()) {
        for (const Json& entry : *value) {
            const QString text = json::textOf(entry).trimmed();
            if (!text.isEmpty())
                names << text;
        }
    } else {
        const QString text = json::textOf(*value).trimmed();
        if (!text.isEmpty())
            names << text;
    }
    return names;
}

// ---- phones -----------------------------------------------------------------------

QString callPhone(const Json& order)
{
    // Each group ends at its first present key; a blank group falls through.
    struct Group {
        const char* parent; // nullptr: the record itself
        const char* first;
        const char* second;
    };
    // Groups are tried in this order: the record itself, then deliveryAddress, then customer. The
    // parent is looked up with json::find, so a parent that is null or not an object is skipped.
    static constexpr std::array<Group, 3> groups = {{{nullptr, "customerPhone", "phone"},
        {"deliveryAddress", "phone", "customerPhone"}, {"customer", "phone", "phoneNumber"}}};
    for (const Group& group : groups) {
        const Json* scope = &order;
        if (group.parent) {
            scope = json::find(order, group.parent);
            if (!scope || !scope->is_object())
                continue;
        }
        const QString phone = json::trimmedText(json::firstPresent(*scope, {group.first, group.second}));
        if (!phone.isEmpty())
            return phone;
    }
    return {};
}

QString receiptPhone(const Json& order)
{
    // Unlike callPhone, customer comes before deliveryAddress here, and a present but blank value
    // stops the search with "".
    return chainText(order, {{nullptr, "customerPhone"}, {nullptr, "phone"}, {"customer", "phone"},
                                {"customer", "phoneNumber"}, {"deliveryAddress", "phone"},
                                {"deliveryAddress", "customerPhone"}});
}

// Only digits and '+' are kept, wherever they appear: "(01) 23-45" gives "012345".
QString dialablePhone(const QString& phone)
{
    QString out;
    for (const QChar c : phone.trimmed()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            out.append(c);
    }
    return out;
}

// ---- payment methods --------------------------------------------------------------

QString normalizePaymentMethod(const QString& method, bool hyphenAsUnderscore)
{
    QString normalized = method.trimmed().toLower();
    if (hyphenAsUnderscore)
        normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    return normalized;
}

namespace {

bool isOnlineNormalized(const QString& normalized)
{
    // "bank transfer" is listed with a space because hyphen conversion does not touch spaces.
    static const QStringList online = {QStringLiteral("online"), QStringLiteral("online_payment"),
        QStringLiteral("bank"), QStringLiteral("bank_payment"), QStringLiteral("bank_transfer"),
        QStringLiteral("bank transfer")};
    return online.contains(normalized);
}

// Distinguishes "cod" as "Cash on Delivery". An unknown method comes back trimmed, in its original
// case.
QString fullLabel(const QString& method, bool hyphenAsUnderscore)
{
    const QString normalized = normalizePaymentMethod(method, hyphenAsUnderscore);
    if (normalized.isEmpty())
        return QStringLiteral("--");
    if (normalized == QLatin1String("cash"))
        return QStringLiteral("Cash");
    if (normalized == QLatin1String("cod"))
        return QStringLiteral("Cash on Delivery");
    if (normalized == QLatin1String("card"))
        return QStringLiteral("Card");
    if (isOnlineNormalized(normalized))
        return QStringLiteral("Online Payment");
    return method.trimmed();
}

} // namespace

// Hyphens count as underscores, so "Bank-Transfer" counts as online.
bool isOnlinePaymentMethod(const QString& method)
{
    return isOnlineNormalized(normalizePaymentMethod(method, true));
}

QString paymentMethodLabel(const QString& method)
{
    // Unlike fullLabel, this label folds "cod" into "Cash".
    const QString normalized = normalizePaymentMethod(method, true);
    if (normalized.isEmpty())
        return QStringLiteral("--");
    if (normalized == QLatin1String("cash") || normalized == QLatin1String("cod"))
        return QStringLiteral("Cash");
    if (normalized == QLatin1String("card"))
        return QStringLiteral("Card");
    if (isOnlineNormalized(normalized))
        return QStringLiteral("Online Payment");
    return method.trimmed();
}

QString paymentMethodDetailsLabel(const QString& method)
{
    // Hyphens are not converted here, so "online-payment" is returned as the text itself, while
    // the receipt label below shows "Online Payment" for it.
    return fullLabel(method, false);
}

QString paymentMethodReceiptLabel(const QString& method)
{
    return fullLabel(method, true);
}

// ---- numbers and money ------------------------------------------------------------

qint64 readWholeNumber(const Json* value, qint64 fallback)
{
    return NumberHelper::toInt(value, fallback);
}

qint64 readNumber(const Json* value, qint64 fallback)
{
    return NumberHelper::toTruncatedInt(value, fallback);
}

qint64 alarmTotal(const Json& order)
{
    // The top-level "total" takes priority over the bill's total, which is the reverse of the
    // receipt and incoming readers.
    if (const Json* total = json::present(order, "total"))
        return NumberHelper::toInt(*total, 0);
    if (const Json* bill = billOf(order))
        return NumberHelper::toInt(json::present(*bill, "total"), 0);
    return 0;
}

// The bill's member is used when it is present. Otherwise the order's own member of the same name
// is read, and 0 is the last fallback.
qint64 receiptAmount(const Json& order, const char* key)
{
    const Json* value = nullptr;
    if (const Json* bill = billOf(order))
        value = json::present(*bill, key);
    if (!value && order.is_object())
        value = json::present(order, key);
    return NumberHelper::toTruncatedInt(value, 0);
}

qint64 cardTotal(const Json& order)
{
    // The card reads the total as the receipt does.
    return receiptAmount(order, "total");
}

qint64 incomingTotal(const Json& order)
{
    // When a bill object exists, its total is final, even if it is missing; the top-level "total"
    // is read only when there is no bill.
    if (const Json* bill = billOf(order))
        return NumberHelper::toTruncatedInt(json::present(*bill, "total"), 0);
    return NumberHelper::toTruncatedInt(json::present(order, "total"), 0);
}

qint64 dispatchTotal(const Json& order)
{
    // Only the top-level "total" is read; any bill is ignored.
    return NumberHelper::toInt(json::present(order, "total"), 0);
}

QString formatMoney(qint64 amount)
{
    return money::format(amount);
}

} // namespace order_record

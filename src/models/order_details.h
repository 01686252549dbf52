#pragma once

// The order of the order details page: the backend's loose order map turned
// into one normalised order with fixed keys and plain values, and the readers
// that the page and its receipt document use on it.
//
// Every reader here is a plain function over Json. "First present" means the
// first key whose value exists and is not null; an empty text counts as
// present and ends the search.

#include "helpers/json.h"
#include "helpers/number_helper.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace order_details {

// ---- value readers ----------------------------------------------------------------

// Whole-number reading (NumberHelper::toInt): the text "12.5" and null give
// `fallback`, the number 12.9 gives 12.
qint64 asInt(const Json* value, qint64 fallback = 0);
// A decimal: numbers as they are, text parsed as a decimal number; none for
// null, a missing member or anything unreadable.
std::optional<double> asDoubleOrNull(const Json* value);

// "spice_level" -> "Spice Level", "Add-ons" -> "Add Ons", "XL size" -> "XL Size".
QString formatKeyLabel(const QString& text);
// null -> ""; a list -> its elements' text forms, trimmed, blanks dropped,
// joined with ", "; anything else -> its text form, trimmed.
QString selectionValueText(const Json* value);

// The item's choices as an ordered object of formatted label -> value text:
// the "selections" map, then variations, then add-ons, then the note. A label
// written once is never replaced by a later source.
Json extractOrderItemSelections(const Json& item);

// Raised when the order cannot be normalised ("items" present but not a list).
class OrderShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The normalised order: a copy of `order` with "createdAt", "branchName",
// "bill", "deliveryAddress" and "items" rewritten. "createdAt" holds the
// local date-time as ISO text without a zone (read it with createdAtOf), or
// null. Raises OrderShapeError when "items" is present but not a list.
Json normalizeOrderData(const Json& order);
// A normalised item (see normalizeOrderData).
Json normalizeItem(const Json& item);

// ---- readers of the normalised order ----------------------------------------------

std::optional<QDateTime> createdAtOf(const Json& normalized);
// "dd MMM yyyy, hh:mm a", "--" when none.
QString fmtDateTime(const std::optional<QDateTime>& dateTime);

// "Cash", "Cash on Delivery", "Card", "Online Payment" (trimmed, any case),
// "--" when blank, else the method as received.
QString paymentMethodLabel(const QString& method);
// The six methods of "Online Payment".
bool isBankPaymentMethod(const QString& method);

// The item's "discount" clamped to 0..100.
int discountPct(const Json& item);
// The unit price before the discount: `unitPrice` unless the item has a
// discount of at least 1 and a base price of at least 1.
qint64 originalUnitPrice(const Json& item, qint64 unitPrice);

// One selection line of an item card.
struct SelectionDetail {
    QString label;
    QString value;
    bool operator==(const SelectionDetail&) const = default;
};
// Labels in plain text order, each formatted, both parts non-empty.
QList<SelectionDetail> selectionDetails(const Json& selections);
// The receipt's selection lines ("Label: value"), labels in plain text order,
// joined with line breaks; "" when there is none.
QString formatSelections(const Json& selections);

// What one item shows.
struct ItemValues {
    QString name;       // "Item" when empty
    qint64 qty = 1;
    qint64 unitPrice = 0;
    qint64 lineTotal = 0;
    int discount = 0;   // 0..100
    qint64 originalUnitPrice = 0;
    Json selections = Json::object();
    // The screen's rule: discount >= 1 and unit price < original unit price.
    bool showsDiscount() const { return discount >= 1 && unitPrice < originalUnitPrice; }
    // qty times the original unit price, held within range.
    qint64 originalLineTotal() const { return NumberHelper::saturatingMul(qty, originalUnitPrice); }
};
ItemValues itemValues(const Json& item);

// What the page and the receipt show of a normalised order.
struct DetailsValues {
    QString number;          // "orderNumber", else the page's order id
    QString status;
    QString cancelReason;
    QString paymentMethod;   // as received
    QString paymentLabel;
    bool onlinePayment = false;
    QString screenshotReference;
    std::optional<QDateTime> created;
    QString branch;
    qint64 subtotal = 0;
    qint64 deliveryFee = 0;
    qint64 discount = 0;
    qint64 total = 0;
    QString phone;
    QString notes;
    QString address;
    QString customerName;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QList<Json> items;

    bool isCancelled() const { return status.toLower() == QLatin1String("cancelled"); }
    bool hasCoordinates() const { return latitude.has_value() && longitude.has_value(); }
};
DetailsValues detailsValues(const Json& normalized, const QString& orderId);

} // namespace order_details

#pragma once

// The order record: an order as the admin orders interface returns it, kept
// as the JSON object the backend sent and read leniently through the free
// functions below (alternate keys, numbers as integers, decimals or numeric
// text, blanks as missing). Every screen and service reads orders this way.

#include "helpers/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stages of the orders list, in this order. The wire text goes out as the
// query value `bucket`.
enum class AdminOrderBucket { newOrders, preparing, ready, dispatched, delivered, cancelled };

// The periods of the orders list, in this order; the query value `time`.
enum class AdminOrderTimeFilter { day, week, all };

namespace order_record {

// ---- stages and periods -----------------------------------------------------------

// "NEW", "PREPARING", "READY", "DISPATCHED", "DELIVERED", "CANCELLED".
QString apiValue(AdminOrderBucket bucket);
// "DAY", "WEEK", "ALL".
QString apiValue(AdminOrderTimeFilter filter);
// The value's own name ("newOrders", "day"): the parts of a stream key.
QString name(AdminOrderBucket bucket);
QString name(AdminOrderTimeFilter filter);
// Every value in declaration order.
const QList<AdminOrderBucket>& allBuckets();
const QList<AdminOrderTimeFilter>& allTimeFilters();
// The stage whose wire text is `apiValue` (trimmed, any case); none otherwise.
std::optional<AdminOrderBucket> bucketFromApiValue(const QString& apiValue);

// ---- statuses and actions ---------------------------------------------------------

namespace status {
inline const QString placed = QStringLiteral("PLACED");
inline const QString accepted = QStringLiteral("ACCEPTED");
inline const QString preparing = QStringLiteral("PREPARING");
inline const QString ready = QStringLiteral("READY");
inline const QString dispatched = QStringLiteral("DISPATCHED");
inline const QString delivered = QStringLiteral("DELIVERED");
inline const QString rejected = QStringLiteral("REJECTED");
inline const QString cancelled = QStringLiteral("CANCELLED");
} // namespace status

namespace action {
inline const QString accept = QStringLiteral("ACCEPT");
inline const QString startCooking = QStringLiteral("START_COOKING");
inline const QString markReady = QStringLiteral("MARK_READY");
inline const QString dispatch = QStringLiteral("DISPATCH");
inline const QString markDelivered = QStringLiteral("MARK_DELIVERED");
inline const QString cancel = QStringLiteral("CANCEL");
// Codes used only inside the console; never sent.
inline const QString reviewPayment = QStringLiteral("REVIEW_PAYMENT");
inline const QString reject = QStringLiteral("REJECT"); // sent as CANCEL
inline const QString syncStatus = QStringLiteral("SYNC_STATUS");
} // namespace action

// Trimmed and upper-cased: the form every status comparison uses.
QString normalizeStatus(const QString& status);
// The order's `status`, normalised ("" when missing).
QString statusOf(const Json& order);

// The stage a status is shown in; none for a status outside the table (the
// caller then uses the stage it is showing).
std::optional<AdminOrderBucket> bucketForStatus(const QString& status);
AdminOrderBucket bucketFromStatus(const QString& status, AdminOrderBucket shownBucket);
// The action that moves the status on ("ACCEPT" for "PLACED"); none for the
// closed statuses and any status outside the table.
std::optional<QString> nextActionForStatus(const QString& status);
// The label of that action's button ("Accept", "Start Cooking", ...).
std::optional<QString> actionLabelForStatus(const QString& status);
// The status an action leads to ("CANCEL" -> "CANCELLED"); none for a code
// outside the six actions.
std::optional<QString> statusAfterAction(const QString& action);
// The status after an action: the response's `status` when present and not
// blank, else the status the action leads to, else `currentStatus`; upper-cased.
QString resolvedStatusAfterAction(const QString& action, const QString& currentStatus, const Json* response = nullptr);
// The status as shown: one of the statuses above with "_" written as a blank,
// any other in words ("AWAITING_PICKUP" gives "Awaiting pickup"), "UNKNOWN"
// when blank.
QString statusLabel(const QString& status);
// "PLACED" (after normalising): an order that waits for acceptance.
bool isApprovalLikeStatus(const QString& status);

// ---- keys -------------------------------------------------------------------------

// Trimmed text of `id` ("" when missing).
QString orderId(const Json& order);
// The alarm's chain: `id`, `orderId`, `order_id`.
QString alarmOrderId(const Json& order);
// The rows with each order once: a later row with the id (the alarm's chain)
// of an earlier one is dropped; rows without an id are kept.
QList<Json> uniqueById(QList<Json> rows);
// Trimmed `orderNumber`.
QString orderNumber(const Json& order);
// The alarm's chain: `orderNumber`, `order_number`.
QString alarmOrderNumber(const Json& order);
// `createdAt` (and `placedAt` when `alsoPlacedAt`), trimmed.
QString createdAtText(const Json& order, bool alsoPlacedAt = false);
// `branchName`, then `branch`.`name`.
QString branchName(const Json& order);
// `customerName`, `customer`.`name`, `customer`.`fullName`, `deliveryAddress`.`name`.
QString customerName(const Json& order);
// `deliveryAddress` (an object): `formattedAddress`, `line1`, `addressLine`,
// `address`, `label`; else `customerAddressLine`. Trimmed, not cleaned.
QString addressText(const Json& order);
// Each comma-separated part trimmed, empty parts dropped, joined with ", ".
QString cleanAddress(const QString& address);
// `paymentMethod` (and `payment` when `alsoPayment`), trimmed.
QString paymentMethodOf(const Json& order, bool alsoPayment = false);
// `paymentScreenshotUrl`, `paymentScreenshotPath`, `paymentProofUrl`,
// `paymentProofPath` (only the first two when `screenshotOnly`).
QString paymentProofOf(const Json& order, bool screenshotOnly = false);
// Trimmed `cancelReason`.
QString cancelReason(const Json& order);
// The `bill` member when it is an object; nullptr otherwise.
const Json* billOf(const Json& order);
// The objects of `items`; other entries are skipped.
QList<Json> itemsOf(const Json& order);
// `itemNames`: a list of texts (trimmed, blanks dropped) or one text.
QStringList itemNamesOf(const Json& order);

// ---- phones -----------------------------------------------------------------------

// The phone a card's Call dials, trimmed, in three groups: the first present
// of `customerPhone` and `phone`; then of `deliveryAddress`.`phone` and
// `deliveryAddress`.`customerPhone`; then of `customer`.`phone` and
// `customer`.`phoneNumber`. A group whose text is blank gives way to the next.
QString callPhone(const Json& order);
// The receipt's phone: the first present of `customerPhone`, `phone`,
// `customer`.`phone`, `customer`.`phoneNumber`, `deliveryAddress`.`phone`,
// `deliveryAddress`.`customerPhone`, trimmed ("" when that one is blank).
QString receiptPhone(const Json& order);
// The one phone cleaner: the trimmed phone with every character but the
// digits 0-9 and "+" removed (what "tel:" and the chat link get).
QString dialablePhone(const QString& phone);

// ---- payment methods --------------------------------------------------------------

// Trimmed and lower-cased; with `hyphenAsUnderscore` every "-" becomes "_".
QString normalizePaymentMethod(const QString& method, bool hyphenAsUnderscore = true);
// "online", "online_payment", "bank", "bank_payment", "bank_transfer",
// "bank transfer" (after normalising with the hyphen rule).
bool isOnlinePaymentMethod(const QString& method);
// The live orders screen and its dialogs: "Cash" for cash and cod, "Card",
// "Online Payment", "--" when blank, else the method trimmed.
QString paymentMethodLabel(const QString& method);
// The order details screen: "Cash on Delivery" for cod, no hyphen rule.
QString paymentMethodDetailsLabel(const QString& method);
// The receipts: as the details, with the hyphen rule.
QString paymentMethodReceiptLabel(const QString& method);

// ---- numbers and money ------------------------------------------------------------

// Whole-number reading (NumberHelper::toInt): "12.5" gives `fallback`.
qint64 readWholeNumber(const Json* value, qint64 fallback = 0);
// Number reading: text is read as a decimal and truncated ("12.5" gives 12);
// NaN, infinity and anything unreadable give `fallback`.
qint64 readNumber(const Json* value, qint64 fallback = 0);
// The totals, each named after where it is shown. Number reading truncates
// decimals ("12.5" gives 12); whole-number reading gives 0 for "12.5".
//
// The new-order alarm: `total`, or `bill`.`total` when `total` is missing or
// null, by whole-number reading; 0 otherwise. A present but unreadable
// `total` gives 0.
qint64 alarmTotal(const Json& order);
// The order card and the payment review: `bill`.`total` when the bill holds
// one, else `total`, by number reading; 0 when missing or unreadable.
qint64 cardTotal(const Json& order);
// The incoming-order dialog: `bill`.`total` whenever `bill` is an object (0
// when it holds none), else `total`, by number reading.
qint64 incomingTotal(const Json& order);
// The dispatch card: `total` alone, by whole-number reading.
qint64 dispatchTotal(const Json& order);
// A receipt's amount `key` ("subtotal", "deliveryFee", "discount", "total"):
// the bill's when present, else the order's own, by number reading; 0 otherwise.
qint64 receiptAmount(const Json& order, const char* key);
inline qint64 receiptTotal(const Json& order) { return receiptAmount(order, "total"); }
// The console's money format ("PKR 1,234,567"); see helpers/money_format.h.
QString formatMoney(qint64 amount);

} // namespace order_record

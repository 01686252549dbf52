#pragma once

// What the incoming-order dialog shows of one waiting order, read from the
// order's full record (when it could be read) over the row it was found in.

#include "screens/orders/live_order_card_readers.h"
#include "helpers/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The keys the incoming check adds to a copy of a waiting row.
namespace incoming_order {
inline constexpr const char* branchIdKey = "_dialogBranchId";
inline constexpr const char* branchNameKey = "_dialogBranchName";
} // namespace incoming_order

// The answer of the incoming-order dialog; none when it was closed.
enum class IncomingOrderAnswer { none, accept, reviewPayment, reject };

struct IncomingOrderContent {
    QString orderId;
    QString orderNumber;  // "--" when neither record has one
    QString branchName;   // "" when unknown
    QDateTime createdAt;  // in the display zone
    qint64 total = 0;
    QString status;       // trimmed, upper case; "" when missing
    QString phone;        // "" when the order has none
    QString paymentLabel;
    bool onlinePayment = false;
    QString screenshot;   // the payment proof reference; "" when none
    QString address;      // "" when none
    QList<IncomingOrderItemSummary> items; // never empty
};

namespace incoming_order {

inline const QString unavailableItemsText = QStringLiteral("Order items unavailable");
inline const QString hiddenPhoneText = QStringLiteral("+92*********");

// The content of the dialog: `source` is the full record (or the candidate
// when the details could not be read), `candidate` the waiting row with the
// check's keys. A time that cannot be read counts as `now`.
IncomingOrderContent readContent(const Json& source, const Json& candidate, const QDateTime& now);
// The item lines: the item objects of `source`, else the first four names of
// the candidate, else one line "Order items unavailable".
QList<IncomingOrderItemSummary> itemLines(const Json& source, const Json& candidate);
// The order's `createdAt` in the display zone; `now` when it cannot be read.
QDateTime createdAtOrNow(const Json& order, const QDateTime& now);
// "05 Mar 26  7:45 PM".
QString dialogDateTime(const QDateTime& dateTime);

} // namespace incoming_order

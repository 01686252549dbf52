/*
 * Builds receipt data for the tests. parse turns fixture text into Json and throws with that text
 * when it does not parse. item derives both line totals from quantity and unit price. shortReceipt
 * gives a one-item cash order whose subtotal of 1450 plus a fee of 150 equals its total of 1600.
 */
#pragma once

#include "services/order_receipt_service.h"
#include "helpers/json.h"

#include <QByteArray>
#include <QString>

namespace receipttest {

inline Json parse(const QByteArray& text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        throw std::runtime_error("fixture is not JSON: " + text.toStdString());
    return *parsed;
}

inline OrderReceiptItem item(const QString& name, int qty, qint64 unit, const QString& selections = {},
                             int discountPercent = 0, qint64 originalUnit = -1)
{
    OrderReceiptItem i;
    i.name = name;
    i.qty = qty;
    i.unitPrice = unit;
    i.lineTotal = qty * unit;
    // A negative originalUnit means no price before discount, so the original equals the unit:
    // item("Tea", 2, 100) gives an original line total of 200.
    i.originalUnitPrice = originalUnit < 0 ? unit : originalUnit;
    i.originalLineTotal = qty * i.originalUnitPrice;
    i.discountPercent = discountPercent;
    i.selectionsText = selections;
    return i;
}

// A plain receipt: one item, a phone, a short address.
inline OrderReceiptData shortReceipt()
{
    OrderReceiptData r;
    r.orderId = QStringLiteral("9b1c2d3e");
    r.orderNumber = QStringLiteral("1045");
    r.paymentLabel = QStringLiteral("Cash");
    r.restaurantName = QStringLiteral("Ovenlark Kitchen");
    r.customerPhone = QStringLiteral("0300 1234567");
    r.address = QStringLiteral("House 12, Street 4, F-7/2, Islamabad");
    r.items = {item(QStringLiteral("Chicken Karahi"), 1, 1450)};
    r.subtotal = 1450;
    r.deliveryFee = 150;
    r.total = 1600;
    return r;
}

} // namespace receipttest

#pragma once

// The receipt the receipt benchmarks build: a delivery order of `count` lines.
// Varied lines carry discounts, choices and a note, as a busy day's orders do;
// plain lines are all alike, for very long receipts.
#include "services/order_receipt_service.h"

inline OrderReceiptData sampleReceipt(int count, bool varied)
{
    OrderReceiptData r;
    r.orderId = QStringLiteral("6c1d2e3f");
    r.orderNumber = QStringLiteral("OV-2087");
    r.createdAt = QDateTime::currentDateTime();
    r.paymentLabel = QStringLiteral("Cash on Delivery");
    r.restaurantName = QStringLiteral("Ovenlark Kitchen");
    r.branchName = QStringLiteral("Gulberg");
    r.customerName = QStringLiteral("Ayesha Khan");
    r.customerPhone = QStringLiteral("0321 5550101");
    r.address = varied ? QStringLiteral("Flat 3B, Block C, Askari 11, Lahore, near the main gate of the park")
                       : QStringLiteral("Flat 3B, Block C, Askari 11, Lahore");
    if (varied)
        r.notes = QStringLiteral("Leave at the gate");
    for (int i = 0; i < count; ++i) {
        OrderReceiptItem item;
        item.name = QStringLiteral("Chicken Tikka Pizza Large %1").arg(i + 1);
        item.qty = varied ? 1 + i % 3 : 1;
        item.unitPrice = varied ? 850 + i : 850;
        item.lineTotal = item.qty * item.unitPrice;
        item.discountPercent = varied && i % 4 == 0 ? 20 : 0;
        item.originalUnitPrice = item.discountPercent ? 1050 + i : item.unitPrice;
        item.originalLineTotal = item.qty * item.originalUnitPrice;
        if (varied && i % 2 == 0)
            item.selectionsText = QStringLiteral("Add Ons: Coke, Fries\nSize: Large");
        r.items << item;
    }
    return r;
}

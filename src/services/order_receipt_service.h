#pragma once

#include "helpers/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// One line of a receipt. Amounts are whole currency units.
struct OrderReceiptItem {
    QString name;                 // trimmed; empty only when the order gives a blank name
    int qty = 1;                  // 1 to 9999
    qint64 unitPrice = 0;         // the price charged per unit
    qint64 lineTotal = 0;
    qint64 originalUnitPrice = 0; // per unit, before the item's percentage discount
    qint64 originalLineTotal = 0; // qty x originalUnitPrice
    int discountPercent = 0;      // 0 to 100
    QString selectionsText;       // "Label: value" lines sorted by label; empty without selections

    bool operator==(const OrderReceiptItem&) const = default;
};

// The flat receipt of one order: the one input of the receipt document, the
// WhatsApp message and the on-screen preview. Built by
// OrderReceiptService::fromOrder and passed around as a value.
struct OrderReceiptData {
    QString orderId;
    QString orderNumber;
    std::optional<QDateTime> createdAt; // local time
    QString paymentLabel;
    QString restaurantName; // never empty
    QString branchName;
    QString customerName;
    QString customerPhone;
    QString address;
    QString notes;
    qint64 subtotal = 0;
    qint64 deliveryFee = 0;
    qint64 discount = 0;
    qint64 total = 0;
    QList<OrderReceiptItem> items;

    // The trimmed order number, else the order id.
    QString displayOrderNumber() const;
};

// A receipt document ready to print: its bytes and the page they are laid out
// on. A receipt taller than a PDF page may be (pdf_layout::maxPageHeight)
// comes as slices of that page, a page each, top to bottom, that the printers
// paint one under the other on the one page (PrintJob::paintPdf).
struct ReceiptPdf {
    QByteArray bytes;
    QPageLayout pageFormat;
};

// Turns an order record, read leniently, into a receipt, and a receipt into
// its document: a one-page PDF for a 3-inch (216 pt) receipt roll whose
// length follows its content.
class OrderReceiptService {
public:
    static OrderReceiptService& instance();

    // Never fails on missing, null or mistyped values. `fallbackOrderId` is
    // the id when the order has none.
    OrderReceiptData fromOrder(const Json& order, const QString& fallbackOrderId = {}) const;

    // "Cash", "Cash on Delivery", "Card", "Online Payment", "--" for an empty
    // text, else the text itself, trimmed.
    static QString paymentMethodLabel(const QString& raw);
    // "PKR 1,234".
    static QString money(qint64 amount);
    // True when the order's "items" is a list holding at least one object (an
    // order whose items are only names lacks the details a receipt needs).
    static bool hasDetailedItems(const Json& order);
    // The print job's name: "Receipt_" + the display number + ".pdf".
    // Control characters dropped, the number cut so the name has at most 64 characters.
    static QString jobNameFor(const OrderReceiptData& receipt);
    static QString jobNameForNumber(const QString& number);

    // The page of the receipt: 216 pt wide, 10 pt margins, and a height that
    // follows the number of items, selection lines, notes, name and address
    // (560 to 2800 pt), but never shorter than the laid-out content.
    QPageLayout pageFormatForReceipt(const OrderReceiptData& receipt) const;
    // The one-page receipt document on the page of pageFormatForReceipt.
    QCoro::Task<QByteArray> buildPdf(OrderReceiptData receipt) const;
    // The document as printers get it (ReceiptPdf) and its page format, both
    // made on a pool thread (laying out a receipt of thousands of lines takes
    // a noticeable time). The same as buildPdf's within a PDF page's bounds;
    // beyond, laid out and written a slice at a time.
    QCoro::Task<ReceiptPdf> buildReceiptPdf(OrderReceiptData receipt) const;

    // The page height by item, selection, notes, name and address counts,
    // within 560 to 2800 pt, before the content is measured.
    static qreal estimatedPageHeight(const OrderReceiptData& receipt);

    static constexpr qreal pageWidth = 216;
    static constexpr qreal pageMargin = 10;
    static inline const QString datePattern = QStringLiteral("dd MMM yyyy, hh:mm a");

private:
    OrderReceiptService() = default;
};

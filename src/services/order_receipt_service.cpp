#include "services/order_receipt_service.h"

#include "models/item_add_ons.h"
#include "models/order_record.h"

#include "platform/pdf_layout.h"
#include "platform/printing.h"
#include "services/restaurant_info.h"
#include "helpers/local_time.h"
#include "helpers/money_format.h"
#include "helpers/number_helper.h"
#include "helpers/text_helper.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <limits>

namespace {

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

// A member that is an object, else an empty object.
const Json& subRecord(const Json& order, const char* key)
{
    const Json* value = json::find(order, key);
    return value && value->is_object() ? *value : emptyObject();
}

// The first present member among several records' keys, as trimmed text.
QString textFrom(std::initializer_list<std::pair<const Json*, const char*>> sources)
{
    for (const auto& [record, key] : sources) {
        if (const Json* value = json::present(*record, key))
            return json::textOf(value).trimmed();
    }
    return {};
}


qint64 clampToInt64(__int128 value)
{
    constexpr auto lo = std::numeric_limits<qint64>::min();
    constexpr auto hi = std::numeric_limits<qint64>::max();
    return qint64(std::clamp<__int128>(value, lo, hi));
}

// The value rule of a selection: null gives "", a list its non-empty trimmed
// elements joined by ", ", anything else its trimmed text.
QString selectionValueText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_array()) {
        QStringList parts;
        for (const Json& element : value) {
            const QString part = json::textOf(element).trimmed();
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral(", "));
    }
    return json::textOf(value).trimmed();
}

// "extra_cheese" -> "Extra Cheese", "Add-ons" -> "Add Ons".
QString formatKeyLabel(const QString& raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    text.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        QString word = piece.trimmed();
        if (word.isEmpty())
            continue;
        word[0] = word[0].toUpper();
        words << word;
    }
    return words.join(QLatin1Char(' '));
}

// The chosen variations, add-ons and note of one item, label -> value, the
// first writer of a label winning.
class Selections {
public:
    void add(const QString& rawLabel, const Json& value)
    {
        const QString label = formatKeyLabel(rawLabel);
        const QString text = selectionValueText(value);
        if (label.isEmpty() || text.isEmpty())
            return;
        for (const auto& entry : m_entries) {
            if (entry.first == label)
                return;
        }
        m_entries.append({label, text});
    }
    void add(const QString& rawLabel, const QString& value) { add(rawLabel, Json(value.toStdString())); }

    void addVariation(const Json& value)
    {
        if (value.is_array()) {
            for (const Json& element : value)
                addVariation(element);
        } else if (value.is_object()) {
            const QString title = json::trimmedText(json::firstPresent(value, {"groupTitle", "selectionTitle", "title"}));
            const QString option
                = json::trimmedText(json::firstPresent(value, {"optionName", "name", "value", "selectedOption"}));
            add(title.isEmpty() ? QStringLiteral("Variation") : title, option);
        }
    }

    // Every key and shape the order card reads, and the receipt's own keys
    // besides (item_add_ons): a paid extra the card shows is never left off
    // the ticket.
    void addAddOns(const Json& item)
    {
        for (const item_add_ons::Group& group : item_add_ons::read(item, item_add_ons::Reading::receipt)) {
            const QString title = group.title.trimmed();
            add(title.isEmpty() ? QStringLiteral("Add-ons") : title, group.options.join(QStringLiteral(", ")));
        }
    }

    // "Label: value" lines sorted by label (plain character order).
    QString lines() const
    {
        auto sorted = m_entries;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList out;
        for (const auto& [label, value] : sorted) {
            const QString l = formatKeyLabel(label);
            const QString v = value.trimmed();
            if (!l.isEmpty() && !v.isEmpty())
                out << l + QStringLiteral(": ") + v;
        }
        return out.join(QLatin1Char('\n'));
    }

private:
    QList<std::pair<QString, QString>> m_entries;
};

QString selectionsTextOf(const Json& item)
{
    Selections selections;
    if (const Json* map = json::find(item, "selections"); map && map->is_object()) {
        for (auto it = map->begin(); it != map->end(); ++it)
            selections.add(json::toQString(it.key()), it.value());
    }
    for (const char* key : {"variation", "variations", "variationGroups", "selectedVariations"}) {
        if (const Json* value = json::find(item, key))
            selections.addVariation(*value);
    }
    selections.addAddOns(item);
    if (const Json* note = json::find(item, "note"))
        selections.add(QStringLiteral("Note"), *note);
    return selections.lines();
}

OrderReceiptItem itemFromMap(const Json& item)
{
    using N = NumberHelper;
    OrderReceiptItem out;
    const qint64 qty = std::clamp<qint64>(N::toTruncatedInt(json::firstPresent(item, {"qty", "quantity"}), 1), 1, 9999);
    const qint64 unit = N::toTruncatedInt(json::firstPresent(item, {"unitPrice", "price"}), 0);
    const qint64 line = N::toTruncatedInt(json::firstPresent(item, {"totalPrice", "lineTotal", "subtotal", "total"}),
                                          clampToInt64(__int128(qty) * unit));
    const qint64 discount
        = std::clamp<qint64>(N::toTruncatedInt(json::firstPresent(item, {"discount", "discountPercent"}), 0), 0, 100);
    const qint64 base = N::toTruncatedInt(json::firstPresent(item, {"basePrice", "originalPrice"}), unit);

    // The discount applies to the base price only; whatever the unit price
    // carries above the discounted base (paid extras) stays at full price.
    qint64 originalUnit = unit;
    if (discount >= 1 && base >= 1)
        originalUnit = clampToInt64(__int128(base) + unit - (__int128(100 - discount) * base) / 100);

    out.qty = int(qty);
    out.unitPrice = unit;
    out.lineTotal = line;
    out.discountPercent = int(discount);
    out.originalUnitPrice = originalUnit;
    out.originalLineTotal = clampToInt64(__int128(qty) * originalUnit);
    const Json* name = json::firstPresent(item, {"name", "title", "itemName", "menuItemName", "productName"});
    out.name = name ? json::trimmedText(name) : QStringLiteral("Item");
    out.selectionsText = selectionsTextOf(item);
    return out;
}

} // namespace

QString OrderReceiptData::displayOrderNumber() const
{
    const QString number = orderNumber.trimmed();
    return number.isEmpty() ? orderId : number;
}

OrderReceiptService& OrderReceiptService::instance()
{
    static OrderReceiptService service;
    return service;
}

OrderReceiptData OrderReceiptService::fromOrder(const Json& order, const QString& fallbackOrderId) const
{
    const Json& source = order.is_object() ? order : emptyObject();
    const Json& address = subRecord(source, "deliveryAddress");
    const Json& customer = subRecord(source, "customer");
    const Json& branch = subRecord(source, "branch");

    OrderReceiptData r;
    const Json* id = json::present(source, "id");
    r.orderId = id ? json::trimmedText(id) : fallbackOrderId.trimmed();

    const QString restaurant = RestaurantInfo::instance().name().trimmed();
    r.restaurantName = restaurant.isEmpty() ? RestaurantInfo::defaultName : restaurant;

    r.branchName = textFrom({{&source, "branchName"}, {&branch, "name"}});
    r.customerName
        = textFrom({{&source, "customerName"}, {&customer, "name"}, {&customer, "fullName"}, {&address, "name"}});
    r.customerPhone = order_record::receiptPhone(source);
    r.address = textFrom({{&address, "formattedAddress"},
                          {&address, "line1"},
                          {&address, "addressLine"},
                          {&address, "address"},
                          {&address, "label"},
                          {&source, "customerAddressLine"}});
    r.notes = textFrom({{&address, "notes"}, {&address, "instructions"}, {&source, "notes"}, {&source, "customerNotes"}});

    if (const Json* items = json::find(source, "items"); items && items->is_array()) {
        for (const Json& element : *items) {
            if (element.is_object())
                r.items.append(itemFromMap(element));
        }
    }

    const Json* number = json::present(source, "orderNumber");
    r.orderNumber = number ? json::trimmedText(number) : r.orderId;
    r.createdAt = LocalTime::parse(json::firstPresent(source, {"createdAt", "placedAt"}));
    r.paymentLabel = paymentMethodLabel(json::textAt(source, {"paymentMethod", "payment"}));

    r.subtotal = order_record::receiptAmount(source, "subtotal");
    r.deliveryFee = order_record::receiptAmount(source, "deliveryFee");
    r.discount = order_record::receiptAmount(source, "discount");
    r.total = order_record::receiptTotal(source);
    return r;
}

QString OrderReceiptService::paymentMethodLabel(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    const QString key = trimmed.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (key == QLatin1String("cash"))
        return QStringLiteral("Cash");
    if (key == QLatin1String("cod"))
        return QStringLiteral("Cash on Delivery");
    if (key == QLatin1String("card"))
        return QStringLiteral("Card");
    static const QStringList online{QStringLiteral("online"),        QStringLiteral("online_payment"),
                                    QStringLiteral("bank"),          QStringLiteral("bank_payment"),
                                    QStringLiteral("bank_transfer"), QStringLiteral("bank transfer")};
    if (online.contains(key))
        return QStringLiteral("Online Payment");
    if (key.isEmpty())
        return QStringLiteral("--");
    return trimmed;
}

QString OrderReceiptService::money(qint64 amount) { return money::format(amount); }

bool OrderReceiptService::hasDetailedItems(const Json& order)
{
    const Json* items = json::find(order, "items");
    if (!items || !items->is_array())
        return false;
    return std::any_of(items->begin(), items->end(), [](const Json& e) { return e.is_object(); });
}

QString OrderReceiptService::jobNameFor(const OrderReceiptData& receipt)
{
    return jobNameForNumber(receipt.displayOrderNumber());
}

QString OrderReceiptService::jobNameForNumber(const QString& number)
{
    // The number comes from the backend: no control characters reach the
    // print server, and the whole name stays within the job name limit.
    const QString prefix = QStringLiteral("Receipt_");
    const QString suffix = QStringLiteral(".pdf");
    const QString kept = text_helper::cutTo(text_helper::withoutControlCharacters(number),
                                            text_helper::jobNameLimit - prefix.size() - suffix.size());
    return prefix + kept + suffix;
}

// ---- The document ----

namespace {

using namespace pdf_layout;

TextStyle bold(qreal size, bool strikeOut = false)
{
    TextStyle style;
    style.size = size;
    style.strikeOut = strikeOut;
    return style;
}

BoxPtr rule() { return column({spacing(8), bar(1.2), spacing(8)}); }

BoxPtr heading(const QString& title) { return column({text(title, bold(10.5)), spacing(6)}); }

// A label in a 62-pt column and its value in the remaining width.
BoxPtr kv(const QString& label, const QString& value)
{
    return column({row({fixedWidth(62, text(label, bold(9.5))), expanded(text(value, bold(9.5)))}), spacing(3)});
}

BoxPtr itemRow(const OrderReceiptItem& item)
{
    const QString name = item.name.isEmpty() ? QStringLiteral("Item") : item.name;
    std::vector<BoxPtr> parts;
    parts.push_back(row({expanded(text(name, bold(10.5))), text(QStringLiteral("x%1").arg(item.qty), bold(10.5))}));
    if (!item.selectionsText.trimmed().isEmpty()) {
        parts.push_back(spacing(3));
        parts.push_back(text(item.selectionsText, bold(9)));
    }
    parts.push_back(spacing(4));
    parts.push_back(row({expanded(text(QStringLiteral("Unit: ") + OrderReceiptService::money(item.unitPrice), bold(9))),
                         text(OrderReceiptService::money(item.lineTotal), bold(10.5))},
                        CrossAlign::center));
    if (item.discountPercent > 0) {
        const QString mrp = QStringLiteral("MRP: ") + OrderReceiptService::money(item.originalUnitPrice)
                            + QStringLiteral("  (-%1%)").arg(item.discountPercent);
        parts.push_back(spacing(2));
        parts.push_back(row({expanded(text(mrp, bold(9, true))),
                             text(OrderReceiptService::money(item.originalLineTotal), bold(9, true))},
                            CrossAlign::center));
    }
    return padding(QMarginsF(0, 6, 0, 6), column(std::move(parts)));
}

// The receipt's column, top to bottom: the parts above the items, a part
// per item and the parts below. A long receipt's item parts are made as they
// are needed (ReceiptColumn::parts).
std::vector<BoxPtr> receiptHead(const OrderReceiptData& r)
{
    using S = OrderReceiptService;
    std::vector<BoxPtr> c;
    c.push_back(centered(text(QStringLiteral("ORDER RECEIPT"), bold(13), Qt::AlignHCenter)));
    c.push_back(spacing(4));
    c.push_back(centered(text(r.restaurantName, bold(10), Qt::AlignHCenter)));
    c.push_back(rule());
    c.push_back(kv(QStringLiteral("Order #"), r.displayOrderNumber()));
    c.push_back(kv(QStringLiteral("Created"),
                   r.createdAt ? LocalTime::format(*r.createdAt, S::datePattern) : QStringLiteral("--")));
    c.push_back(kv(QStringLiteral("Payment"), r.paymentLabel));
    if (!r.branchName.isEmpty())
        c.push_back(kv(QStringLiteral("Branch"), r.branchName));
    c.push_back(rule());
    c.push_back(heading(QStringLiteral("Customer")));
    if (!r.customerName.isEmpty())
        c.push_back(kv(QStringLiteral("Name"), r.customerName));
    c.push_back(kv(QStringLiteral("Phone"), r.customerPhone.isEmpty() ? QStringLiteral("--") : r.customerPhone));
    c.push_back(rule());
    c.push_back(heading(QStringLiteral("Address")));
    c.push_back(text(r.address.isEmpty() ? QStringLiteral("--") : r.address, bold(9.5)));
    if (!r.notes.isEmpty()) {
        c.push_back(spacing(6));
        c.push_back(text(QStringLiteral("Notes:"), bold(9.5)));
        c.push_back(spacing(3));
        c.push_back(text(r.notes, bold(9.5)));
    }
    c.push_back(rule());
    c.push_back(heading(QStringLiteral("Items")));
    if (r.items.isEmpty())
        c.push_back(text(QStringLiteral("--"), bold(9.5)));
    return c;
}

std::vector<BoxPtr> receiptFoot(const OrderReceiptData& r)
{
    using S = OrderReceiptService;
    std::vector<BoxPtr> c;
    c.push_back(rule());
    c.push_back(heading(QStringLiteral("Bill")));
    c.push_back(kv(QStringLiteral("Subtotal"), S::money(r.subtotal)));
    c.push_back(kv(QStringLiteral("Delivery"), S::money(r.deliveryFee)));
    c.push_back(kv(QStringLiteral("Discount"), S::money(r.discount)));
    c.push_back(rule());
    c.push_back(row({expanded(text(QStringLiteral("TOTAL"), bold(12))), text(S::money(r.total), bold(12))},
                    CrossAlign::center));
    c.push_back(spacing(14));
    c.push_back(centered(text(QStringLiteral("Thank you"), bold(10), Qt::AlignHCenter)));
    return c;
}

class ReceiptColumn {
public:
    explicit ReceiptColumn(const OrderReceiptData& receipt)
        : m_receipt(receipt)
        , m_head(receiptHead(receipt))
        , m_foot(receiptFoot(receipt))
    {
    }

    // Every part at once, in one column.
    BoxPtr whole() const
    {
        std::vector<BoxPtr> c = m_head;
        for (const OrderReceiptItem& item : m_receipt.items)
            c.push_back(itemRow(item));
        c.insert(c.end(), m_foot.begin(), m_foot.end());
        return column(std::move(c));
    }

    // The same parts, each made when it is needed.
    Parts parts() const
    {
        const int head = int(m_head.size());
        const int items = int(m_receipt.items.size());
        return {head + items + int(m_foot.size()), [this, head, items](int i) {
                    if (i < head)
                        return m_head[size_t(i)];
                    if (i < head + items)
                        return itemRow(m_receipt.items[i - head]);
                    return m_foot[size_t(i - head - items)];
                }};
    }

private:
    const OrderReceiptData& m_receipt;
    std::vector<BoxPtr> m_head;
    std::vector<BoxPtr> m_foot;
};

BoxPtr receiptContent(const OrderReceiptData& r) { return ReceiptColumn(r).whole(); }

constexpr qreal contentWidth = OrderReceiptService::pageWidth - 2 * OrderReceiptService::pageMargin;

QPageLayout pageFor(qreal height)
{
    const qreal m = OrderReceiptService::pageMargin;
    return pdf_layout::pageLayoutInPoints(QSizeF(OrderReceiptService::pageWidth, height), QMarginsF(m, m, m, m));
}

// The larger of the estimated height and the content's own height, so the
// page never cuts the receipt off (the estimate runs short for wrapped names,
// long addresses and many items).
qreal pageHeightFor(const OrderReceiptData& receipt, const pdf_layout::Document& document, const Box& content)
{
    const qreal measured = std::ceil(document.measureHeight(content, contentWidth) + 2 * OrderReceiptService::pageMargin);
    return std::max(OrderReceiptService::estimatedPageHeight(receipt), measured);
}

// The page of a receipt whose column's parts have `heights`: as
// pageHeightFor gives it for their column.
QPageLayout pageForParts(const OrderReceiptData& receipt, const std::vector<qreal>& heights)
{
    qreal measured = 0; // added up as the column adds its parts
    for (const qreal height : heights)
        measured += height;
    return pageFor(std::max(OrderReceiptService::estimatedPageHeight(receipt),
                            std::ceil(measured + 2 * OrderReceiptService::pageMargin)));
}

} // namespace

qreal OrderReceiptService::estimatedPageHeight(const OrderReceiptData& receipt)
{
    qreal selectionLines = 0;
    for (const OrderReceiptItem& item : receipt.items) {
        if (!item.selectionsText.trimmed().isEmpty())
            selectionLines += item.selectionsText.split(QLatin1Char('\n')).size();
    }
    qreal height = 460 + 54.0 * receipt.items.size() + 13 * selectionLines;
    if (!receipt.notes.trimmed().isEmpty())
        height += 54;
    if (!receipt.customerName.trimmed().isEmpty())
        height += 22;
    if (receipt.address.size() > 80)
        height += 32;
    return std::clamp<qreal>(height, 560, 2800);
}

QPageLayout OrderReceiptService::pageFormatForReceipt(const OrderReceiptData& receipt) const
{
    // Measured a part at a time: the page of the longest receipt is found
    // without its whole layout in memory.
    pdf_layout::Document document;
    const ReceiptColumn content(receipt);
    return pageForParts(receipt, document.measureParts(content.parts(), contentWidth));
}

namespace {

ReceiptPdf renderReceipt(const OrderReceiptData& receipt)
{
    pdf_layout::Document document;
    const BoxPtr content = receiptContent(receipt);
    ReceiptPdf out;
    out.pageFormat = pageFor(pageHeightFor(receipt, document, *content));
    out.bytes = document.render(out.pageFormat, *content);
    return out;
}

// The receipt as printers get it: the one page of renderReceipt while it is
// within a PDF page's bounds; a longer one on that page cut across into
// slices of at most pdf_layout::maxPageHeight, a page each, that the
// printing module paints one under the other on the one page of the format.
// Laid out and written a slice at a time, a receipt of thousands of lines
// takes no more memory than one of a few hundred.
ReceiptPdf renderReceiptForPrinters(const OrderReceiptData& receipt)
{
    pdf_layout::Document document;
    const ReceiptColumn content(receipt);
    const Parts parts = content.parts();
    const std::vector<qreal> heights = document.measureParts(parts, contentWidth);
    ReceiptPdf out;
    out.pageFormat = pageForParts(receipt, heights);
    if (out.pageFormat.fullRect(QPageLayout::Point).height() <= pdf_layout::maxPageHeight)
        out.bytes = document.render(out.pageFormat, *content.whole());
    else
        out.bytes = document.renderSlices(out.pageFormat, parts, heights);
    return out;
}

// Runs `render` on a pool thread. Writing the document (font embedding above
// all) takes about a frame for a 15-item receipt and more for longer ones
// (bench_receipt_pdf); the writer needs no GUI thread.
QCoro::Task<ReceiptPdf> onPoolThread(ReceiptPdf (*render)(const OrderReceiptData&), OrderReceiptData receipt)
{
    auto promise = std::make_shared<QPromise<ReceiptPdf>>();
    QFuture<ReceiptPdf> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, render, receipt = std::move(receipt)] {
        try {
            promise->addResult(render(receipt));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // The layout of a long receipt leaves its memory with this pool
        // thread; given back, the print that follows (on another thread)
        // does not take as much again beside it.
        Printing::releaseFreedMemory();
        promise->finish();
    });
    co_return co_await future;
}

} // namespace

QCoro::Task<QByteArray> OrderReceiptService::buildPdf(OrderReceiptData receipt) const
{
    const ReceiptPdf pdf = co_await onPoolThread(renderReceipt, std::move(receipt));
    co_return pdf.bytes;
}

QCoro::Task<ReceiptPdf> OrderReceiptService::buildReceiptPdf(OrderReceiptData receipt) const
{
    co_return co_await onPoolThread(renderReceiptForPrinters, std::move(receipt));
}

/*
 * Turns backend menu and category maps into MenuItemRecord and MenuStockItem values, then names,
 * orders, groups and filters them. Every category reference goes through categoryKey, so raw ids,
 * names and keys from documents and items meet as one lowercase dashed key, and a document's name
 * or categoryLabel gives its display text. mergeCategories builds the ordered category list from
 * documents and items, and categoryNamesWithFallback and sortForAllCategory take that list as
 * input. The menu_stock functions work instead from the name and order tables of
 * categoryNamesFromDocs and categoryOrderFromDocs, and derive tabs, filtered lists and category
 * groups from the items.
 */
#include "models/menu_catalog.h"

#include "helpers/local_time.h"
#include "helpers/number_helper.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// 100,000,000 days in milliseconds: the calendar's reach either side of 1970.
constexpr qint64 maxEpochMs = qint64(100000000) * 86400000;

// Text of the first present key among `keys`, in the order given.
QString textAt(const Json& map, std::initializer_list<const char*> keys)
{
    return json::textOf(json::firstPresent(map, keys));
}

// True only for the boolean true of the first present key; `fallback` when none is present.
bool flagAt(const Json& map, std::initializer_list<const char*> keys, bool fallback)
{
    const Json* value = json::firstPresent(map, keys);
    if (!value)
        return fallback;
    // A present value that is not a boolean, such as the string "true" or the number 1, reads as
    // false, not as the fallback.
    return value->is_boolean() && value->get<bool>();
}

} // namespace

QString menu_catalog::sanitizeCategoryKeyInput(const QString& text)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    static const QRegularExpression ends(QStringLiteral("^-+|-+$"));
    // Example: "  Hot & Spicy!! " becomes "hot & spicy!!", then "hot-spicy-", then "hot-spicy".
    // Letters outside a to z, accented ones included, count as separators.
    QString key = text.trimmed().toLower();
    key.replace(others, QStringLiteral("-"));
    key.replace(dashes, QStringLiteral("-"));
    key.remove(ends);
    return key;
}

QString menu_catalog::categoryKey(const QString& text)
{
    const QString key = sanitizeCategoryKeyInput(text);
    // Every blank or all-symbol reference, such as "" or "!!", falls into the one "other"
    // category.
    return key.isEmpty() ? QStringLiteral("other") : key;
}

QString menu_catalog::categoryLabel(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[_\\- ]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Other");
    QStringList words;
    // Each word is capitalised on its first character only: "hot_SPICY-wings" gives "Hot Spicy
    // Wings".
    for (const QString& piece : trimmed.split(separators, Qt::SkipEmptyParts))
        words << piece.left(1).toUpper() + piece.mid(1).toLower();
    // A text made only of separators, such as "__", splits into no words and also gives "Other".
    return words.isEmpty() ? QStringLiteral("Other") : words.join(QLatin1Char(' '));
}

int menu_catalog::naturalCompare(const QString& a, const QString& b)
{
    static const QRegularExpression chunk(QStringLiteral("[0-9]+|[^0-9]+"));
    // Both sides are trimmed and lowercased first, so case and surrounding spaces never change the
    // result.
    const QString left = a.trimmed().toLower();
    const QString right = b.trimmed().toLower();
    const auto chunks = [](const QString& text) {
        QStringList out;
        auto it = chunk.globalMatch(text);
        while (it.hasNext())
            out << it.next().captured();
        return out;
    };
    const QStringList x = chunks(left);
    const QStringList y = chunks(right);
    // Chunks are compared pairwise: two digit runs by value, so "item 9" comes before "item 10",
    // anything else by code units. A digit run too long for a qlonglong fails to parse and is
    // compared as text.
    for (qsizetype i = 0; i < qMin(x.size(), y.size()); ++i) {
        bool xNumber = false;
        bool yNumber = false;
        const qlonglong xv = x.at(i).toLongLong(&xNumber);
        const qlonglong yv = y.at(i).toLongLong(&yNumber);
        int result = 0;
        if (xNumber && yNumber)
            result = xv < yv ? -1 : (xv > yv ? 1 : 0);
        else
            result = x.at(i).compare(y.at(i));
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    // When all shared chunks are equal, fewer chunks sort first: "a1" comes before "a1b".
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // Texts whose digit runs are equal in value, as "a01" and "a1", are finally ordered by the
    // whole lowered text, so "a01" comes first and 0 is returned only for texts equal after
    // trimming and lowering.
    const int result = left.compare(right);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::optional<qint64> menu_catalog::parseOrder(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    // An unsigned integer above the qint64 maximum gives none instead of wrapping.
    if (value->is_number_integer())
        return value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
            ? std::nullopt
            : std::optional<qint64>(value->get<qint64>());
    if (value->is_number()) {
        // Fractional orders are truncated toward zero: 2.9 gives 2, -2.9 gives -2. The 9.2e18
        // bound stays under the qint64 maximum so the cast below cannot overflow.
        const double d = std::trunc(value->get<double>());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    // Any other value, strings included, is read as text and parsed by NumberHelper::parseInt.
    return NumberHelper::parseInt(json::textOf(*value));
}

std::optional<QDateTime> menu_catalog::asDateTime(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    // Strings go to LocalTime::parse; booleans and fractional numbers give none.
    if (value->is_string())
        return LocalTime::parse(*value);
    if (!value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 n = value->get<qint64>();
    // A time the calendar cannot hold reads as none (one such item must not
    // stop the whole menu from loading).
    if (n <= 1000000000000LL) {
        // Values up to 1,000,000,000,000 are seconds, so 1700000000 becomes 1700000000000 ms;
        // every negative value is read as seconds too. The lower bound keeps n * 1000 within
        // maxEpochMs.
        if (n < -maxEpochMs / 1000)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(n * 1000).toLocalTime();
    }
    // Larger values are already milliseconds and are kept only up to maxEpochMs.
    if (n > maxEpochMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(n).toLocalTime();
}

QString menu_catalog::versionToken(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid())
        return {};
    // The token is the decimal millisecond count, so two times give the same token only when they
    // are the same instant.
    return QString::number(time->toMSecsSinceEpoch());
}

qint64 menu_catalog::discountedPrice(qint64 price, qint64 discountPercent)
{
    // Zero or negative discounts, and zero or negative prices, return the price as it is.
    if (discountPercent <= 0 || price <= 0)
        return price;
    // Percentages above 100 are held at 100, giving a price of 0. The product saturates instead of
    // overflowing, and the division truncates: 999 at 15% gives 999 * 85 / 100 = 849.
    const qint64 d = std::clamp<qint64>(discountPercent, 0, 100);
    return NumberHelper::saturatingMul(price, 100 - d) / 100;
}

bool menu_catalog::showsDiscount(qint64 price, qint64 discountPercent)
{
    // A price of 0 or below never shows a discount, because discountedPrice returns it unchanged.
    return discountPercent > 0 && discountedPrice(price, discountPercent) != price;
}

// ---- Menu item record --------------------------------------------------------------

MenuItemRecord MenuItemRecord::fromMap(const Json& map)
{
    using namespace menu_catalog;
    MenuItemRecord item;
    item.id = textAt(map, {"id"});
    item.name = textAt(map, {"name"});
    item.description = textAt(map, {"description"});
    item.categoryId = textAt(map, {"categoryId", "category"});
    item.imageUrl = textAt(map, {"imageUrl"});
    // The storage path falls back to the image URL when no storagePath key is present.
    item.storagePath = textAt(map, {"storagePath", "imageUrl"});
    item.imageUpdatedAt = asDateTime(json::present(map, "imageUpdatedAt"));
    // When imageUpdatedAt is missing or unreadable, createdAt is used instead.
    if (!item.imageUpdatedAt)
        item.imageUpdatedAt = asDateTime(json::present(map, "createdAt"));
    const QString itemType = textAt(map, {"itemType"});
    // A blank itemType leaves the record's default in place.
    if (!itemType.trimmed().isEmpty())
        item.itemType = itemType;
    // Availability defaults to true only when none of the four keys is present; a present
    // non-boolean value reads as false.
    item.isAvailable = flagAt(map, {"available", "isAvailable", "active", "isActive"}, true);
    item.isFeatured = flagAt(map, {"featured", "isFeatured"}, false);
    item.displayOrder = parseOrder(json::present(map, "displayOrder")).value_or(0);
    // priceOverride takes precedence over basePrice and price.
    item.price = NumberHelper::toInt(json::firstPresent(map, {"priceOverride", "basePrice", "price"}), 0);
    item.discountPercent = NumberHelper::toInt(json::firstPresent(map, {"discountPercent", "discount"}), 0);
    // The category order comes from the first of these keys that parses, then from a nested
    // category map's displayOrder; it stays none when none of them parse.
    item.categoryOrder = parseOrder(json::present(map, "categoryOrder"));
    if (!item.categoryOrder)
        item.categoryOrder = parseOrder(json::present(map, "categoryDisplayOrder"));
    if (!item.categoryOrder)
        item.categoryOrder = parseOrder(json::present(map, "categoryOder"));
    if (!item.categoryOrder) {
        const Json* category = json::present(map, "category");
        if (category && category->is_object())
            item.categoryOrder = parseOrder(json::present(*category, "displayOrder"));
    }
    return item;
}

// ---- Categories ---------------------------------------------------------------------

QList<MenuCategory> menu_catalog::mergeCategories(const QList<MenuItemRecord>& items, const QList<Json>& documents)
{
    // entries holds one category per key, indexByKey maps each key to its position in entries, and
    // fallbackNames keeps document names, those of inactive categories included.
    QList<MenuCategory> entries;
    QHash<QString, qsizetype> indexByKey;
    QHash<QString, QString> fallbackNames;
    for (const Json& document : documents) {
        const QString rawId = textAt(document, {"id", "key"});
        const QString key = categoryKey(rawId);
        const QString name = textAt(document, {"name"}).trimmed();
        if (!name.isEmpty())
            fallbackNames.insert(key, name);
        // Inactive documents give no entry here, but their names still label a category that items
        // bring back below.
        if (!flagAt(document, {"active", "isActive"}, true))
            continue;
        std::optional<qint64> order = parseOrder(json::present(document, "displayOrder"));
        if (!order)
            order = parseOrder(json::present(document, "categoryOrder"));
        if (!order)
            order = parseOrder(json::present(document, "order"));
        // The entry's id is the document's raw id when it has one, else its key; its name is the
        // document's trimmed name or the key's label.
        MenuCategory candidate{rawId.isEmpty() ? key : rawId, name.isEmpty() ? categoryLabel(key) : name, key,
            order.value_or(0), order.has_value()};
        const auto found = indexByKey.constFind(key);
        if (found == indexByKey.cend()) {
            indexByKey.insert(key, entries.size());
            entries.append(candidate);
            continue;
        }
        MenuCategory& stored = entries[*found];
        // Of two documents with one key, an ordered one replaces an unordered one and a lower
        // order replaces a higher; otherwise the first stays. Example: orders 5 then 2 keep the
        // second, 2 then 5 keep the first.
        if (candidate.hasOrder && (!stored.hasOrder || candidate.order < stored.order))
            stored = candidate;
    }

    QHash<QString, qint64> itemOrders;
    for (const MenuItemRecord& item : items) {
        // Items give each key the smallest non-negative categoryOrder among them; negative orders
        // are ignored.
        if (!item.categoryOrder || *item.categoryOrder < 0)
            continue;
        const QString key = categoryKey(item.categoryId);
        const auto it = itemOrders.find(key);
        if (it == itemOrders.end() || *item.categoryOrder < *it)
            itemOrders.insert(key, *item.categoryOrder);
    }
    for (const MenuItemRecord& item : items) {
        const QString key = categoryKey(item.categoryId);
        const auto itemOrder = itemOrders.constFind(key);
        const auto found = indexByKey.constFind(key);
        // A key that only items use gets an entry named from fallbackNames or its label, ordered
        // by the items' smallest order when they have one.
        if (found == indexByKey.cend()) {
            const QString fallback = fallbackNames.value(key);
            indexByKey.insert(key, entries.size());
            entries.append({key, fallback.isEmpty() ? categoryLabel(key) : fallback, key,
                itemOrder != itemOrders.cend() ? *itemOrder : 0, itemOrder != itemOrders.cend()});
        } else if (!entries.at(*found).hasOrder && itemOrder != itemOrders.cend()) {
            // A document category without its own order takes the items' order instead.
            entries[*found].order = *itemOrder;
            entries[*found].hasOrder = true;
        }
    }
    // An "other" entry always exists, even when no document or item uses it.
    if (!indexByKey.contains(QStringLiteral("other")))
        entries.append({QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("other"), 0, false});

    // Ordered categories sort by order, and unordered ones all rank as unorderedRank; ties, among
    // unordered ones too, fall back to the lowercased name. The stable sort keeps equal names in
    // insertion order.
    std::stable_sort(entries.begin(), entries.end(), [](const MenuCategory& a, const MenuCategory& b) {
        const qint64 ra = a.hasOrder ? a.order : unorderedRank;
        const qint64 rb = b.hasOrder ? b.order : unorderedRank;
        if (ra != rb)
            return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
    return entries;
}

QHash<QString, QString> menu_catalog::categoryNamesWithFallback(
    const QList<MenuCategory>& merged, const QList<Json>& documents)
{
    QHash<QString, QString> names;
    for (const Json& document : documents) {
        const QString key = categoryKey(textAt(document, {"id", "key"}));
        const QString name = textAt(document, {"name"}).trimmed();
        // Document names are recorded first, skipping blank names and the "other" key, so a name
        // for "other" comes only from the merged list.
        if (key == QLatin1String("other") || name.isEmpty())
            continue;
        names.insert(key, name);
    }
    // Merged categories then overwrite those names, so a document name survives only for a key
    // missing from the merged list.
    for (const MenuCategory& category : merged) {
        const QString key = categoryKey(category.key);
        const QString name = category.name.trimmed();
        names.insert(key, name.isEmpty() ? categoryLabel(key) : name);
    }
    return names;
}

QString menu_catalog::categoryNameFromKey(const QString& reference, const QHash<QString, QString>& names)
{
    const QString key = categoryKey(reference);
    const QString name = names.value(key).trimmed();
    // An unknown or blank-named key still gets a readable label: "hot-spicy" reads "Hot Spicy".
    return name.isEmpty() ? categoryLabel(key) : name;
}

QList<MenuItemRecord> menu_catalog::sortForAllCategory(
    const QList<MenuItemRecord>& items, const QList<MenuCategory>& merged)
{
    QHash<QString, qint64> ranks;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        const MenuCategory& category = merged.at(i);
        // Ordered categories rank by their order; unordered ones rank unorderedRank plus their
        // position in merged, keeping merged's name order among themselves.
        ranks.insert(categoryKey(category.key), category.hasOrder ? category.order : unorderedRank + i);
    }
    QList<MenuItemRecord> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const MenuItemRecord& a, const MenuItemRecord& b) {
        const QString ka = categoryKey(a.categoryId);
        const QString kb = categoryKey(b.categoryId);
        // An item whose category is not in merged ranks at unorderedRank itself.
        const qint64 ra = ranks.value(ka, unorderedRank);
        const qint64 rb = ranks.value(kb, unorderedRank);
        if (ra != rb)
            return ra < rb;
        // Equal ranks fall back to the natural order of the keys, then of the item names;
        // displayOrder only breaks ties between equal names.
        if (const int byKey = naturalCompare(ka, kb))
            return byKey < 0;
        if (const int byName = naturalCompare(a.name, b.name))
            return byName < 0;
        return a.displayOrder < b.displayOrder;
    });
    return sorted;
}

QStringList menu_catalog::duplicateNamesInSameCategory(const QList<MenuItemRecord>& items)
{
    QStringList order;
    QHash<QString, int> counts;
    for (const MenuItemRecord& item : items) {
        const QString name = item.name.trimmed();
        if (name.isEmpty())
            continue;
        // Names are matched per category key, trimmed and case-insensitively: " Zinger" and
        // "zinger" in "Burgers" both count as "burgers::zinger".
        const QString text = categoryKey(item.categoryId) + QStringLiteral("::") + name.toLower();
        if (counts[text]++ == 0)
            order << text;
    }
    QStringList duplicates;
    // Each duplicate is listed once, in the order its name first appeared; blank names are never
    // counted.
    for (const QString& text : order) {
        if (counts.value(text) > 1)
            duplicates << text;
    }
    return duplicates;
}

// ---- Stock record --------------------------------------------------------------------

MenuStockItem MenuStockItem::fromMap(const Json& map)
{
    MenuStockItem item;
    item.id = textAt(map, {"id"});
    item.name = textAt(map, {"name"});
    item.description = textAt(map, {"description"});
    item.categoryId = textAt(map, {"categoryId", "category"});
    item.imageUrl = textAt(map, {"imageUrl"});
    item.imageUpdatedAt = menu_catalog::asDateTime(json::present(map, "imageUpdatedAt"));
    // Unlike MenuItemRecord, the stock record reads no priceOverride, only two availability keys
    // and no createdAt fallback for the image time.
    item.price = NumberHelper::toInt(json::firstPresent(map, {"basePrice", "price"}), 0);
    item.discountPercent = NumberHelper::toInt(json::firstPresent(map, {"discountPercent", "discount"}), 0);
    item.isAvailable = flagAt(map, {"available", "isAvailable"}, true);
    item.isFeatured = flagAt(map, {"featured", "isFeatured"}, false);
    return item;
}

namespace {

QHash<QString, QString> displayTable(const QList<MenuStockItem>& items, const QHash<QString, QString>& names)
{
    // One display name per category key, resolved from the first item of that key.
    QHash<QString, QString> display;
    for (const MenuStockItem& item : items) {
        const QString key = menu_catalog::categoryKey(item.categoryId);
        if (!display.contains(key))
            display.insert(key, menu_stock::categoryName(item.categoryId, names));
    }
    return display;
}

bool categoryBefore(const QString& a, const QString& b, const QHash<QString, qint64>& orders,
    const QHash<QString, QString>& display)
{
    // Order decides only when at least one key has one, a key without an order ranking as
    // unorderedRank. Equal or missing orders fall back to the display names, compared by code
    // units and so case-sensitively, with the key itself standing in for a missing name.
    if (orders.contains(a) || orders.contains(b)) {
        const qint64 oa = orders.value(a, menu_catalog::unorderedRank);
        const qint64 ob = orders.value(b, menu_catalog::unorderedRank);
        if (oa != ob)
            return oa < ob;
    }
    return display.value(a, a) < display.value(b, b);
}

void sortByName(QList<MenuStockItem>& items)
{
    // Stable, so items whose names compare equal keep their input order.
    std::stable_sort(items.begin(), items.end(), [](const MenuStockItem& a, const MenuStockItem& b) {
        return menu_catalog::naturalCompare(a.name, b.name) < 0;
    });
}

} // namespace

QHash<QString, QString> menu_stock::categoryNamesFromDocs(const QList<Json>& documents)
{
    QHash<QString, QString> names;
    for (const Json& document : documents) {
        const QString key = menu_catalog::categoryKey(textAt(document, {"id", "key"}));
        const QString name = textAt(document, {"name"}).trimmed();
        // Every document counts, inactive ones too, and a later document with the same key
        // overwrites an earlier one.
        names.insert(key, name.isEmpty() ? menu_catalog::categoryLabel(key) : name);
    }
    return names;
}

QHash<QString, qint64> menu_stock::categoryOrderFromDocs(const QList<Json>& documents)
{
    QHash<QString, qint64> orders;
    for (const Json& document : documents) {
        const QString key = menu_catalog::categoryKey(textAt(document, {"id", "key"}));
        // displayOrder is preferred over categoryOrder; a document whose order does not parse adds
        // no entry, and a later document with the same key overwrites an earlier one.
        if (const auto order = menu_catalog::parseOrder(json::firstPresent(document, {"displayOrder", "categoryOrder"})))
            orders.insert(key, *order);
    }
    return orders;
}

QString menu_stock::categoryName(const QString& rawCategory, const QHash<QString, QString>& names)
{
    const QString key = menu_catalog::categoryKey(rawCategory);
    const QString name = names.value(key).trimmed();
    return name.isEmpty() ? menu_catalog::categoryLabel(key) : name;
}

QList<StockTab> menu_stock::buildTabs(
    const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QHash<QString, qint64>& orders)
{
    // The five fixed tabs always lead; a category tab, with the id "cat:" plus the key, follows
    // only for a key that some item uses.
    QList<StockTab> tabs = {{"all", "All"}, {"available", "Available"}, {"unavailable", "Unavailable"},
        {"featured", "Featured"}, {"non_featured", "Non-Featured"}};
    const QHash<QString, QString> display = displayTable(items, names);
    QStringList keys;
    for (const MenuStockItem& item : items) {
        const QString key = menu_catalog::categoryKey(item.categoryId);
        if (!keys.contains(key))
            keys << key;
    }
    // Category tabs follow categoryBefore, the same order groupByCategory uses.
    std::stable_sort(keys.begin(), keys.end(),
        [&](const QString& a, const QString& b) { return categoryBefore(a, b, orders, display); });
    for (const QString& key : keys) {
        const QString label = display.value(key);
        tabs.append({QStringLiteral("cat:") + key, label.isEmpty() ? menu_catalog::categoryLabel(key) : label});
    }
    return tabs;
}

QList<MenuStockItem> menu_stock::filterByTab(const QList<MenuStockItem>& items, const QString& tabId,
    const QHash<QString, QString>& names, const QString& query)
{
    QList<MenuStockItem> selected;
    const bool category = tabId.startsWith(QLatin1String("cat:"));
    // The key is whatever follows the four characters of "cat:".
    const QString key = category ? tabId.mid(4) : QString();
    for (const MenuStockItem& item : items) {
        // "all" and any unknown tab id keep every item.
        bool keep = true;
        if (tabId == QLatin1String("available"))
            keep = item.isAvailable;
        else if (tabId == QLatin1String("unavailable"))
            keep = !item.isAvailable;
        else if (tabId == QLatin1String("featured"))
            keep = item.isShownFeatured();
        else if (tabId == QLatin1String("non_featured"))
            keep = !item.isShownFeatured();
        else if (category)
            keep = menu_catalog::categoryKey(item.categoryId) == key;
        if (keep)
            selected.append(item);
    }
    // The search runs after the tab filter; only category tabs are re-sorted by name, and the
    // other tabs keep the input order.
    selected = filter(selected, names, query);
    if (category)
        sortByName(selected);
    return selected;
}

QList<MenuStockItem> menu_stock::filter(
    const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QString& query)
{
    const QString q = query.trimmed().toLower();
    // A blank query returns the list unchanged.
    if (q.isEmpty())
        return items;
    QList<MenuStockItem> kept;
    for (const MenuStockItem& item : items) {
        // Matches are case-insensitive substrings of the name, description, raw category id or
        // resolved category name.
        if (item.name.toLower().contains(q) || item.description.toLower().contains(q)
            || item.categoryId.toLower().contains(q) || categoryName(item.categoryId, names).toLower().contains(q))
            kept.append(item);
    }
    return kept;
}

int menu_stock::featuredCount(const QList<MenuStockItem>& items)
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const MenuStockItem& i) { return i.isShownFeatured(); }));
}

QList<StockCategoryGroup> menu_stock::groupByCategory(
    const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QHash<QString, qint64>& orders)
{
    QHash<QString, QList<MenuStockItem>> buckets;
    QStringList keys;
    // Keys are collected in first-appearance order before sorting, so the stable sort keeps that
    // order among categories that compare equal.
    for (const MenuStockItem& item : items) {
        const QString key = menu_catalog::categoryKey(item.categoryId);
        if (!buckets.contains(key))
            keys << key;
        buckets[key].append(item);
    }
    const QHash<QString, QString> display = displayTable(items, names);
    std::stable_sort(keys.begin(), keys.end(),
        [&](const QString& a, const QString& b) { return categoryBefore(a, b, orders, display); });
    QList<StockCategoryGroup> groups;
    for (const QString& key : keys) {
        QList<MenuStockItem> bucket = buckets.value(key);
        // Each group's items are sorted naturally by name.
        sortByName(bucket);
        const QString name = display.value(key);
        groups.append({name.isEmpty() ? menu_catalog::categoryLabel(key) : name, bucket});
    }
    return groups;
}

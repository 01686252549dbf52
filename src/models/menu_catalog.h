#pragma once

// The menu as the menu pages read it: the menu item record of the menu list
// and the item editor, the lighter stock record of the menu and stock page,
// the category keys that match items to categories, the merged and ordered
// categories, the natural order of names, and the tabs and groups of the
// stock page. Every function is pure: nothing here calls the backend.

#include "helpers/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace menu_catalog {

// 2^30: the rank of a category without an order.
inline constexpr qint64 unorderedRank = 1073741824;

// Trimmed, lower-cased, every run of characters other than a-z and 0-9 as
// one "-", no "-" at either end ("Hot Drinks" → "hot-drinks").
QString sanitizeCategoryKeyInput(const QString& text);
// The sanitised text, "other" when that is empty.
QString categoryKey(const QString& text);
// "hot-drinks" → "Hot Drinks", "BBQ" → "Bbq", "" and "other" → "Other".
QString categoryLabel(const QString& text);
// Runs of digits compared as numbers, the rest as lower-cased text
// ("Item 2" before "Item 10", "item 02" before "item 2").
int naturalCompare(const QString& a, const QString& b);

// A whole number: a number's integer part, a text parsed as a whole decimal
// number; none for anything else.
std::optional<qint64> parseOrder(const Json* value);
// An integer counts seconds since 1970 up to 1,000,000,000,000 and
// milliseconds above; a text is an ISO-8601 time. None for anything else,
// and for an instant the calendar cannot hold.
std::optional<QDateTime> asDateTime(const Json* value);
// The milliseconds of `time` as decimal text; "" for none.
QString versionToken(const std::optional<QDateTime>& time);

// Price after the discount (clamped to 0..100), remainder dropped.
qint64 discountedPrice(qint64 price, qint64 discountPercent);
// Whether the tile shows a discount.
bool showsDiscount(qint64 price, qint64 discountPercent);

} // namespace menu_catalog

// One menu item of the menu list and the item editor.
struct MenuItemRecord {
    QString id;
    QString name;
    QString description;
    QString categoryId;
    QString imageUrl;
    QString storagePath;
    std::optional<QDateTime> imageUpdatedAt;
    QString itemType = QStringLiteral("PIZZA");
    bool isAvailable = true;
    bool isFeatured = false;
    qint64 displayOrder = 0;
    qint64 price = 0;
    qint64 discountPercent = 0;
    std::optional<qint64> categoryOrder;

    static MenuItemRecord fromMap(const Json& map);
    QString imageVersionToken() const { return menu_catalog::versionToken(imageUpdatedAt); }
    qint64 discountedPrice() const { return menu_catalog::discountedPrice(price, discountPercent); }
    bool showsDiscount() const { return menu_catalog::showsDiscount(price, discountPercent); }
};

// A category as offered to the user.
struct MenuCategory {
    QString id;
    QString name;
    QString key;
    qint64 order = 0;
    bool hasOrder = false;
    bool operator==(const MenuCategory&) const = default;
};

namespace menu_catalog {

// The categories of the documents merged with those the items name, ordered:
// those with an order first (ascending), then the rest by name. "Other" is
// always there.
QList<MenuCategory> mergeCategories(const QList<MenuItemRecord>& items, const QList<Json>& documents);
// Key → name, from the documents, then from the merged categories.
QHash<QString, QString> categoryNamesWithFallback(const QList<MenuCategory>& merged, const QList<Json>& documents);
QString categoryNameFromKey(const QString& reference, const QHash<QString, QString>& names);
// The "All" view: by category rank, then key, then name, then display order.
QList<MenuItemRecord> sortForAllCategory(const QList<MenuItemRecord>& items, const QList<MenuCategory>& merged);
// "key::name" of names used more than once in one category, in order of first appearance.
QStringList duplicateNamesInSameCategory(const QList<MenuItemRecord>& items);

} // namespace menu_catalog

// One menu item of the menu and stock page.
struct MenuStockItem {
    QString id;
    QString name;
    QString description;
    QString categoryId;
    QString imageUrl;
    std::optional<QDateTime> imageUpdatedAt;
    qint64 price = 0;
    qint64 discountPercent = 0;
    bool isAvailable = true;
    bool isFeatured = false;

    static MenuStockItem fromMap(const Json& map);
    QString imageVersionToken() const { return menu_catalog::versionToken(imageUpdatedAt); }
    qint64 discountedPrice() const { return menu_catalog::discountedPrice(price, discountPercent); }
    bool showsDiscount() const { return menu_catalog::showsDiscount(price, discountPercent); }
    bool isShownFeatured() const { return isAvailable && isFeatured; }
};

struct StockTab {
    QString id;
    QString label;
    bool operator==(const StockTab&) const = default;
};

struct StockCategoryGroup {
    QString name;
    QList<MenuStockItem> items;
};

namespace menu_stock {

QHash<QString, QString> categoryNamesFromDocs(const QList<Json>& documents);
QHash<QString, qint64> categoryOrderFromDocs(const QList<Json>& documents);
QString categoryName(const QString& rawCategory, const QHash<QString, QString>& names);
QList<StockTab> buildTabs(
    const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QHash<QString, qint64>& orders);
QList<MenuStockItem> filterByTab(const QList<MenuStockItem>& items, const QString& tabId,
    const QHash<QString, QString>& names, const QString& query);
QList<MenuStockItem> filter(const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QString& query);
int featuredCount(const QList<MenuStockItem>& items);
QList<StockCategoryGroup> groupByCategory(
    const QList<MenuStockItem>& items, const QHash<QString, QString>& names, const QHash<QString, qint64>& orders);

} // namespace menu_stock

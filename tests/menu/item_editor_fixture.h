#pragma once

// What the item editor's tests share: an item of the menu list, the
// categories the editor offers, a readable summary of the drafts, and a
// state opened on the fake backend.

#include "menu/menu_fixture.h"

#include "screens/menu/edit_menu_item_state.h"

namespace itemtest {

using namespace menutest;

inline const QString pizzasId = seed::categoryId;         // "Pizzas"
inline const QString drinksId = seed::secondCategoryId;   // "Drinks"
inline const QString groupUuid = QStringLiteral("2c1f5e1a-9b7d-4c3e-8f2a-1d3c5b7a9e0f");
inline const QString optionUuid = QStringLiteral("5a6b7c8d-1e2f-4a3b-9c4d-5e6f7a8b9c0d");
inline const QString templateUuid = QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b");

inline MenuCategory category(const QString& id, const QString& name)
{
    return MenuCategory{id, name, menu_catalog::categoryKey(id), 0, false};
}

// Other (no id), a category without a UUID, then Pizzas and Drinks.
inline QList<MenuCategory> offeredCategories()
{
    return {category("", "Other"), category("mains", "Mains"), category(pizzasId, "Pizzas"),
        category(drinksId, "Drinks")};
}

// The seeded pizza as the menu list holds it (price 900, a stored picture).
inline MenuItemRecord pizza(Json extra = Json::object())
{
    Json map{{"id", seed::menuItemId.toStdString()}, {"name", "Margherita"}, {"description", "Tomato"},
        {"basePrice", 900}, {"discountPercent", 10}, {"categoryId", pizzasId.toStdString()},
        {"storagePath", "menu/margherita.png"}, {"imageUpdatedAt", "2026-01-02T03:04:05Z"}, {"displayOrder", 0},
        {"isAvailable", true}, {"isFeatured", true}, {"itemType", "PIZZA"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map[it.key()] = it.value();
    return MenuItemRecord::fromMap(map);
}

inline EditMenuItemArgs argsFor(std::optional<MenuItemRecord> item, QList<MenuItemRecord> allItems = {})
{
    return EditMenuItemArgs{std::move(item), std::move(allItems), offeredCategories()};
}

// "Title{templateId/templateName linked}: name=adjustment*, ..." (* the default).
inline QString summary(const VariationDraft& d)
{
    QStringList options;
    for (const auto& o : d.options)
        options << o.name + '=' + o.priceText + (o.isDefault ? "*" : "");
    QString head = d.title;
    if (d.usesTemplate() || !d.id.isEmpty())
        head += '{' + d.id + '/' + d.templateId + '/' + d.templateName + (d.isLinked() ? " linked" : "") + '}';
    return head + ": " + options.join(", ");
}

inline QStringList summaries(const QList<VariationDraft>& drafts)
{
    QStringList out;
    for (const auto& d : drafts)
        out << summary(d);
    return out;
}

// "Title{id/templateId min-max req linked}: name=price, ..."
inline QString summary(const ItemAddOnDraft& d)
{
    QStringList options;
    for (const auto& o : d.options)
        options << o.name + '=' + o.priceText;
    return d.title + '{' + d.id + '/' + d.templateId + ' ' + d.minSelectText + '-' + d.maxSelectText
        + (d.isRequired ? " req" : "") + (d.isLinked() ? " linked" : "") + "}: " + options.join(", ");
}

inline QStringList summaries(const QList<ItemAddOnDraft>& drafts)
{
    QStringList out;
    for (const auto& d : drafts)
        out << summary(d);
    return out;
}

// Serves `item` (merged over the seeded pizza's id) as the item's own read.
inline void serveItem(World& w, const Json& item)
{
    Json map{{"id", seed::menuItemId.toStdString()}, {"name", "Margherita"}};
    for (auto it = item.begin(); it != item.end(); ++it)
        map[it.key()] = it.value();
    w.backend.on("GET", "/api/v1/menu/items/*", FakeResponse::json(200, map));
}

} // namespace itemtest

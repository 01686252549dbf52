#pragma once

// The Edit Menu page without its widgets: the branch's items by category,
// the search text and the category chip, the duplicate-name warning, and
// the ways out to the item editor and the template manager (each followed
// by a silent reload). EditMenuScreen is a thin view over it.

#include "models/menu_catalog.h"
#include "screens/menu/menu_screen_state.h"
#include "services/keyed_list_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the item editor opens with: the item (none for a new one), every
// item of the list and the merged categories.
struct EditMenuItemArgs {
    std::optional<MenuItemRecord> item;
    QList<MenuItemRecord> allItems;
    QList<MenuCategory> categories;
};

// How the item editor closed: whether it saved or deleted, and what the
// success message adds (the viewed branch keeps values of its own).
struct EditorOutcome {
    bool changed = false;
    QString note;
};

// One row of the list: the item and the name of its category.
struct MenuItemRow {
    MenuItemRecord item;
    QString categoryName;
    bool operator==(const MenuItemRow&) const = default;
};

// The visible items, keyed by item id and updated by difference.
using MenuItemListModel = KeyedListModel<MenuItemRow>;

class EditMenuState : public MenuScreenState {
    Q_OBJECT
public:
    static inline const QString allKey = QStringLiteral("all");
    static inline const QString duplicateWarningText = QStringLiteral(
        "Duplicate item names detected in the same category. Items in different categories can share a name.");
    static inline const QString noItemsText = QStringLiteral("No items found.");
    static inline const QString itemAddedText = QStringLiteral("Item added.");
    static inline const QString itemUpdatedText = QStringLiteral("Item updated.");

    // Opens the item editor and completes with how it closed.
    using OpenEditor = std::function<QCoro::Task<EditorOutcome>(EditMenuItemArgs)>;
    // Opens the template manager and completes when it has closed.
    using OpenTemplates = std::function<QCoro::Task<void>()>;

    explicit EditMenuState(QObject* parent = nullptr);

    void setOpenEditor(OpenEditor f) { m_openEditor = std::move(f); }
    void setOpenTemplates(OpenTemplates f) { m_openTemplates = std::move(f); }

    const QList<MenuItemRecord>& items() const { return m_items; }
    bool hasItems() const override { return !m_items.isEmpty(); }

    // The merged categories, and those offered as chips (all but "other").
    QList<MenuCategory> categories() const;
    QList<MenuCategory> chips() const;
    static QString chipLabel(const MenuCategory& category);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // "all" or a category key.
    QString selectedCategoryKey() const { return m_selectedCategoryKey; }
    void selectCategory(const QString& key);
    bool isChipSelected(const MenuCategory& chip) const;

    // The pills of a tile: the discounted price, the price (struck when
    // discounted), the discount, the category.
    static QList<MenuPill> pillsFor(const MenuItemRecord& item, const QString& categoryName);

    // Texts "key::name" of names used twice in one category.
    QStringList duplicates() const { return menu_catalog::duplicateNamesInSameCategory(m_items); }
    // The items the search and the chip leave, in their order.
    QList<MenuItemRecord> visibleItems() const;
    MenuItemListModel* model() { return &m_model; }

    // The editor for a new item, or for `item`. When it changed the item: a
    // silent reload, then "Item added." or "Item updated." (and its note).
    QCoro::Task<void> openNewItem();
    QCoro::Task<void> openItem(MenuItemRecord item);
    // The template manager on its first tab; a silent reload whenever it closes.
    QCoro::Task<void> openTemplateManager();

protected:
    void setItemMaps(const QList<Json>& maps) override;
    void afterLoad() override;

private:
    QCoro::Task<void> openEditor(std::optional<MenuItemRecord> item);
    void refreshRows();

    QString m_query;
    QString m_selectedCategoryKey = allKey;
    QList<MenuItemRecord> m_items;
    MenuItemListModel m_model;
    OpenEditor m_openEditor;
    OpenTemplates m_openTemplates;
};

#pragma once

// The Menu & Stock page without its widgets: every item of the branch with
// its availability and featured switches (at most six featured), the tabs by
// state and by category, the search, the sections the content shows, and
// the tile layout kept in the preferences. MenuStockScreen is a thin view
// over it.
//
// A switch never changes an item by itself: the new flag shows when the
// reload that follows the call brings it.

#include "models/menu_catalog.h"
#include "screens/menu/menu_screen_state.h"
#include "services/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QHash>

enum class MenuLayoutMode { automatic, grid3, grid4, list };

// Every loaded item, keyed by id: a reload that brings the same items
// changes only the rows whose flags or texts changed.
using MenuStockListModel = KeyedListModel<MenuStockItem>;

// One block of the content: a category group under its header, or the flat
// list of a category tab (no title).
struct StockSection {
    QString title;
    QList<MenuStockItem> items;
};

class MenuStockState : public MenuScreenState {
    Q_OBJECT
public:
    static constexpr int featuredLimit = 6;
    static inline const QString layoutPreferenceKey = QStringLiteral("admin_menu_stock_layout");
    static inline const QString featureLimitText = QStringLiteral("You can feature only 6 items.");
    static inline const QString unavailableFeatureText
        = QStringLiteral("Unavailable items cannot be featured. Turn availability on first.");
    static inline const QString selectBranchFirstText = QStringLiteral("Please select a branch first.");
    static inline const QString noItemsText = QStringLiteral("No items found.");

    explicit MenuStockState(QObject* parent = nullptr);

    // ---- layout -------------------------------------------------------------------------
    static QString layoutModeName(MenuLayoutMode mode);
    // Exactly "grid3", "grid4" or "list" (trimmed); anything else is auto.
    static MenuLayoutMode layoutModeFromRaw(const QString& text);
    // Tile columns of a section `sectionWidth` pixels wide.
    static int columnsFor(MenuLayoutMode mode, double sectionWidth);
    // List rows (without switches) instead of tiles: list mode from 768 px.
    static bool usesListRows(MenuLayoutMode mode, double windowWidth);
    MenuLayoutMode layoutMode() const { return m_layoutMode; }
    // Shows `mode` at once and stores it (a failing store is ignored).
    void setLayoutMode(MenuLayoutMode mode);
    // Reads the stored mode ("auto" when none or unreadable).
    void restoreLayoutPreference();

    // ---- content -------------------------------------------------------------------------
    const QList<MenuStockItem>& items() const { return m_model.rows(); }
    bool hasItems() const override { return !items().isEmpty(); }
    MenuStockListModel* model() { return &m_model; }
    const QHash<QString, QString>& categoryNames() const { return m_names; }
    QString categoryNameOf(const MenuStockItem& item) const;

    QList<StockTab> tabs() const { return m_tabs; }
    int selectedTab() const { return m_selectedTab; }
    StockTab currentTab() const;
    void setSelectedTab(int index);
    QString query() const { return m_query; }
    void setQuery(const QString& query);

    // Counted over every loaded item, whatever the search and tab.
    int featuredCount() const { return menu_stock::featuredCount(items()); }
    int totalCount() const { return int(items().size()); }
    // What the selected tab shows; empty when nothing is left.
    QList<StockSection> sections() const;
    // What sets the shape of the content: the sections with their items in
    // order, the skeleton and the form. The view rebuilds only when it changes.
    QString contentKey(const QList<StockSection>& sections, bool skeleton, bool listRows) const;
    // The category a list row names: the section's, or the item's own in a flat list.
    QString rowCategoryName(const StockSection& section, const MenuStockItem& item) const;
    // "No items in <tab>." on a category tab, else "No items found.".
    QString emptyText() const;

    // The price pills of a tile: the discounted price, the struck price and
    // the discount, or the price alone.
    static QList<MenuPill> tilePills(const MenuStockItem& item);
    // The pills of a list row: the price paid, the category, the discount.
    static QList<MenuPill> rowPills(const MenuStockItem& item, const QString& categoryName);

    // ---- switches ------------------------------------------------------------------------
    // Availability for the branch (restaurant-wide for an owner without a
    // branch); switching a featured item off unfeatures it too. Reloads.
    QCoro::Task<void> setAvailability(MenuStockItem item, bool value);
    // The featured flag, within the limit of six. Reloads.
    QCoro::Task<void> setFeatured(MenuStockItem item, bool value);
    bool isAvailabilityBusy(const QString& id) const;
    bool isFeaturedBusy(const QString& id) const;
    static QString availabilityAction(const QString& id) { return QStringLiteral("availability:") + id; }
    static QString featuredAction(const QString& id) { return QStringLiteral("featured:") + id; }

protected:
    void setItemMaps(const QList<Json>& maps) override;
    void afterLoad() override;

private:
    struct Scope {
        QString scope;
        QString branchId;
    };
    // None (and the refusal shown) for a branch manager without a branch.
    std::optional<Scope> switchScope();

    MenuLayoutMode m_layoutMode = MenuLayoutMode::automatic;
    MenuStockListModel m_model;
    QHash<QString, QString> m_names;
    QHash<QString, qint64> m_orders;
    QList<StockTab> m_tabs;
    int m_selectedTab = 0;
    QString m_query;
};

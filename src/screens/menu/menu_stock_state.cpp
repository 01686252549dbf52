/*
 * Holds the Menu & Stock page's state over the loaded menu: the layout mode (kept in the
 * preference store), the tab and search query that filter items into sections, and the pills of
 * each tile and row. After each applied load, afterLoad rebuilds the category names, the category
 * order and the tabs from the category documents and items. The availability and featured switches
 * write through MenuApiHandler under one ActionGuard ticket per item and action, then reload
 * silently. A write can be refused before it starts by a busy action, by a branch manager with no
 * branch, or by a featured rule.
 */
#include "screens/menu/menu_stock_state.h"

#include "client/menu_api_handler.h"
#include "helpers/uuid_helper.h"
#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "helpers/money_format.h"

#include <QPointer>

// ---- MenuStockState -------------------------------------------------------------------

MenuStockState::MenuStockState(QObject* parent)
    : MenuScreenState(parent)
    , m_model([](const MenuStockItem& item, int role) {
        // The model gives the item's name for the display role and an empty value for every other
        // role.
        return role == Qt::DisplayRole ? QVariant(item.name) : QVariant();
    })
{
    // The tab list is set from empty inputs, so it exists before the first load.
    m_tabs = menu_stock::buildTabs({}, {}, {});
}

QString MenuStockState::layoutModeName(MenuLayoutMode mode)
{
    // automatic, and any value outside the enum, fall to "auto". These names are both the stored
    // preference and part of the buttons' object names.
    switch (mode) {
    case MenuLayoutMode::grid3:
        return QStringLiteral("grid3");
    case MenuLayoutMode::grid4:
        return QStringLiteral("grid4");
    case MenuLayoutMode::list:
        return QStringLiteral("list");
    case MenuLayoutMode::automatic:
        break;
    }
    return QStringLiteral("auto");
}

MenuLayoutMode MenuStockState::layoutModeFromRaw(const QString& text)
{
    // Reverse of layoutModeName. Surrounding spaces are trimmed and matching is case-sensitive, so
    // anything else, such as "Grid3", reads as automatic.
    const QString t = text.trimmed();
    if (t == QLatin1String("grid3"))
        return MenuLayoutMode::grid3;
    if (t == QLatin1String("grid4"))
        return MenuLayoutMode::grid4;
    if (t == QLatin1String("list"))
        return MenuLayoutMode::list;
    return MenuLayoutMode::automatic;
}

int MenuStockState::columnsFor(MenuLayoutMode mode, double sectionWidth)
{
    // Worked cases: any mode under 760 gives 1; grid3 at 800 gives 3; automatic gives 2 at 800, 3
    // at 900 and 4 at 1300.
    if (sectionWidth < 760 || mode == MenuLayoutMode::list)
        return 1;
    if (mode == MenuLayoutMode::grid3)
        return 3;
    if (mode == MenuLayoutMode::grid4)
        return 4;
    if (sectionWidth < 880)
        return 2;
    return sectionWidth < 1280 ? 3 : 4;
}

bool MenuStockState::usesListRows(MenuLayoutMode mode, double windowWidth)
{
    // List mode on a window 700 wide stays in tiles, which columnsFor then lays out one per row.
    return windowWidth >= 768 && mode == MenuLayoutMode::list;
}

void MenuStockState::setLayoutMode(MenuLayoutMode mode)
{
    if (mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    emit changed();
    // A store that cannot be written keeps the choice for this visit only.
    PreferenceStore::instance().setString(layoutPreferenceKey, layoutModeName(mode));
}

void MenuStockState::restoreLayoutPreference()
{
    const std::optional<QString> stored = PreferenceStore::instance().getString(layoutPreferenceKey);
    // A state closed meanwhile is left as it is.
    if (isClosed())
        return;
    // A missing preference reads as auto, and an unchanged mode emits nothing.
    const MenuLayoutMode mode = layoutModeFromRaw(stored.value_or(QStringLiteral("auto")));
    if (mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    emit changed();
}

QString MenuStockState::categoryNameOf(const MenuStockItem& item) const
{
    return menu_stock::categoryName(item.categoryId, m_names);
}

StockTab MenuStockState::currentTab() const
{
    // An index outside the tabs falls back to the first tab, and with no tabs to a default
    // StockTab.
    return m_tabs.value(m_selectedTab, m_tabs.value(0));
}

void MenuStockState::setSelectedTab(int index)
{
    // Any index outside the tabs selects the first one.
    if (index < 0 || index >= m_tabs.size())
        index = 0;
    if (index == m_selectedTab)
        return;
    m_selectedTab = index;
    emit changed();
}

void MenuStockState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

QList<StockSection> MenuStockState::sections() const
{
    const StockTab tab = currentTab();
    // Items are filtered by the tab's id, the category names and the query. No match gives no
    // sections, which the page shows as the empty text.
    const QList<MenuStockItem> shown = menu_stock::filterByTab(items(), tab.id, m_names, m_query);
    if (shown.isEmpty())
        return {};
    // A category tab shows one untitled section. Other tabs group the items under category titles,
    // in the category order.
    if (tab.id.startsWith(QLatin1String("cat:")))
        return {StockSection{QString(), shown}};
    QList<StockSection> list;
    for (const StockCategoryGroup& group : menu_stock::groupByCategory(shown, m_names, m_orders))
        list.append({group.name, group.items});
    return list;
}

QString MenuStockState::emptyText() const
{
    const StockTab tab = currentTab();
    if (tab.id.startsWith(QLatin1String("cat:")))
        return QStringLiteral("No items in ") + tab.label + QLatin1Char('.');
    return noItemsText;
}

QList<MenuPill> MenuStockState::tilePills(const MenuStockItem& item)
{
    // Without a discount, the tile has a single plain price pill. With one, it has the paid price
    // on the accent, the struck MRP and the percent.
    if (!item.showsDiscount())
        return {{money::plain(item.price), MenuPill::Kind::price, false}};
    return {{money::plain(item.discountedPrice()), MenuPill::Kind::price, true},
        {QStringLiteral("MRP ") + money::plain(item.price), MenuPill::Kind::struckPrice, false},
        {QStringLiteral("Discount %1%").arg(item.discountPercent), MenuPill::Kind::discount, false}};
}

QList<MenuPill> MenuStockState::rowPills(const MenuStockItem& item, const QString& categoryName)
{
    // Rows always show the price paid and the category, plus the percent when discounted, but
    // never the struck price.
    QList<MenuPill> pills{{money::plain(item.showsDiscount() ? item.discountedPrice() : item.price), MenuPill::Kind::price,
                              item.showsDiscount()},
        {categoryName, MenuPill::Kind::category, false}};
    if (item.showsDiscount())
        pills.append({QStringLiteral("Discount %1%").arg(item.discountPercent), MenuPill::Kind::discount, false});
    return pills;
}

void MenuStockState::setItemMaps(const QList<Json>& maps)
{
    QList<MenuStockItem> items;
    items.reserve(maps.size());
    for (const Json& map : maps)
        items.append(MenuStockItem::fromMap(map));
    // The model's rows are keyed by item id.
    m_model.setRows(items, [](const MenuStockItem& item) { return item.id; });
}

void MenuStockState::afterLoad()
{
    // Names and order come from the category documents of the same load, so the tabs match the
    // items just read.
    m_names = menu_stock::categoryNamesFromDocs(categoryDocs());
    m_orders = menu_stock::categoryOrderFromDocs(categoryDocs());
    m_tabs = menu_stock::buildTabs(items(), m_names, m_orders);
    // A tab that the reload removed falls back to "All".
    if (m_selectedTab >= m_tabs.size())
        m_selectedTab = 0;
}

bool MenuStockState::isAvailabilityBusy(const QString& id) const { return actions().isBusy(availabilityAction(id)); }

bool MenuStockState::isFeaturedBusy(const QString& id) const { return actions().isBusy(featuredAction(id)); }

std::optional<MenuStockState::Scope> MenuStockState::switchScope()
{
    // A branch id that is a UUID writes to that branch alone.
    const std::optional<QString> id = branchId();
    if (id && UuidHelper::isUuid(*id))
        return Scope{QStringLiteral("BRANCH"), *id};
    // Only an owner changes a flag in every branch at once.
    const auto& profile = AdminSession::instance().profile();
    if (profile && profile->role == AdminRole::branchManager) {
        report(UserMessage::warning(selectBranchFirstText));
        return std::nullopt;
    }
    // The TENANT scope goes with an empty branch id.
    return Scope{QStringLiteral("TENANT"), QString()};
}

QCoro::Task<void> MenuStockState::setAvailability(MenuStockItem item, bool value)
{
    // A switch still busy for the same item ignores the new request rather than queuing it.
    if (isClosed() || isAvailabilityBusy(item.id))
        co_return;
    const std::optional<Scope> scope = switchScope();
    if (!scope)
        co_return;
    // A null ticket means the action could not begin, so nothing is written.
    ActionGuard::Ticket ticket = actions().begin(availabilityAction(item.id));
    if (!ticket)
        co_return;
    // item is a by-value parameter, so the coroutine frame holds its own copy. self turns null if
    // the state is deleted during an await, and each step after an await checks it.
    QPointer self = this;
    ActionGuard::Ticket unfeaturing;
    bool changedOnBackend = false;
    std::exception_ptr failure;
    try {
        const QString token = co_await accessToken();
        ItemAvailabilityUpdate update{item.id, value, scope->scope, scope->branchId};
        const auto setFlag = [&] { return MenuApiHandler::instance().setItemAvailability(token, update); };
        co_await write(setFlag);
        changedOnBackend = true;
        // The unfeature write runs only after a successful off write on a featured item. Its
        // ticket is taken only while the state is still open, and it lives until the coroutine
        // ends.
        if (!value && item.isFeatured) {
            // An item that goes off the menu leaves the featured ones too.
            if (self && !self->isClosed())
                unfeaturing = actions().begin(featuredAction(item.id));
            ItemFeaturedUpdate unfeature{item.id, false, scope->scope, scope->branchId};
            const auto clearFlag = [&] { return MenuApiHandler::instance().setItemFeatured(token, unfeature); };
            co_await write(clearFlag);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    // After a change on the backend the page shows it, whatever followed.
    if (changedOnBackend) {
        // A failed unfeature still leads to a reload, because the availability change went
        // through; the failure is reported after the reload.
        co_await loadData(true);
        if (!self || isClosed())
            co_return;
    }
    if (failure)
        reportFailure(genericFailureText, failure);
}

QCoro::Task<void> MenuStockState::setFeatured(MenuStockItem item, bool value)
{
    if (isClosed() || isFeaturedBusy(item.id))
        co_return;
    // Featuring is refused for an unavailable item, and for a new featured item once the count has
    // reached featuredLimit. Unfeaturing, or sending true for an item already featured, is never
    // limited.
    if (value && !item.isAvailable) {
        reportInfo(unavailableFeatureText);
        co_return;
    }
    if (value && !item.isFeatured && featuredCount() >= featuredLimit) {
        reportInfo(featureLimitText);
        co_return;
    }
    const std::optional<Scope> scope = switchScope();
    if (!scope)
        co_return;
    ActionGuard::Ticket ticket = actions().begin(featuredAction(item.id));
    if (!ticket)
        co_return;
    QPointer self = this;
    std::exception_ptr failure;
    try {
        const QString token = co_await accessToken();
        ItemFeaturedUpdate update{item.id, value, scope->scope, scope->branchId};
        const auto setFlag = [&] { return MenuApiHandler::instance().setItemFeatured(token, update); };
        co_await write(setFlag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    // A successful write reloads silently; a failed one is reported without a reload.
    if (!failure) {
        co_await loadData(true);
        if (!self || isClosed())
            co_return;
    } else {
        reportFailure(genericFailureText, failure);
    }
}

QString MenuStockState::contentKey(const QList<StockSection>& sections, bool skeleton, bool listRows) const
{
    QStringList key{QString::number(skeleton), QString::number(listRows), layoutModeName(m_layoutMode)};
    for (const StockSection& section : sections) {
        key << section.title + QStringLiteral("=%1").arg(section.items.size());
        for (const MenuStockItem& item : section.items)
            key << item.id;
    }
    return key.join(QLatin1Char('\n'));
}

QString MenuStockState::rowCategoryName(const StockSection& section, const MenuStockItem& item) const
{
    // In a category tab the section is untitled, so the row names the item's own category;
    // otherwise it names the section's title.
    return section.title.isEmpty() ? categoryNameOf(item) : section.title;
}

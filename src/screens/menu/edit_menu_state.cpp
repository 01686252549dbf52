/*
 * EditMenuState turns the loaded items, the search text and the selected chip into the rows of a
 * keyed list model. A load arrives through the setItemMaps and afterLoad overrides; setQuery and
 * selectCategory change one input, rebuild the rows through refreshRows and emit changed(). The
 * item editor and the template manager are reached only through the callbacks set from outside.
 * When one of them closes, the state reloads silently and, for a saved item, reports success.
 */
#include "screens/menu/edit_menu_state.h"

#include "helpers/money_format.h"

#include <QPointer>

// ---- EditMenuState ----------------------------------------------------------------------

EditMenuState::EditMenuState(QObject* parent)
    : MenuScreenState(parent)
    , m_model([](const MenuItemRow& row, int role) {
        // The model's data function answers only the display role, with the item's name; every
        // other role gets an empty QVariant.
        return role == Qt::DisplayRole ? QVariant(row.item.name) : QVariant();
    })
{
}

QList<MenuCategory> EditMenuState::categories() const
{
    return menu_catalog::mergeCategories(m_items, categoryDocs());
}

QList<MenuCategory> EditMenuState::chips() const
{
    QList<MenuCategory> list = categories();
    // Items of the "other" category get no chip, but "All" still lists them.
    list.removeIf([](const MenuCategory& c) { return c.key == QLatin1String("other"); });
    return list;
}

QString EditMenuState::chipLabel(const MenuCategory& category)
{
    const QString name = category.name.trimmed();
    // A blank or whitespace-only name falls back to the label for the key; a non-blank name is
    // returned untrimmed.
    return name.isEmpty() ? menu_catalog::categoryLabel(category.key) : category.name;
}

bool EditMenuState::isChipSelected(const MenuCategory& chip) const
{
    // Under "All" no chip is highlighted.
    if (m_selectedCategoryKey == allKey)
        return false;
    const QString key = menu_catalog::sanitizeCategoryKeyInput(m_selectedCategoryKey);
    // A selection that sanitizes to empty counts as "other", which chips() never offers, so no
    // chip is highlighted then either.
    return chip.key == (key.isEmpty() ? QStringLiteral("other") : key);
}

QList<MenuPill> EditMenuState::pillsFor(const MenuItemRecord& item, const QString& categoryName)
{
    QList<MenuPill> pills;
    // A discounted item gets three pills: the discounted price (the only one flagged true), the
    // struck "MRP" price and the percentage. Any other item gets one plain price pill. The
    // category pill always comes last.
    if (item.showsDiscount()) {
        pills.append({money::plain(item.discountedPrice()), MenuPill::Kind::price, true});
        pills.append({QStringLiteral("MRP ") + money::plain(item.price), MenuPill::Kind::struckPrice, false});
        pills.append({QStringLiteral("Discount %1%").arg(item.discountPercent), MenuPill::Kind::discount, false});
    } else {
        pills.append({money::plain(item.price), MenuPill::Kind::price, false});
    }
    pills.append({categoryName, MenuPill::Kind::category, false});
    return pills;
}

void EditMenuState::setQuery(const QString& query)
{
    // The comparison uses the raw text, so "pizza" followed by "pizza " still rebuilds, although
    // visibleItems trims the query.
    if (query == m_query)
        return;
    m_query = query;
    refreshRows();
    emit changed();
}

void EditMenuState::selectCategory(const QString& key)
{
    // An empty key means "All".
    const QString next = key.isEmpty() ? allKey : key;
    if (next == m_selectedCategoryKey)
        return;
    m_selectedCategoryKey = next;
    refreshRows();
    emit changed();
}

QList<MenuItemRecord> EditMenuState::visibleItems() const
{
    // The trimmed query is matched case-insensitively as a substring. An empty query keeps every
    // item.
    const QString q = m_query.trimmed().toLower();
    QList<MenuItemRecord> kept;
    for (const MenuItemRecord& item : m_items) {
        // The raw category id is searched, not the category's name.
        if (q.isEmpty() || item.name.toLower().contains(q) || item.description.toLower().contains(q)
            || item.categoryId.toLower().contains(q))
            kept.append(item);
    }
    if (m_selectedCategoryKey == allKey)
        return menu_catalog::sortForAllCategory(kept, categories());
    // Both the selection and each item's categoryId go through categoryKey, so they are compared
    // in the same normalized form.
    const QString key = menu_catalog::categoryKey(m_selectedCategoryKey);
    kept.removeIf([&](const MenuItemRecord& item) { return menu_catalog::categoryKey(item.categoryId) != key; });
    // The sort is stable, so items with equal names keep their loaded order.
    std::stable_sort(kept.begin(), kept.end(), [](const MenuItemRecord& a, const MenuItemRecord& b) {
        return menu_catalog::naturalCompare(a.name, b.name) < 0;
    });
    return kept;
}

void EditMenuState::setItemMaps(const QList<Json>& maps)
{
    // The list is replaced as a whole. The rows are rebuilt by afterLoad, not here.
    m_items.clear();
    m_items.reserve(maps.size());
    for (const Json& map : maps)
        m_items.append(MenuItemRecord::fromMap(map));
}

void EditMenuState::afterLoad()
{
    // A chip whose category went away in the reload falls back to "All".
    if (m_selectedCategoryKey != allKey) {
        const QString key = menu_catalog::categoryKey(m_selectedCategoryKey);
        const QList<MenuCategory> list = chips();
        // Because chips() drops "other", a selection of "other" always falls back to "All" after a
        // load.
        const bool present
            = std::any_of(list.cbegin(), list.cend(), [&](const MenuCategory& c) { return c.key == key; });
        if (!present)
            m_selectedCategoryKey = allKey;
    }
    refreshRows();
}

void EditMenuState::refreshRows()
{
    const QList<MenuCategory> merged = categories();
    const QHash<QString, QString> names = menu_catalog::categoryNamesWithFallback(merged, categoryDocs());
    QList<MenuItemRow> rows;
    for (const MenuItemRecord& item : visibleItems())
        rows.append({item, menu_catalog::categoryNameFromKey(item.categoryId, names)});
    // Keying by item id lets the model update only the rows that differ.
    m_model.setRows(rows, [](const MenuItemRow& row) { return row.item.id; });
}

QCoro::Task<void> EditMenuState::openNewItem() { return openEditor(std::nullopt); }

QCoro::Task<void> EditMenuState::openItem(MenuItemRecord item) { return openEditor(std::move(item)); }

QCoro::Task<void> EditMenuState::openEditor(std::optional<MenuItemRecord> item)
{
    // Without an editor callback, or once the state is closed, nothing opens.
    if (!m_openEditor || isClosed())
        co_return;
    // The QPointer detects a state destroyed while the editor was open, so no member is touched
    // after that.
    QPointer self = this;
    const bool isNew = !item.has_value();
    // The editor receives copies of the items and categories as they stand when it opens.
    EditMenuItemArgs args{std::move(item), m_items, categories()};
    const EditorOutcome outcome = co_await m_openEditor(std::move(args));
    // An editor closed without a change causes no reload and no message.
    if (!self || isClosed() || !outcome.changed)
        co_return;
    co_await loadData(true);
    if (!self || isClosed())
        co_return;
    const QString text = isNew ? itemAddedText : itemUpdatedText;
    // A non-empty note is appended after one space.
    reportSuccess(outcome.note.isEmpty() ? text : text + QLatin1Char(' ') + outcome.note);
}

QCoro::Task<void> EditMenuState::openTemplateManager()
{
    if (!m_openTemplates || isClosed())
        co_return;
    QPointer self = this;
    co_await m_openTemplates();
    if (!self || isClosed())
        co_return;
    // The reload runs whenever the manager closes, whether or not anything changed.
    co_await loadData(true);
}

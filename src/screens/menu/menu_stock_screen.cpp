/*
 * Builds the Menu & Stock page over a MenuStockState and redraws it on each of the state's changed
 * signals, on show and on resize. refresh sets the header parts (subtitle, counts, layout buttons,
 * tabs), then calls syncContent, which compares a content key from the state with the one last
 * shown: an equal key updates the shown tiles or rows in place, and a new key clears the sections
 * and rebuilds them. Tiles and rows are pooled by item id, so a rebuild reuses each item's widget
 * and frees only those no longer shown. Pooled widgets are reparented to the page before the old
 * sections are deleted, so they outlive their grids.
 */
#include "screens/menu/menu_stock_screen.h"

#include "screens/menu/menu_stock_tiles.h"
#include "screens/menu/menu_widgets.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/screen_body.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One button of the layout selector. The array's order is the buttons' order, left to right, with
// a one-pixel divider between each pair.
struct LayoutOption {
    MenuLayoutMode mode;
    const char* label;
    MenuIcon icon;
};
const LayoutOption layoutOptions[] = {{MenuLayoutMode::automatic, "Auto", MenuIcon::dashboard},
    {MenuLayoutMode::grid3, "3 / Row", MenuIcon::columns}, {MenuLayoutMode::grid4, "4 / Row", MenuIcon::grid},
    {MenuLayoutMode::list, "List", MenuIcon::rows}};

// A tinted pill with an icon and a count ("Featured 3/6", "Total 40").
QWidget* statPill(const QIcon& icon, const QColor& tint, PlainLabel** label)
{
    // The fill takes the tint at alpha 30 and the border at alpha 90 (of 255), so one colour gives
    // both. The count label is handed back through label for refresh to fill.
    auto* pill = CardPanel::box(QColor(tint.red(), tint.green(), tint.blue(), 30), 16, QColor(tint.red(), tint.green(), tint.blue(), 90));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    auto* glyph = new QLabel;
    glyph->setPixmap(icon.pixmap(16, 16));
    row->addWidget(glyph);
    *label = ui::label(QString(), ui::strongStyle().withSize(13).withColor(AppColors::text));
    row->addWidget(*label);
    return pill;
}

} // namespace


MenuStockScreen::MenuStockScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new MenuStockState(this))
{
    // The changed connection comes before restoreLayoutPreference and start, so a restored mode or
    // an early state change already redraws. build runs first because refresh reads every widget
    // it creates, and the closing refresh draws the first frame even when nothing has emitted.
    connect(m_state, &MenuStockState::changed, this, &MenuStockScreen::refresh);
    // Only tiles follow busy changes: refreshBusy maps the action id back to a pooled tile.
    connect(&m_state->actions(), &ActionGuard::busyChanged, this,
        [this](const QString& id, bool) { refreshBusy(id); });
    AppFeedback::follow(this, m_state);
    build();
    m_state->restoreLayoutPreference();
    m_state->start();
    refresh();
}

// Closes the state while it still exists; as a child of the page it is deleted after this body
// runs.
MenuStockScreen::~MenuStockScreen() { m_state->close(); }

// Buttons are keyed by the mode's int value; a mode with no button gives null.
AppIconButton* MenuStockScreen::layoutButton(MenuLayoutMode mode) const { return m_layoutButtons.value(int(mode)); }

void MenuStockScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new ScreenBody(QStringLiteral("Menu & Stock"), DrawerDest::menuStock, this);
    m_body->setMaxContentWidth(1060, 920);
    outer->addWidget(m_body);

    // The refresh action runs a silent load, so the shown items stay on screen while it runs.
    AppIconButton* refreshButton = m_body->addRefreshAction([this] { return m_state->loadData(true); });
    refreshButton->setObjectName(QStringLiteral("menuRefreshButton"));

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setSpacing(10);
    m_search = new MenuSearchField;
    connect(m_search, &MenuSearchField::textChanged, m_state, &MenuStockState::setQuery);
    headerLayout->addWidget(m_search);

    m_statRow = new QWidget;
    auto* stats = new QHBoxLayout(m_statRow);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(8);
    m_featuredPill = statPill(glyphIcon(glyph::Star, AppColors::amberAccent), AppColors::amberAccent, &m_featuredCount);
    m_featuredCount->setObjectName(QStringLiteral("featuredCount"));
    m_totalPill = statPill(menuIcon(MenuIcon::boxes, AppColors::text), AppColors::text, &m_totalCount);
    m_totalCount->setObjectName(QStringLiteral("totalCount"));
    stats->addWidget(m_featuredPill);
    stats->addWidget(m_totalPill);
    stats->addStretch(1);
    m_layoutSelector = buildLayoutSelector();
    stats->addWidget(m_layoutSelector);
    headerLayout->addWidget(m_statRow);

    m_tabs = new ChipTabBar;
    m_tabs->setObjectName(QStringLiteral("stockTabs"));
    // setTabs and setCurrentIndex in refresh also fire currentChanged. m_syncingTabs keeps those
    // echoes from being sent back to the state as a user's choice.
    connect(m_tabs, &ChipTabBar::currentChanged, this, [this](int index) {
        if (!m_syncingTabs)
            m_state->setSelectedTab(index);
    });
    headerLayout->addWidget(m_tabs);
    m_body->setHeader(header);

    m_sections = new QWidget;
    m_sectionsLayout = new QVBoxLayout(m_sections);
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionsLayout->setSpacing(10);
    m_body->contentLayout()->addWidget(m_sections);
    // The page's empty text, and a failed first read with Retry.
    m_message = new MessageState;
    m_body->contentLayout()->addWidget(m_message);
    m_failure = new LoadFailureView(m_state);
    m_failure->setObjectName(QStringLiteral("menuLoadError"));
    m_body->contentLayout()->addWidget(m_failure);
    m_failure->addContent(m_sections);
}

QWidget* MenuStockScreen::buildLayoutSelector()
{
    auto* box = CardPanel::box(AppColors::surface, 12, AppColors::border);
    box->setObjectName(QStringLiteral("layoutSelector"));
    auto* selector = new QHBoxLayout(box);
    selector->setContentsMargins(4, 3, 4, 3);
    selector->setSpacing(2);
    // The flag puts a divider before every button but the first, so four options give three
    // dividers.
    bool first = true;
    for (const LayoutOption& option : layoutOptions) {
        if (!first) {
            auto* line = CardPanel::box(AppColors::border, 0);
            line->setFixedSize(1, 20);
            selector->addWidget(line);
        }
        first = false;
        const MenuLayoutMode mode = option.mode;
        auto* button = new AppIconButton(AppIcon(menuIcon(option.icon, AppColors::textSubtle)),
            [this, mode] { m_state->setLayoutMode(mode); });
        // Object names such as layout:grid4 come from layoutModeName, the same names the layout
        // preference is stored under.
        button->setObjectName(QStringLiteral("layout:") + MenuStockState::layoutModeName(mode));
        button->setToolTip(QString::fromLatin1(option.label));
        button->setFixedSize(34, 30);
        m_layoutButtons.insert(int(mode), button);
        selector->addWidget(button);
    }
    return box;
}

bool MenuStockScreen::useListRows() const
{
    // Rows replace tiles only in list mode on a window at least 768 wide; a narrower window keeps
    // tiles even in list mode.
    return MenuStockState::usesListRows(m_state->layoutMode(), AdaptiveAdminScaffold::windowWidthOf(this));
}

void MenuStockScreen::refresh()
{
    m_body->topBar()->setSubtitle(m_state->subtitle());
    // The tablet width decides both the search field's height and whether the layout selector
    // shows at all.
    const bool wide = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    m_search->setFieldHeight(wide ? 46 : 50);
    // Counts of a menu not read are not counts of none.
    const bool unread = m_state->loadFailed() || m_state->showsSkeleton();
    // While unread, both counts show the unread figure instead of a number. For example, a failed
    // first load shows Total followed by that figure, not Total 0.
    const auto count = [unread](int n) { return unread ? ScreenState::unreadFigure : QString::number(n); };
    m_featuredCount->setText(
        QStringLiteral("Featured %1/%2").arg(count(m_state->featuredCount())).arg(MenuStockState::featuredLimit));
    m_totalCount->setText(QStringLiteral("Total %1").arg(count(m_state->totalCount())));
    m_layoutSelector->setVisible(wide);
    // Only the current mode's button gets the secondary background. The others are set back to
    // transparent, so a change of mode moves the highlight.
    for (auto it = m_layoutButtons.cbegin(); it != m_layoutButtons.cend(); ++it) {
        AppButtonStyle style;
        const bool current = it.key() == int(m_state->layoutMode());
        style.background = current ? AppColors::secondary : QColor(Qt::transparent);
        style.radius = 8;
        it.value()->setButtonStyle(style);
    }

    QStringList labels;
    for (const StockTab& tab : m_state->tabs())
        labels << tab.label;
    m_syncingTabs = true;
    // The tab bar is rebuilt only when the label list changes, so a plain redraw does not reset
    // it. Each label that contains "featured", in any letter case, gets the star glyph.
    if (labels != m_tabLabels) {
        m_tabs->setTabs(labels);
        m_tabLabels = labels;
        for (int i = 0; i < labels.size(); ++i) {
            if (labels.at(i).toLower().contains(QLatin1String("featured")))
                m_tabs->setGlyph(i, glyph::Star);
        }
    }
    // The index is set on every refresh, including right after a rebuild of the tabs.
    m_tabs->setCurrentIndex(m_state->selectedTab());
    m_syncingTabs = false;
    syncContent();
}

void MenuStockScreen::syncContent()
{
    // While placeholders show, no sections are read. The key then holds only the skeleton and list
    // flags and the layout mode.
    const bool skeleton = m_state->showsSkeleton();
    const bool listRows = useListRows();
    const QList<StockSection> sections = skeleton ? QList<StockSection>{} : m_state->sections();
    const QString signature = m_state->contentKey(sections, skeleton, listRows);
    // An equal key means the same sections and items in the same order; only texts and flags can
    // differ. So the widgets are updated in place and none is rebuilt.
    if (signature == m_shownStructure) {
        updateShownItems(sections, listRows);
        if (!skeleton)
            syncMessage(sections);
        return;
    }
    m_shownStructure = signature;
    clearSections();
    // Placeholders clear the empty text, so it never shows under them.
    if (skeleton) {
        m_message->clear();
        showSkeleton(listRows);
        return;
    }
    // Collects the ids placed in this build; dropUnused frees the pooled widgets not among them.
    QSet<QString> used;
    for (const StockSection& section : sections) {
        // An untitled section (a category tab) gets no header.
        if (!section.title.isEmpty())
            m_sectionsLayout->addWidget(stockSectionHeader(section.title, int(section.items.size())));
        if (listRows)
            addRows(section, &used);
        else
            addGrid(section, &used);
    }
    dropUnused(used, listRows);
    syncMessage(sections);
}

void MenuStockScreen::syncMessage(const QList<StockSection>& sections)
{
    // A failed read is said by the failure view, not as an empty menu.
    if (!sections.isEmpty() || m_state->loadFailed())
        m_message->clear();
    else
        m_message->showEmpty(m_state->emptyText());
}

void MenuStockScreen::updateShownItems(const QList<StockSection>& sections, bool listRows)
{
    // Same items in the same places: only their texts and flags change.
    for (const StockSection& section : sections) {
        // The pools are read with value, which gives null for an absent id, so a missing widget is
        // skipped, not created.
        for (const MenuStockItem& item : section.items) {
            if (listRows) {
                if (MenuStockRow* row = m_rowPool.value(item.id))
                    row->setItem(item, m_state->rowCategoryName(section, item));
            } else if (MenuStockTile* tile = m_tilePool.value(item.id)) {
                tile->setItem(item);
            }
        }
    }
}

void MenuStockScreen::clearSections()
{
    // Pooled tiles and rows leave the old sections before those go.
    for (auto& tile : m_tilePool) {
        // Reparenting to the page keeps a tile alive when its grid is deleted below. Hiding it
        // keeps it off screen until a section takes it again. A null entry is a widget already
        // deleted.
        if (tile) {
            tile->hide();
            tile->setParent(this);
        }
    }
    for (auto& row : m_rowPool) {
        if (row) {
            row->hide();
            row->setParent(this);
        }
    }
    // Grid placeholders are children of a grid deleted below, so only the list is cleared here.
    m_skeletonTiles.clear();
    // Rows sit in the layout directly and are spared by type. Every other widget (headers, grids,
    // list placeholders) is deleted.
    while (QLayoutItem* item = m_sectionsLayout->takeAt(0)) {
        if (!qobject_cast<MenuStockRow*>(item->widget()))
            delete item->widget();
        delete item;
    }
}

void MenuStockScreen::showSkeleton(bool listRows)
{
    // Six placeholders in either layout. List ones go straight into the layout; grid ones go into
    // a grid in the current mode. Only the grid ones are recorded in m_skeletonTiles.
    if (listRows) {
        for (int i = 0; i < 6; ++i)
            m_sectionsLayout->addWidget(stockSkeletonTile(true));
        return;
    }
    auto* grid = new StockTileGrid;
    grid->setMode(m_state->layoutMode());
    QList<QWidget*> shapes;
    for (int i = 0; i < 6; ++i)
        shapes << stockSkeletonTile(false);
    grid->setTiles(shapes);
    m_skeletonTiles = shapes;
    m_sectionsLayout->addWidget(grid);
}

void MenuStockScreen::addRows(const StockSection& section, QSet<QString>* used)
{
    for (const MenuStockItem& item : section.items) {
        // operator[] inserts a null entry for a new id, which the next line fills with a new row;
        // an existing row is reused.
        QPointer<MenuStockRow>& row = m_rowPool[item.id];
        if (!row)
            row = new MenuStockRow;
        row->setItem(item, m_state->rowCategoryName(section, item));
        // Rows are added to the sections layout itself, not to a grid, which is why clearSections
        // can spare them by type.
        m_sectionsLayout->addWidget(row);
        row->show();
        used->insert(item.id);
    }
}

void MenuStockScreen::addGrid(const StockSection& section, QSet<QString>* used)
{
    // Each section gets its own grid. The grid is deleted on the next rebuild; its tiles are not.
    auto* grid = new StockTileGrid;
    grid->setMode(m_state->layoutMode());
    QList<QWidget*> tiles;
    for (const MenuStockItem& item : section.items) {
        QPointer<MenuStockTile>& tile = m_tilePool[item.id];
        if (!tile)
            tile = new MenuStockTile(m_state);
        tile->setItem(item);
        tiles << tile.data();
        used->insert(item.id);
    }
    grid->setTiles(tiles);
    m_sectionsLayout->addWidget(grid);
}

namespace {

// Drops from `pool` what is no longer shown (everything, when `kept` is false).
template<typename Widget>
void dropFromPool(QHash<QString, QPointer<Widget>>& pool, const QSet<QString>& used, bool kept)
{
    // erase returns the next iterator, so the loop advances only past a kept entry. An entry goes
    // when its widget is gone, when its id was not placed, or when the whole pool is unused: in
    // list mode every tile goes, and in tile mode every row goes.
    for (auto it = pool.begin(); it != pool.end();) {
        if (!it.value() || !used.contains(it.key()) || !kept) {
            if (it.value())
                it.value()->deleteLater();
            it = pool.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void MenuStockScreen::dropUnused(const QSet<QString>& used, bool listRows)
{
    dropFromPool(m_tilePool, used, !listRows);
    dropFromPool(m_rowPool, used, listRows);
}

void MenuStockScreen::refreshBusy(const QString& actionId)
{
    // The item id is read after the first colon: an action id "x:42" gives "42". With no colon,
    // indexOf gives -1 and the whole id is used. Rows have no busy state here.
    const qsizetype colon = actionId.indexOf(QLatin1Char(':'));
    const QString id = actionId.mid(colon + 1);
    if (MenuStockTile* tile = m_tilePool.value(id))
        tile->refreshBusy();
}

QList<MenuStockTile*> MenuStockScreen::tiles() const
{
    QList<MenuStockTile*> list;
    // Tiles are found through the grids, and qobject_cast skips the grid placeholders, so a
    // skeleton yields none.
    for (StockTileGrid* grid : grids()) {
        for (QWidget* w : grid->tiles()) {
            if (auto* tile = qobject_cast<MenuStockTile*>(w))
                list << tile;
        }
    }
    return list;
}

QList<MenuStockRow*> MenuStockScreen::rows() const
{
    QList<MenuStockRow*> list;
    // Only direct widgets of the layout can be rows. List placeholders are not MenuStockRow and
    // are left out.
    for (int i = 0; i < m_sectionsLayout->count(); ++i) {
        if (auto* row = qobject_cast<MenuStockRow*>(m_sectionsLayout->itemAt(i)->widget()))
            list << row;
    }
    return list;
}

QList<StockTileGrid*> MenuStockScreen::grids() const
{
    QList<StockTileGrid*> list;
    for (int i = 0; i < m_sectionsLayout->count(); ++i) {
        if (auto* grid = qobject_cast<StockTileGrid*>(m_sectionsLayout->itemAt(i)->widget()))
            list << grid;
    }
    return list;
}

QStringList MenuStockScreen::sectionTitles() const
{
    QStringList titles;
    // Searches every descendant of the sections widget for labels with the object name
    // stockSectionTitle.
    for (auto* label : m_sections->findChildren<PlainLabel*>(QStringLiteral("stockSectionTitle")))
        titles << label->text();
    return titles;
}

MenuStockTile* MenuStockScreen::tile(const QString& name) const
{
    // Returns the first tile whose item has that name, or null when none does.
    for (MenuStockTile* t : tiles()) {
        if (t->item().name == name)
            return t;
    }
    return nullptr;
}

// True while grid placeholders are on screen, as m_skeletonTiles records, or while the state would
// show placeholders.
bool MenuStockScreen::showsSkeleton() const { return !m_skeletonTiles.isEmpty() || (m_state->showsSkeleton()); }

void MenuStockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The redraw comes before the branch check, which may start a silent reload for a changed
    // branch.
    refresh();
    m_state->checkBranch();
}

void MenuStockScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // List rows and the layout selector depend on the window's width.
    refresh();
}

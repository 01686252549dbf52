/*
 * The Edit Menu page: a header with a search field and category chips, a duplicate-name warning,
 * placeholder cards while loading, a list of tappable item tiles, an empty message, a failure view
 * with Retry, and a bottom bar with Manage Templates and Add Item. EditMenuState holds the data
 * and the screen only draws it: it hands the state callbacks that push the item editor and the
 * template screen, redraws through refresh on each changed signal, and re-lays itself out through
 * arrange on show and resize. MenuItemTileList keeps one tile per row of the state's model, in the
 * same order in both its list and its layout. It follows inserts, removals, moves and data changes
 * row by row, and rebuilds every tile only on a model reset or a change of compactness.
 */
#include "screens/menu/edit_menu_screen.h"

#include "screens/menu/edit_menu_item_screen.h"
#include "screens/menu/menu_widgets.h"
#include "screens/templates/template_screen.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/keyboard_habits.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/screen_body.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Side of the item picture in pixels, shared by the tile's image slot and the placeholder card so
// both have the same size: 58 when compact, 74 otherwise.
int thumbSize(bool compact) { return compact ? 58 : 74; }

// A placeholder card while the menu loads: a rounded square and three bars.
QWidget* skeletonCard(bool compact)
{
    auto* card = new CardPanel;
    card->setPadding(QMargins(12, 12, 12, 12));
    card->setRadius(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Each placeholder gets a fixed size so the layouts cannot stretch or shrink the bars.
    const auto shape = [](int w, int h, qreal radius) {
        auto* s = new AppSkeleton(w, h, AppSkeleton::Shape::Rectangle, radius);
        s->setFixedSize(w, h);
        return s;
    };
    // Aligned to the top, as the real tile aligns its image slot.
    row->addWidget(shape(thumbSize(compact), thumbSize(compact), 12.0), 0, Qt::AlignTop);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(8);
    bars->addWidget(shape(160, 14, 7.0), 0, Qt::AlignLeft);
    bars->addWidget(shape(220, 10, 5.0), 0, Qt::AlignLeft);
    bars->addWidget(shape(80, 14, 7.0), 0, Qt::AlignLeft);
    bars->addStretch();
    row->addLayout(bars, 1);
    card->bodyLayout()->addLayout(row);
    return card;
}

} // namespace

// ---- MenuItemTile ------------------------------------------------------------------------

MenuItemTile::MenuItemTile(bool compact, QWidget* parent)
    : TapTile(CardPanel::Tone::surface, parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("menuItemTile"));
    setRadius(16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 10 : 12, compact ? 10 : 12, compact ? 8 : 10, compact ? 10 : 12);
    row->setSpacing(compact ? 10 : 12);
    // The slot has a fixed size so a picture that is still loading or gets replaced never moves
    // the texts; setRow adds each new picture to the slot's layout.
    m_imageSlot = new QWidget;
    m_imageSlot->setFixedSize(thumbSize(compact), thumbSize(compact));
    auto* slotLayout = new QVBoxLayout(m_imageSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_imageSlot, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(compact ? 4 : 6);
    m_name = menuText(appFont(compact ? 15 : 16, 800), AppColors::text, 1);
    m_description = menuText(appFont(compact ? 12.5 : 13, 500), AppColors::textMuted, compact ? 2 : 4);
    m_pills = new MenuPillRow(compact);
    column->addWidget(m_name);
    column->addWidget(m_description);
    column->addSpacing(2);
    column->addWidget(m_pills);
    row->addLayout(column, 1);

    // The chevron is only drawn: it takes no focus and lets mouse events through, so a tap on it
    // reaches the tile itself.
    auto* chevronIcon = new AppIconButton(glyph::ChevronRight);
    chevronIcon->setFocusPolicy(Qt::NoFocus);
    chevronIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevronIcon->setFixedSize(24, 24);
    AppButtonStyle style;
    style.foreground = AppColors::iconGrey;
    chevronIcon->setButtonStyle(style);
    row->addWidget(chevronIcon, 0, Qt::AlignVCenter);
}

void MenuItemTile::setRow(const MenuItemRow& row)
{
    // The picture widget is rebuilt only for a tile's first row, or when the address or the
    // version token changes. Example: the same address with a new token after a re-upload rebuilds
    // it, while a renamed item keeps its loaded picture.
    const bool newImage = !m_hasRow || row.item.imageUrl != m_row.item.imageUrl
        || row.item.imageVersionToken() != m_row.item.imageVersionToken();
    m_row = row;
    m_hasRow = true;
    keyboard_habits::showsRecord(this, row.item.id);
    setAccessibleName(row.item.name);
    m_name->setFullText(row.item.name);
    // An empty description shows a fixed placeholder text instead of a blank line.
    m_description->setFullText(row.item.description.isEmpty() ? QStringLiteral("No description") : row.item.description);
    m_pills->setPills(EditMenuState::pillsFor(row.item, row.categoryName));
    if (newImage) {
        // The old picture widget is deleted before the new one goes into the same slot, so the
        // slot holds one picture at a time.
        delete m_image;
        m_image = makeMenuImage(row.item.imageUrl, row.item.imageVersionToken(), 512, 12);
        m_imageSlot->layout()->addWidget(m_image);
    }
}

// ---- MenuItemTileList ------------------------------------------------------------------

MenuItemTileList::MenuItemTileList(MenuItemListModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // A tile that goes while it holds the focus (filtered out, removed)
    // leaves it with the list, never with another item.
    keyboard_habits::holdsPlace(this);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MenuItemTileList::rebuild);
    // Only rows that already have a tile are updated; the check against m_tiles.size() skips any
    // part of the range beyond the last tile.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        for (int i = tl.row(); i <= br.row() && i < m_tiles.size(); ++i)
            m_tiles.at(i)->setRow(m_model->rowAt(i));
    });
    // New, removed and moved rows change only their own tiles.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Each new tile goes to the same index in m_tiles and in the layout, so index i in both
        // keeps matching model row i.
        for (int i = first; i <= last; ++i) {
            MenuItemTile* tile = makeTile(i);
            m_tiles.insert(i, tile);
            m_layout->insertWidget(i, tile);
        }
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        // Removal runs from last to first so the lower indices stay valid: removing rows 2..4
        // takes 4, then 3, then 2.
        for (int i = last; i >= first && i < m_tiles.size(); --i)
            dropTile(m_tiles.takeAt(i));
    });
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
            for (int i = first; i <= last; ++i) {
                // `to` counts rows before the move; the moved tile lands just above it.
                const int target = to > first ? to - 1 : to + (i - first);
                // Moving down, each tile is taken at `first`, because the previous one has already
                // left, and put at to - 1. Rows 1..2 of [0,A,B,C,D,E] moved to 5 give
                // [0,C,D,A,B,E]. Moving up, tile i is taken at i and put at to + (i - first),
                // which keeps the moved tiles in their order.
                MenuItemTile* tile = m_tiles.takeAt(first > target ? i : first);
                m_tiles.insert(target, tile);
                // The layout is changed the same way, so its order keeps mirroring m_tiles.
                m_layout->removeWidget(tile);
                m_layout->insertWidget(target, tile);
            }
        });
    // Fills the list from the rows the model already holds.
    rebuild();
}

void MenuItemTileList::dropTile(MenuItemTile* tile)
{
    // The tile leaves the layout and is hidden at once. Its destruction waits for the event loop,
    // so a tile whose own click is still being handled is not destroyed under it.
    m_layout->removeWidget(tile);
    tile->hide();
    tile->deleteLater();
}

void MenuItemTileList::setCompact(bool compact)
{
    // Compactness is fixed when a tile is built, so a change rebuilds every tile; the same value
    // changes nothing.
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_layout->setSpacing(compact ? 8 : 10);
    rebuild();
}

MenuItemTile* MenuItemTileList::tile(const QString& name) const
{
    // The first tile in list order whose item has this name; nullptr when none has it.
    for (MenuItemTile* t : m_tiles) {
        if (t->row().item.name == name)
            return t;
    }
    return nullptr;
}

void MenuItemTileList::rebuild()
{
    for (MenuItemTile* tile : std::as_const(m_tiles))
        dropTile(tile);
    m_tiles.clear();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        MenuItemTile* tile = makeTile(i);
        m_tiles.append(tile);
        m_layout->addWidget(tile);
    }
}

MenuItemTile* MenuItemTileList::makeTile(int row)
{
    auto* tile = new MenuItemTile(m_compact, this);
    tile->setRow(m_model->rowAt(row));
    // The row is read at click time, so a tile that setRow has since updated reports its current
    // item.
    connect(tile, &QAbstractButton::clicked, this, [this, tile] { emit tileClicked(tile->row().item); });
    return tile;
}

// ---- EditMenuScreen ----------------------------------------------------------------------

EditMenuScreen::EditMenuScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new EditMenuState(this))
{
    // The state opens no screens itself; these callbacks let it push the editor and the template
    // screen and await their results.
    m_state->setOpenEditor([this](EditMenuItemArgs args) { return openEditor(std::move(args)); });
    m_state->setOpenTemplates([this] { return openTemplates(); });
    connect(m_state, &EditMenuState::changed, this, &EditMenuScreen::refresh);
    AppFeedback::follow(this, m_state);
    // The widgets are built before start, so the first changed signal from the state finds them
    // ready.
    build();
    m_state->start();
}

// The state is closed while the screen still exists.
EditMenuScreen::~EditMenuScreen() { m_state->close(); }

void EditMenuScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new ScreenBody(QStringLiteral("Edit Menu"), DrawerDest::editMenu, this);
    m_body->setMaxContentWidth(1040, 900);
    outer->addWidget(m_body);

    m_refresh = m_body->addRefreshAction([this] { return m_state->loadData(true); });
    m_refresh->setObjectName(QStringLiteral("menuRefreshButton"));

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setSpacing(10);
    m_search = new MenuSearchField;
    connect(m_search, &MenuSearchField::textChanged, m_state, &EditMenuState::setQuery);
    headerLayout->addWidget(m_search);
    m_chips = new ChipTabBar;
    m_chips->setObjectName(QStringLiteral("menuCategoryChips"));
    connect(m_chips, &ChipTabBar::currentChanged, this, [this](int index) {
        // refresh sets the tabs and the current index itself; this flag keeps those changes from
        // being sent back to the state as a user's choice.
        if (m_syncingChips)
            return;
        // Tab 0 is "All", and tab n maps to m_chipKeys[n - 1]; value() gives an empty key for an
        // index outside the list.
        m_state->selectCategory(index <= 0 ? EditMenuState::allKey : m_chipKeys.value(index - 1));
    });
    headerLayout->addWidget(m_chips);
    m_body->setHeader(header);

    QVBoxLayout* content = m_body->contentLayout();
    m_duplicates = new CardPanel(CardPanel::Tone::danger);
    m_duplicates->setObjectName(QStringLiteral("duplicateWarning"));
    m_duplicates->setPadding(QMargins(12, 10, 12, 10));
    m_duplicates->setRadius(14);
    auto* warnRow = new QHBoxLayout;
    warnRow->setSpacing(10);
    auto* warnIcon = new AppIconButton(glyph::Warning);
    warnIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    warnIcon->setFocusPolicy(Qt::NoFocus);
    warnIcon->setFixedSize(24, 24);
    AppButtonStyle warnStyle;
    warnStyle.foreground = AppColors::error;
    warnIcon->setButtonStyle(warnStyle);
    warnRow->addWidget(warnIcon, 0, Qt::AlignTop);
    warnRow->addWidget(
        ui::wrappedLabel(EditMenuState::duplicateWarningText, ui::bodyStyle().withColor(AppColors::error)), 1);
    m_duplicates->bodyLayout()->addLayout(warnRow);
    content->addWidget(m_duplicates);

    m_skeleton = new QWidget;
    content->addWidget(m_skeleton);
    m_list = new MenuItemTileList(m_state->model());
    connect(m_list, &MenuItemTileList::tileClicked, this,
        [this](const MenuItemRecord& item) { spawnDetached(m_state->openItem(item)); });
    content->addWidget(m_list);
    // The page's empty text, and a failed first read with Retry.
    m_message = new MessageState;
    content->addWidget(m_message);
    m_failure = new LoadFailureView(m_state);
    m_failure->setObjectName(QStringLiteral("menuLoadError"));
    content->addWidget(m_failure);

    m_actionBar = new QWidget;
    m_actionBar->setObjectName(QStringLiteral("menuActionBar"));
    auto* barLayout = new QHBoxLayout(m_actionBar);
    m_actionBox = new QWidget;
    auto* boxLayout = new QHBoxLayout(m_actionBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(10);
    m_templates = new AppOutlinedButton(QStringLiteral("Manage Templates"), [this] { return m_state->openTemplateManager(); });
    m_templates->setObjectName(QStringLiteral("manageTemplatesButton"));
    m_add = new AppElevatedButton(QStringLiteral("Add Item"), [this] { return m_state->openNewItem(); });
    m_add->setObjectName(QStringLiteral("addItemButton"));
    m_add->setAppIcon(glyph::Add);
    AppButtonStyle addStyle;
    addStyle.background = AppColors::secondary;
    addStyle.foreground = AppColors::text;
    m_add->setButtonStyle(addStyle);
    boxLayout->addWidget(m_templates, 1);
    boxLayout->addWidget(m_add, 1);
    barLayout->addStretch(0);
    barLayout->addWidget(m_actionBox);
    // The action bar goes into the scaffold's bottom navigation slot, not into the scrolled
    // content.
    m_body->scaffold()->setBottomNavigationBar(m_actionBar);

    // The first layout and visibility are set before the state's first changed signal.
    arrange();
    refresh();
}

void EditMenuScreen::arrange()
{
    const double window = AdaptiveAdminScaffold::windowWidthOf(this);
    // The scaffold's window width is used when it is positive, otherwise the screen's own width;
    // compact follows isTablet, while desktop only picks the button height and the box width.
    const bool compact = AdaptiveAdminScaffold::isTablet(window > 0 ? window : width());
    const bool desktop = AdaptiveAdminScaffold::isDesktop(window > 0 ? window : width());
    m_compact = compact;
    m_search->setFieldHeight(compact ? 46 : 50);
    const int buttonHeight = desktop ? 42 : 44;
    m_templates->setFixedHeight(buttonHeight);
    m_add->setFixedHeight(buttonHeight);
    auto* barLayout = static_cast<QHBoxLayout*>(m_actionBar->layout());
    barLayout->setContentsMargins(compact ? 16 : 14, 8, compact ? 16 : 14, 10);
    if (compact) {
        // At the right, in a box of its own width.
        m_actionBox->setFixedWidth(desktop ? 560 : 520);
        barLayout->setStretch(0, 1);
        barLayout->setStretch(1, 0);
    } else {
        // Across the whole width.
        m_actionBox->setMinimumWidth(0);
        m_actionBox->setMaximumWidth(QWIDGETSIZE_MAX);
        barLayout->setStretch(0, 0);
        barLayout->setStretch(1, 1);
    }
    m_list->setCompact(compact);
    // arrange runs on every resize, but the placeholder cards are rebuilt only when compactness
    // actually flips.
    if (m_arrangedCompact != compact) {
        m_arrangedCompact = compact;
        rebuildSkeleton();
    }
}

void EditMenuScreen::rebuildSkeleton()
{
    // A widget can take a new layout only after its old one is deleted, so the old layout and its
    // cards go first.
    delete m_skeleton->layout();
    qDeleteAll(m_skeleton->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* column = new QVBoxLayout(m_skeleton);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_compact ? 8 : 10);
    // Six placeholder cards stand in for the list while it loads.
    for (int i = 0; i < 6; ++i)
        column->addWidget(skeletonCard(m_compact));
}

void EditMenuScreen::refresh()
{
    m_body->topBar()->setSubtitle(m_state->subtitle());

    // The chips: "All", then the categories (without "Other").
    const QList<MenuCategory> chips = m_state->chips();
    QStringList labels{QStringLiteral("All")};
    QStringList keys;
    int selected = 0;
    for (const MenuCategory& chip : chips) {
        labels << EditMenuState::chipLabel(chip);
        keys << chip.key;
        if (m_state->isChipSelected(chip))
            selected = int(keys.size());
    }
    m_syncingChips = true;
    // The tabs are replaced only when a label or a key differs, so an ordinary refresh does not
    // rebuild the chips; the selection is set every time.
    if (labels != m_chips->tabs() || keys != m_chipKeys) {
        m_chips->setTabs(labels);
        m_chipKeys = keys;
    }
    m_chips->setCurrentIndex(selected);
    m_syncingChips = false;

    const bool skeleton = m_state->showsSkeleton();
    // While the placeholders show, the search field, the chips, the warning and the list are
    // hidden.
    m_skeleton->setVisible(skeleton);
    m_search->setVisible(!skeleton);
    m_chips->setVisible(!skeleton);
    // The warning shows only when the state reports duplicates.
    m_duplicates->setVisible(!skeleton && !m_state->duplicates().isEmpty());
    m_list->setVisible(!skeleton);
    // A failed read is said by the failure view, not as an empty menu.
    if (skeleton || m_state->model()->rowCount() > 0 || m_state->loadFailed())
        m_message->clear();
    else
        m_message->showEmpty(EditMenuState::noItemsText);
}

void EditMenuScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The width may have changed while the page was covered, so the layout is worked out again on
    // showing.
    arrange();
    // A branch chosen on another page while this one was covered.
    m_state->checkBranch();
}

void EditMenuScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

QCoro::Task<EditorOutcome> EditMenuScreen::openEditor(EditMenuItemArgs args)
{
    const QVariant result = co_await AppNav::pushWithTransition(this, new EditMenuItemScreen(std::move(args)));
    // A text result counts as a success carrying that text. A bool result gives its own value with
    // no text. Any other result, such as an empty QVariant, gives a failure.
    if (result.typeId() == QMetaType::QString)
        co_return EditorOutcome{true, result.toString()};
    co_return EditorOutcome{result.typeId() == QMetaType::Bool && result.toBool(), QString()};
}

QCoro::Task<void> EditMenuScreen::openTemplates()
{
    // Opens the template screen on its variation tab; the task ends when the awaited push does.
    co_await AppNav::pushWithTransition(this, new TemplateScreen(TemplateListState::variationTab));
}

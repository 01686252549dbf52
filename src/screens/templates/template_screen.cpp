/*
 * Shows variation templates and add-on groups as tiles on two tabs over a TemplateListState. The
 * state's changed signal drives refresh, which updates the tabs, the create label and the count,
 * then syncTiles rebuilds the tile list. arrange picks the compact form (a toolbar card holding
 * the tabs, count and create button) or the other form (tabs in the content, create button in a
 * bottom bar) from the window width. It runs again on show and on every resize. Tiles are cached
 * per record id, so a running deletion keeps its spinner across refreshes. The state opens the
 * editor and asks for the delete confirmation through callbacks into this screen.
 */
#include "screens/templates/template_screen.h"

#include "screens/templates/edit_template_screen.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "widgets/spinner.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// refresh shows the shorter "Wide" pair in the compact form and the longer pair otherwise.
const QString createVariationWide = QStringLiteral("Create Variation");
const QString createAddonWide = QStringLiteral("Create Add-on");
const QString createVariationPhone = QStringLiteral("Create Variation Template");
const QString createAddonPhone = QStringLiteral("Create Add-on Template");

// A placeholder tile while the lists load: a title bar, two pills and the
// two round buttons.
class SkeletonTile : public CardPanel {
public:
    // In the compact form the placeholder takes TemplateTile::compactHeight, so the grid keeps the
    // same rows when real tiles replace it.
    explicit SkeletonTile(bool compact, QWidget* parent = nullptr)
        : CardPanel(parent)
    {
        setRadius(16);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 12, 12);
        auto* column = new QVBoxLayout;
        column->setSpacing(10);
        column->addWidget(new AppSkeleton(170, 18, AppSkeleton::Shape::Rectangle, 8.0));
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new AppSkeleton(74, 24, AppSkeleton::Shape::Rectangle, 12.0));
        pills->addWidget(new AppSkeleton(120, 24, AppSkeleton::Shape::Rectangle, 12.0));
        pills->addStretch();
        column->addLayout(pills);
        row->addLayout(column, 1);
        row->addWidget(new AppSkeleton(30, 30, AppSkeleton::Shape::Circle), 0, Qt::AlignTop);
        row->addWidget(new AppSkeleton(30, 30, AppSkeleton::Shape::Circle), 0, Qt::AlignTop);
        if (compact)
            setFixedHeight(TemplateTile::compactHeight);
    }
};

// A square icon button of the given size with only its foreground colour set; it has no parent
// until a layout adopts it.
AppIconButton* tileButton(AppGlyph glyph, const QString& tooltip, const QColor& color, int size)
{
    auto* button = new AppIconButton(glyph);
    button->setToolTip(tooltip);
    button->setFixedSize(size, size);
    AppButtonStyle style;
    style.foreground = color;
    button->setButtonStyle(style);
    return button;
}

} // namespace

// ---- TemplateTile -----------------------------------------------------------------

TemplateTile::TemplateTile(bool compact, QWidget* parent)
    : TapTile(CardPanel::Tone::surface, parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("templateTile"));
    setRadius(16);
    // Compact tiles use 30 pixel buttons and a 15 point title; the other form uses 40 and 16.
    const int buttonSize = compact ? 30 : 40;
    m_title = new ui::ElidedLabel(QString(), ui::strongStyle().withSize(compact ? 15 : 16));
    // With the Ignored horizontal policy, a long name elides inside the tile instead of widening
    // it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setFullTextTip(true);
    m_pill = new StatusPill(QString(), AppColors::textSubtle, true);
    m_edit = tileButton(glyph::Edit, QStringLiteral("Edit template"), AppColors::text, buttonSize);
    m_delete = tileButton(glyph::Delete, QStringLiteral("Delete template"), AppColors::error, buttonSize);
    // The spinner is a child of the delete button so it can sit on top of it, hidden until
    // setDeleting shows it.
    m_spinner = new Spinner(m_delete, 16);
    m_spinner->setColor(AppColors::error);
    m_spinner->hide();

    // The compact form has the title and buttons on top and the pill pushed to the bottom by a
    // stretch, in the fixed 88 pixel height. The other form puts the title over the pill beside
    // the buttons.
    if (compact) {
        setFixedHeight(compactHeight);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 10, 12);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(4);
        top->addWidget(m_title, 1);
        top->addWidget(m_edit);
        top->addWidget(m_delete);
        column->addLayout(top);
        column->addStretch();
        column->addWidget(m_pill, 0, Qt::AlignLeft);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 10, 12);
        row->setSpacing(6);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(m_title);
        column->addWidget(m_pill, 0, Qt::AlignLeft);
        row->addLayout(column, 1);
        row->addWidget(m_edit);
        row->addWidget(m_delete);
    }
}

void TemplateTile::setContent(const QString& title, const QString& pill)
{
    m_title->setFullText(title);
    setAccessibleName(title);
    // The pill text is trimmed, and a blank pill is hidden rather than shown empty.
    m_pill->setLabel(pill.trimmed());
    m_pill->setVisible(!pill.trimmed().isEmpty());
}

QString TemplateTile::title() const { return m_title->fullText(); }
// Returns "" whenever the pill is hidden relative to the tile, whatever its label holds.
QString TemplateTile::pill() const { return m_pill->isVisibleTo(this) ? m_pill->label() : QString(); }

void TemplateTile::setDeleting(bool deleting)
{
    m_deleting = deleting;
    // The button stays where it is, disabled, with a small red spinner on it.
    m_delete->setEnabled(!deleting);
    m_delete->setAppIcon(deleting ? AppIcon() : AppIcon(glyph::Delete));
    m_spinner->setVisible(deleting);
    // Centres the spinner on the button using the sizes at this moment, so every call re-centres
    // it.
    m_spinner->move((m_delete->width() - m_spinner->width()) / 2, (m_delete->height() - m_spinner->height()) / 2);
}

// ---- TemplateTileFlow ------------------------------------------------------------

TemplateTileFlow::TemplateTileFlow(QWidget* parent)
    : TileGrid(parent)
{
}

int TemplateTileFlow::columnsFor(int width)
{
    // For example, 900 pixels gives 2 columns and 679 gives 1.
    if (width >= 1040)
        return 3;
    if (width >= 680)
        return 2;
    return 1;
}

int TemplateTileFlow::gapFor(int columns, bool compact)
{
    // Outside the compact form the gap is always 12, whatever the column count.
    if (!compact)
        return 12;
    return columns == 1 ? 8 : 10;
}

void TemplateTileFlow::setCompact(bool compact)
{
    m_compact = compact;
    // Lays the tiles out again at once in the new form.
    place();
}

// ---- TemplateScreen --------------------------------------------------------------

TemplateScreen::TemplateScreen(int initialTab, QWidget* parent)
    : QWidget(parent)
    , m_state(new TemplateListState(initialTab, this))
{
    // The state does not build pages or dialogs itself; it calls back here to push the editor and
    // to ask for the typed-name confirmation.
    m_state->setOpenEditor([this](EditTemplateArgs args) { return openEditor(std::move(args)); });
    m_state->setConfirmDelete(
        [this](QString message, QString name, QString title) { return confirmDelete(message, name, title); });
    // Every state change redraws through refresh.
    connect(m_state, &TemplateListState::changed, this, &TemplateScreen::refresh);
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& m) { AppFeedback::show(this, m); });
    build();
    // The first load starts only after build, so the loading placeholders have a flow to go into.
    spawnDetached(m_state->loadLists());
}

TemplateScreen::~TemplateScreen() { m_state->close(); }

int TemplateScreen::tabsWidthFor(int toolbarWidth)
{
    return toolbarWidth < 860 ? int(toolbarWidth * 0.54) : 420;
}

int TemplateScreen::createButtonWidthFor(int toolbarWidth) { return toolbarWidth < 860 ? 178 : 230; }

void TemplateScreen::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new ScreenBody(QStringLiteral("Templates"), this);
    m_body->setMaxContentWidth(1220, 1080);
    outer->addWidget(m_body, 1);

    // The refresh action runs the same loadLists as the first load.
    m_refresh = m_body->addRefreshAction([this] { return m_state->loadLists(); });

    m_tabs = new ChipTabBar;
    m_tabs->setTabs({QStringLiteral("Variation"), QStringLiteral("Add-on")});
    m_tabs->setCurrentIndex(m_state->tabIndex());
    // The tab bar writes straight into the state; the resulting changed signal reaches refresh,
    // which sets the bar's index back from the state.
    connect(m_tabs, &ChipTabBar::currentChanged, m_state, &TemplateListState::setTabIndex);

    m_count = ui::label(QString(), ui::strongStyle().withSize(13).withColor(AppColors::textSubtle));
    m_count->setObjectName(QStringLiteral("templateCount"));

    // The editor opened depends on the tab shown when the button is pressed.
    m_create = new AppElevatedButton(QString(), [this] {
        // Opening the editor from here takes no page lock.
        if (m_state->tabIndex() == TemplateListState::variationTab)
            spawnDetached(m_state->openVariationEditor());
        else
            spawnDetached(m_state->openAddonEditor());
    });
    m_create->setAppIcon(glyph::Add);
    AppButtonStyle createStyle;
    createStyle.background = AppColors::primary;
    createStyle.foreground = Qt::white;
    m_create->setButtonStyle(createStyle);

    m_toolbar = new CardPanel;
    m_toolbar->setPadding(QMargins(12, 10, 12, 10));
    m_toolbarRow = new QWidget;
    auto* row = new QHBoxLayout(m_toolbarRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_toolbar->bodyLayout()->addWidget(m_toolbarRow);

    m_flow = new TemplateTileFlow;
    m_message = new MessageState;

    // The bottom bar holds the create button only in the non-compact form and is hidden in the
    // compact form.
    m_bottomBar = new QWidget(this);
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(14, 8, 14, 12);
    outer->addWidget(m_bottomBar);
    // arrange places the widgets before refresh first fills them.
    arrange();
    refresh();
}

void TemplateScreen::arrange()
{
    // The window's width is used when known; the screen's own width stands in when windowWidthOf
    // gives 0 or less.
    const double windowWidth = AdaptiveAdminScaffold::windowWidthOf(this);
    const bool compact = AdaptiveAdminScaffold::isTablet(windowWidth > 0 ? windowWidth : width());
    // With the form unchanged, only the compact form's widths follow the toolbar; nothing is
    // rebuilt.
    if (m_arranged && compact == m_compact) {
        if (compact) {
            const int toolbarWidth = m_toolbar->width();
            // 24 is the toolbar's left and right padding (12 + 12). For a 700 pixel toolbar, the
            // tabs get int(676 × 0.54) = 365 and the create button 178.
            m_tabs->setFixedWidth(tabsWidthFor(toolbarWidth - 24));
            m_create->setFixedWidth(createButtonWidthFor(toolbarWidth));
        }
        return;
    }
    m_arranged = true;
    m_compact = compact;
    QVBoxLayout* content = m_body->contentLayout();
    // Every widget is taken out of its place so it can go back into the new form's layout.
    content->removeWidget(m_toolbar);
    content->removeWidget(m_tabs);
    content->removeWidget(m_flow);
    content->removeWidget(m_message);
    auto* row = static_cast<QHBoxLayout*>(m_toolbarRow->layout());
    // Deleting a taken layout item frees only the item; the widgets it held stay alive for the new
    // layout.
    while (row->count() > 0)
        delete row->takeAt(0);
    m_bottomBar->layout()->removeWidget(m_create);

    if (compact) {
        row->addWidget(m_tabs);
        row->addWidget(m_count);
        row->addStretch(1);
        row->addWidget(m_create);
        m_create->setFixedHeight(40);
        m_create->setMinimumWidth(0);
        m_create->setMaximumWidth(QWIDGETSIZE_MAX);
        content->insertWidget(0, m_toolbar);
        m_toolbar->show();
        m_count->show();
        m_bottomBar->hide();
    } else {
        m_tabs->setMinimumWidth(0);
        m_tabs->setMaximumWidth(QWIDGETSIZE_MAX);
        content->insertWidget(0, m_tabs);
        m_toolbar->hide();
        m_bottomBar->layout()->addWidget(m_create);
        m_create->setFixedHeight(46);
        m_create->setMinimumWidth(0);
        m_create->setMaximumWidth(QWIDGETSIZE_MAX);
        m_bottomBar->show();
    }
    content->insertWidget(1, m_flow);
    content->insertWidget(2, m_message);
    content->addStretch(0);
    m_flow->setCompact(compact);
    // Tiles change form: build them again.
    QSet<QWidget*> old(m_flow->tiles().cbegin(), m_flow->tiles().cend());
    for (const auto& tile : std::as_const(m_variationTiles))
        old.insert(tile.data());
    for (const auto& tile : std::as_const(m_addonTiles))
        old.insert(tile.data());
    m_flow->setTiles({});
    m_variationTiles.clear();
    m_addonTiles.clear();
    // These are deleted at once, not later, so no tile of the old form survives into the rebuild.
    for (QWidget* w : std::as_const(old))
        delete w;
    refresh();
    // This second call finds the same form already arranged, so it only sets the compact widths
    // from the toolbar just placed; it does not rebuild again.
    if (compact)
        arrange();
}

void TemplateScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TemplateScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
}

void TemplateScreen::refresh()
{
    const bool variation = m_state->tabIndex() == TemplateListState::variationTab;
    m_tabs->setCurrentIndex(m_state->tabIndex());
    // The compact form gets the shorter label and the other form the longer one.
    m_create->setLabel(m_compact ? (variation ? createVariationWide : createAddonWide)
                                 : (variation ? createVariationPhone : createAddonPhone));
    // During a reload the chip keeps the count it showed.
    if (!m_state->loading() || m_shownCount.isEmpty())
        m_shownCount = m_state->countText();
    m_count->setText(m_shownCount);
    syncTiles();
}

void TemplateScreen::syncTiles()
{
    // While loading, 6 placeholders (compact) or 4 are shown. Old placeholders are deleted later,
    // but TemplateTiles only leave the flow: they stay cached and come back once the load ends.
    if (m_state->loading()) {
        QList<QWidget*> skeleton;
        const int count = m_compact ? 6 : 4;
        for (int i = 0; i < count; ++i)
            skeleton << new SkeletonTile(m_compact);
        const QList<QWidget*> old = m_flow->tiles();
        m_flow->setTiles(skeleton);
        for (QWidget* w : old) {
            if (!qobject_cast<TemplateTile*>(w))
                w->deleteLater();
        }
        m_message->clear();
        return;
    }
    // Placeholders go; tiles are kept per record so a running deletion keeps its button.
    for (QWidget* w : m_flow->tiles()) {
        if (!qobject_cast<TemplateTile*>(w))
            w->deleteLater();
    }
    const bool variation = m_state->tabIndex() == TemplateListState::variationTab;
    QList<QWidget*> shown;
    QSet<QString> keepVariation;
    QSet<QString> keepAddon;
    // A tile is made when the id has no entry or its pointer was nulled by a deletion; the flow is
    // its parent.
    const auto tileFor = [this](QHash<QString, QPointer<TemplateTile>>& tiles, const QString& id) {
        QPointer<TemplateTile>& tile = tiles[id];
        if (!tile)
            tile = new TemplateTile(m_compact, m_flow);
        return tile.data();
    };
    // Ids of both kinds are collected even for the hidden tab, so that tab's cached tiles survive.
    for (const VariationTemplateSummary& record : m_state->variationTemplates()) {
        keepVariation.insert(record.id);
        if (!variation)
            continue;
        // fresh must be read before tileFor, which fills the slot. The handlers below are
        // connected only once per tile.
        const bool fresh = !m_variationTiles.value(record.id);
        TemplateTile* tile = tileFor(m_variationTiles, record.id);
        tile->setContent(record.name, record.pillText());
        tile->setDeleting(m_state->deletingVariationId() == record.id);
        if (fresh) {
            const QString id = record.id;
            // The handlers look up the record by id when pressed, so they use the latest data and
            // do nothing once the record is gone.
            const auto current = [this, id]() -> std::optional<VariationTemplateSummary> {
                for (const auto& r : m_state->variationTemplates()) {
                    if (r.id == id)
                        return r;
                }
                return std::nullopt;
            };
            tile->editButton()->setOnPressed([this, current]() -> QCoro::Task<void> {
                if (auto record = current())
                    co_await m_state->openVariationEditor(*record);
            });
            tile->deleteButton()->setOnPressed([this, current]() -> QCoro::Task<void> {
                if (auto record = current())
                    co_await m_state->deleteVariationTemplate(*record);
            });
            // A click on the tile body opens the same editor; clicked is not a coroutine, so the
            // task runs detached.
            connect(tile, &QAbstractButton::clicked, this, [this, current] {
                if (auto record = current())
                    spawnDetached(m_state->openVariationEditor(*record));
            });
        }
        shown << tile;
    }
    for (const AddonTemplateSummary& record : m_state->addonTemplates()) {
        keepAddon.insert(record.id);
        if (variation)
            continue;
        const bool fresh = !m_addonTiles.value(record.id);
        TemplateTile* tile = tileFor(m_addonTiles, record.id);
        tile->setContent(record.name, record.pillText());
        tile->setDeleting(m_state->deletingAddonId() == record.id);
        if (fresh) {
            const QString id = record.id;
            const auto current = [this, id]() -> std::optional<AddonTemplateSummary> {
                for (const auto& r : m_state->addonTemplates()) {
                    if (r.id == id)
                        return r;
                }
                return std::nullopt;
            };
            tile->editButton()->setOnPressed([this, current]() -> QCoro::Task<void> {
                if (auto record = current())
                    co_await m_state->openAddonEditor(*record);
            });
            tile->deleteButton()->setOnPressed([this, current]() -> QCoro::Task<void> {
                if (auto record = current())
                    co_await m_state->deleteAddonTemplate(*record);
            });
            connect(tile, &QAbstractButton::clicked, this, [this, current] {
                if (auto record = current())
                    spawnDetached(m_state->openAddonEditor(*record));
            });
        }
        shown << tile;
    }
    // Drops entries whose id is no longer listed, or whose tile is already gone, and deletes any
    // live tile later.
    const auto dropGone = [](QHash<QString, QPointer<TemplateTile>>& tiles, const QSet<QString>& keep) {
        for (auto it = tiles.begin(); it != tiles.end();) {
            if (!keep.contains(it.key()) || !it.value()) {
                if (it.value())
                    it.value()->deleteLater();
                it = tiles.erase(it);
            } else {
                ++it;
            }
        }
    };
    dropGone(m_variationTiles, keepVariation);
    dropGone(m_addonTiles, keepAddon);
    m_flow->setTiles(shown);
    // An empty tab shows its kind's empty text in place of tiles.
    if (shown.isEmpty())
        m_message->showEmpty(variation ? TemplateListState::noVariationText : TemplateListState::noAddonText);
    else
        m_message->clear();
}

QList<TemplateTile*> TemplateScreen::tiles() const
{
    QList<TemplateTile*> list;
    for (QWidget* w : m_flow->tiles()) {
        if (auto* tile = qobject_cast<TemplateTile*>(w))
            list << tile;
    }
    return list;
}

TemplateTile* TemplateScreen::tile(const QString& name) const
{
    // This matches the full title, not the elided one, exactly and case-sensitively, and returns
    // the first match or nullptr.
    for (TemplateTile* t : tiles()) {
        if (t->title() == name)
            return t;
    }
    return nullptr;
}

QCoro::Task<bool> TemplateScreen::openEditor(EditTemplateArgs args)
{
    auto* editor = new EditTemplateScreen(std::move(args));
    const QVariant result = co_await AppNav::pushWithTransition(this, editor);
    // Only a bool true result counts as saved; no result or a value of any other type gives false.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

QCoro::Task<bool> TemplateScreen::confirmDelete(QString message, QString name, QString title)
{
    ConfirmOptions options;
    options.title = title;
    options.message = message;
    options.confirmText = QStringLiteral("Delete");
    options.danger = true;
    options.typedName = name;
    options.typedNamePromptText = QStringLiteral("Type exact name: ") + name;
    options.typedNameHint = QStringLiteral("Type template name to confirm");
    // The typed name is matched ignoring case, and the dialog takes at most 75% of the height.
    options.typedNameIgnoresCase = true;
    options.maxHeightFraction = 0.75;
    const bool confirmed = co_await ConfirmDialog::ask(this, options);
    co_return confirmed;
}

/*
 * Builds the promotions page from a PromotionsState. The constructor wires the state's changed
 * signal to a deferred rebuild and starts the first load. Each rebuild replaces the whole content
 * with one of three things for the current width: loading skeletons, the empty state, or the list
 * (with a toolbar in the wide layout). The list takes its rows from a keyed model that is refilled
 * on every rebuild. Its tiles open the editor, and its drops go to the state, which saves the new
 * order. Rebuilds are merged into one zero-delay timer call and held back while a row is being
 * dragged.
 */
#include "screens/promotions/promotions_screen.h"

#include "helpers/async.h"
#include "screens/promotions/promotion_edit_screen.h"
#include "screens/promotions/promotion_widgets.h"
#include "screens/promotions/promotions_state.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/labels.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/reorder_list.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QBoxLayout>
#include <QPointer>
#include <QTimer>

PromotionsScreen::PromotionsScreen(QWidget* parent)
    : QWidget(parent), m_state(new PromotionsState(this)), m_body(new ScreenBody(QStringLiteral("Promotions"), this)),
      m_model(new KeyedListModel<PromoAdmin>(
          [](const PromoAdmin& p, int role) { return role == Qt::DisplayRole ? QVariant(p.title) : QVariant(); },
          this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_body->setMaxContentWidth(980, 960);

    // The narrow layout's add controls: the app bar's plus and the floating button.
    m_addAction = new AppIconButton(glyph::Add, [this] { addPromotion(); });
    m_addAction->setObjectName(QStringLiteral("addPromotionAction"));
    m_addAction->setToolTip(QStringLiteral("Add Promotion"));
    m_body->topBar()->addAction(m_addAction);
    m_fab = new AppElevatedButton(QStringLiteral("Add Promotion"), [this] { addPromotion(); });
    m_fab->setObjectName(QStringLiteral("addPromotionFab"));
    m_fab->setAppIcon(glyph::Add);
    m_fab->setFixedHeight(48);
    m_body->scaffold()->setFloatingActionButton(m_fab);

    // Changes go through scheduleRebuild rather than rebuild, so several changes in one event-loop
    // turn cost a single rebuild.
    connect(m_state, &PromotionsState::changed, this, &PromotionsScreen::scheduleRebuild);
    connect(m_state, &PromotionsState::message, this,
        [this](const UserMessage& message) { AppFeedback::show(this, message); });
    // The first rebuild runs before start(), and the state begins in its loading phase, so the
    // page opens on the skeleton tiles.
    rebuild();
    m_state->start();
}

// Closing the state makes its running coroutines stop at their next isClosed() check instead of
// touching the list again.
PromotionsScreen::~PromotionsScreen() { m_state->close(); }

bool PromotionsScreen::isWide() const
{
    return AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
}

void PromotionsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // m_builtWide is empty until the first rebuild. After that, only crossing the tablet width
    // rebuilds, not every resize.
    if (m_builtWide && *m_builtWide != isWide())
        scheduleRebuild();
}

void PromotionsScreen::scheduleRebuild()
{
    // A rebuild is already queued; that one will see the latest state.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // The timer is bound to this screen, so it does not fire once the screen is gone.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        // A row being dragged stays until it is dropped.
        if (m_list && m_list->draggedRow())
            return;
        rebuild();
    });
}

void PromotionsScreen::addPromotion() { spawnDetached(openEditor(std::nullopt)); }

QCoro::Task<void> PromotionsScreen::openEditor(std::optional<PromoAdmin> promo)
{
    // The editor can outlive this screen, so after the await nothing is touched unless the pointer
    // still holds.
    QPointer self = this;
    const QVariant result = co_await AppNav::pushWithTransition(this, new PromotionEditScreen(std::move(promo)));
    if (!self)
        co_return;
    // The editor's result decides whether the list reloads; see PromotionsState::editorClosed.
    co_await m_state->editorClosed(result);
}

void PromotionsScreen::rebuild()
{
    const bool wide = isWide();
    m_builtWide = wide;
    m_addAction->setVisible(!wide);
    m_fab->setVisible(!wide);
    // Cleared before the content is replaced, so the drag check in scheduleRebuild never looks at
    // the list being thrown away.
    m_list = nullptr;
    QVBoxLayout* col = m_body->resetContent();
    col->setSpacing(wide ? 8 : 12);

    // Four placeholder tiles, sized for the layout being built, stand in while the first load
    // runs.
    if (m_state->isLoading()) {
        for (int i = 0; i < 4; ++i)
            col->addWidget(skeletonTile(wide));
        col->addStretch(1);
        return;
    }
    if (m_state->promos().isEmpty()) {
        // The wide layout has no other add control while the list is empty.
        reorder::addEmptyState(col, QStringLiteral("promotionsEmpty"), QStringLiteral("No promotions yet."),
            wide ? addButton(QStringLiteral("emptyAddPromotion")) : nullptr);
        return;
    }
    // The toolbar is wide-only; the narrow layout adds through the app bar's plus and the floating
    // button.
    if (wide)
        col->addWidget(buildToolbar());
    col->addWidget(buildList(wide));
    col->addStretch(1);
}

AppElevatedButton* PromotionsScreen::addButton(const QString& objectName)
{
    AppElevatedButton* add = reorder::addButton(QStringLiteral("Add Promotion"), objectName);
    add->setOnPressed([this] { addPromotion(); });
    return add;
}

QWidget* PromotionsScreen::buildToolbar()
{
    // Singular only for exactly one, e.g. "1 promotion", "0 promotions", "3 promotions".
    const int count = int(m_state->promos().size());
    auto* total = new StatusPill(QStringLiteral("%1 %2").arg(count).arg(count == 1 ? "promotion" : "promotions"),
        AppColors::textSubtle, true);
    total->setObjectName(QStringLiteral("countPill"));
    auto* active = new StatusPill(QStringLiteral("%1 active").arg(m_state->activeCount()), AppColors::success, true);
    active->setObjectName(QStringLiteral("activePill"));
    AppElevatedButton* add = addButton(QStringLiteral("toolbarAddPromotion"));
    add->setFixedHeight(40);
    // isSavingOrder tells the toolbar whether an order save is running.
    return reorder::toolbar(QStringLiteral("promotionsToolbar"), {total, active}, m_state->isSavingOrder(), add);
}

QWidget* PromotionsScreen::buildList(bool compact)
{
    // The rows are refilled from the state on every list build and keyed by id.
    m_model->setRows(m_state->promos(), [](const PromoAdmin& p) { return p.id; });
    auto* list = new ReorderList;
    m_list = list;
    // Tile height is 84 compact or 92 regular, with the same 8 or 12 gap the column uses.
    list->setRowHeight(PromoTile::heightFor(compact), compact ? 8 : 12);
    list->setModel(m_model);
    QPointer<PromotionsScreen> self = this;
    // The factory may run after the screen is gone, hence the guarded pointer and the null tile.
    // Each tile keeps a copy of its promotion, so the editor opens with the data as of this build.
    list->setRowFactory([self, list, compact](const QModelIndex& index, QWidget* parent) -> QWidget* {
        if (!self)
            return nullptr;
        const PromoAdmin promo = self->m_model->rowAt(index.row());
        auto* tile = new PromoTile(promo, index.row(), compact, list, parent);
        connect(tile, &QAbstractButton::clicked, self, [self, promo] {
            if (self)
                spawnDetached(self->openEditor(promo));
        });
        return tile;
    });
    // The state refuses a drop while an order save runs or when it moves nothing; the rebuild then
    // puts the dragged row back in the model's order.
    connect(list, &ReorderList::dropped, m_state, [this](int oldIndex, int newIndex) {
        if (!m_state->drop(oldIndex, newIndex))
            scheduleRebuild(); // springs back
    });
    // Catches up on any rebuild that was skipped while the row was being dragged.
    connect(list, &ReorderList::dragEnded, this, &PromotionsScreen::scheduleRebuild);
    return list;
}

QWidget* PromotionsScreen::skeletonTile(bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("promoSkeleton"));
    card->setPadding(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Placeholders roughly match a tile: thumbnail, title line, two pills and the trailing grip.
    row->addWidget(new AppSkeleton(compact ? 86 : 96, compact ? 58 : 64, AppSkeleton::Shape::Rectangle, 10));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(new AppSkeleton(compact ? 180.0 : 120.0, 14, AppSkeleton::Shape::Rectangle, 7));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(new AppSkeleton(56.0, 20, AppSkeleton::Shape::Rectangle, 10));
    pills->addWidget(new AppSkeleton(60.0, 20, AppSkeleton::Shape::Rectangle, 10));
    pills->addStretch(1);
    lines->addLayout(pills);
    row->addLayout(lines, 1);
    row->addWidget(new AppSkeleton(compact ? 38.0 : 42.0, compact ? 38 : 42, AppSkeleton::Shape::Rectangle, 10));
    card->bodyLayout()->addLayout(row);
    return card;
}

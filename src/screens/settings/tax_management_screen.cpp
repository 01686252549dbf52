/*
 * Builds the Taxes & Charges page as a widget tree that is thrown away and rebuilt from
 * TaxManagementState whenever the state emits changed or the layout form flips. The constructor
 * routes the state's changes into ScreenBody's rebuild scheduling, draws once, then starts the
 * state. rebuild reads the state's body() and shows either a branch skeleton, a no-branches
 * message, or a toolbar followed by loading skeleton cards, the error view, one tap tile per rule
 * or the empty card. The page has a compact form and a wide form, split at 480 px of the scroll
 * viewport's width. Tapping a tile or an Add button runs openEditor, which pushes
 * ChargeEditorScreen and hands its result back to the state for the reload and the toasts.
 */
#include "screens/settings/tax_management_screen.h"

#include "helpers/async.h"
#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/charge_widgets.h"
#include "screens/settings/tax_management_state.h"
#include "services/admin_access.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/elided_label.h"
#include "widgets/glyph_tile.h"
#include "widgets/keyboard_habits.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "widgets/tap_tile.h"
#include "widgets/wrap_layout.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <memory>

namespace {

// Both tile layouts use this pill: the compact form puts it in the head row beside the chevron,
// and the wide form puts it first among the wrapped pills.
StatusPill* chargeStatePill(bool active)
{
    return new StatusPill(active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
        active ? charge_ui::activeGreen : charge_ui::inactiveRed, true);
}

// The trailing arrow on each tile, drawn with no background tile and a grey glyph.
QWidget* chargeChevron()
{
    return new GlyphTile(glyph::ChevronRight, 20, Qt::transparent, AppColors::iconGrey, 0);
}

// The amount chips under a compact tile: one per method with an amount.
QWidget* chargePaymentBreakdown(const ChargeRuleAdmin& rule)
{
    auto* host = new QWidget;
    auto* wrap = new WrapLayout(host, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    const MethodAmounts amounts = charge_rule::effectivePaymentValues(rule);
    // The loop walks charge_rule::methods rather than the amounts, so chips always come in that
    // fixed method order. A method without an effective amount is skipped, so a rule with no
    // amounts leaves an empty host.
    for (const QString& method : charge_rule::methods) {
        const std::optional<double> amount = amounts.value(method);
        if (!amount)
            continue;
        // Each amount is formatted by the rule's deductionType, so one rule's chips all use the
        // same unit form.
        const QString text = charge_rule::formatChargeAmount(*amount, rule.deductionType);
        auto* chip = CardPanel::box(AppColors::background, 10, AppColors::border);
        chip->setObjectName(QStringLiteral("breakdownChip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(7, 4, 9, 4);
        row->setSpacing(5);
        auto* icon = new GlyphTile(charge_rule::methodIcon(method), 14, Qt::transparent, AppColors::textSubtle, 0);
        icon->setGlyphSize(14);
        row->addWidget(icon);
        row->addWidget(ui::label(charge_rule::methodLabel(method) + QLatin1Char(' ') + text,
            ui::captionStyle().withWeight(800).withColor(AppColors::textSubtle)));
        wrap->addWidget(chip);
    }
    return host;
}

} // namespace

TaxManagementScreen::TaxManagementScreen(const std::optional<QString>& branchId, QWidget* parent)
    : QWidget(parent), m_state(new TaxManagementState(branchId, this)),
      m_body(new ScreenBody(QStringLiteral("Taxes & Charges"), this))
{
    setObjectName(QStringLiteral("TaxManagementScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // ScreenBody calls this whenever a scheduled rebuild runs, including the ones requested
    // through scheduleRebuild below.
    m_body->setRebuild([this] { rebuild(); });
    connect(m_state, &TaxManagementState::changed, this, &TaxManagementScreen::scheduleRebuild);
    AppFeedback::follow(this, m_state);
    // The page draws once before start(), because start() can already emit changed from
    // onBranches. This way the first frame shows the waiting skeleton instead of a blank body.
    rebuild();
    m_state->start();
}

// The state is a child of this page, but it is closed here first so that its pending timers and
// loads see isClosed() and stop touching it while the page goes away.
TaxManagementScreen::~TaxManagementScreen() { m_state->close(); }

// The width is the scroll area's viewport width, so a visible vertical scrollbar counts against
// it, not the page's full width.
int TaxManagementScreen::bodyWidth() const { return m_body->scrollArea()->viewport()->width(); }

// Example: a viewport 479 px wide is compact, and one 480 px wide is laid out in the wide form.
bool TaxManagementScreen::isCompact() const { return bodyWidth() < 480; }

void TaxManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body's width settles after this page's own resize.
    QPointer self = this;
    // The check runs on the next event-loop turn and is guarded by QPointer in case the page is
    // deleted before then. It rebuilds only when the form flips. For example, built wide at 500 px
    // and resized to 470 px gives compact true against the built false, so it rebuilds; a resize
    // from 470 to 460 does nothing.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_builtCompact && *self->m_builtCompact != self->isCompact())
            self->scheduleRebuild();
    });
}

void TaxManagementScreen::scheduleRebuild()
{
    m_body->scheduleRebuild();
}

QCoro::Task<void> TaxManagementScreen::openEditor(std::optional<ChargeRuleAdmin> rule)
{
    // When the backend refused this member the charges, no editor opens, even if a tile or button
    // still calls this.
    if (!m_state->offersChanges())
        co_return;
    QPointer self = this;
    // This is read before `rule` is moved into the editor, because the move would leave nothing to
    // test afterwards.
    const bool wasNew = !rule.has_value();
    auto* editor = new ChargeEditorScreen(std::move(rule), m_state->branches(), m_state->branchId());
    // A save that sent the rule's mark for every branch back: the reload checks the mark stayed.
    const auto markedRuleId = std::make_shared<std::optional<QString>>();
    connect(editor->state(), &ChargeEditorState::savedWithMark, this,
        [markedRuleId](const QString& ruleId) { *markedRuleId = ruleId; });
    // The page can be destroyed while the editor is open, so nothing touches `this` after the
    // await until `self` is checked.
    const QVariant result = co_await AppNav::pushWithTransition(this, editor);
    if (!self)
        co_return;
    // The state decides from `result` whether to reload and which toast to show; only a true bool
    // counts as a save or delete.
    co_await m_state->editorClosed(wasNew, result, *markedRuleId);
}

void TaxManagementScreen::rebuild()
{
    const TaxManagementState& s = *m_state;
    m_body->topBar()->setSubtitle(s.branchLine());
    const bool compact = isCompact();
    // The form just built is recorded so resizeEvent can tell whether a width change crossed the
    // 480 px line.
    m_builtCompact = compact;
    QVBoxLayout* col = m_body->resetContent();
    const int width = bodyWidth();
    // Example: compact gives 12; a wide width of 1000 gives 18 and 700 gives 14. With 14, the top
    // margin is 10 and the bottom margin is 14.
    const int outer = compact ? 12 : (width >= 900 ? 18 : 14);
    col->setContentsMargins(0, outer - 4, 0, outer);
    col->setSpacing(0);

    using Body = TaxManagementState::Body;
    // The two states without a shown branch return early, so neither draws the toolbar.
    switch (s.body()) {
    case Body::waitingForBranches: {
        auto* waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("branchesSkeleton"));
        auto* w = new QVBoxLayout(waiting);
        w->setContentsMargins(16, 16, 16, 16);
        w->setSpacing(14);
        w->addWidget(AppSkeleton::tile(40));
        w->addWidget(AppSkeleton::block(320));
        col->addWidget(waiting);
        return;
    }
    case Body::noBranches: {
        auto* none = new MessageState;
        none->setObjectName(QStringLiteral("noBranches"));
        none->textLabel()->setObjectName(QStringLiteral("noBranchesText"));
        none->showEmpty(QStringLiteral("No branches found."));
        col->addSpacing(80);
        col->addWidget(none);
        return;
    }
    default:
        break;
    }

    // The toolbar comes before the loading, error, rules and empty bodies, so Add Charge stays
    // reachable while a load runs or has failed (unless access was refused).
    col->addWidget(buildToolbar(compact));
    col->addSpacing(compact ? 10 : 12);
    switch (s.body()) {
    case Body::loading:
        // Four skeleton cards, with 10 px between them and none before the first.
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                col->addSpacing(10);
            col->addWidget(skeletonCard(compact));
        }
        break;
    case Body::error:
        col->addWidget(buildError(compact));
        break;
    case Body::rules: {
        bool first = true;
        for (const ChargeRuleAdmin& rule : s.charges()) {
            // Spacing goes only between tiles, never above the first one.
            if (!first)
                col->addSpacing(compact ? 9 : 10);
            first = false;
            col->addWidget(buildTile(rule, compact));
        }
        break;
    }
    // Only Body::empty reaches this point: the other values either returned early above or have
    // their own case.
    default:
        col->addWidget(buildEmpty(compact));
        break;
    }
}

QWidget* TaxManagementScreen::buildToolbar(bool compact)
{
    auto* bar = new CardPanel;
    bar->setObjectName(QStringLiteral("chargeToolbar"));
    bar->setPadding(compact ? QMargins(12, 12, 12, 12) : QMargins(14, 10, 12, 10));
    const int n = int(m_state->charges().size());
    // Counts of rules not read (refused, failed, still loading) are not counts of none.
    using Body = TaxManagementState::Body;
    // While loading or after an error the counts come from an empty or stale list, so they are
    // shown as unread rather than as 0.
    const bool unread = m_state->body() == Body::error || m_state->body() == Body::loading;
    // Example: during a load, both "%1 active" and the total show ScreenState::unreadFigure
    // instead of a number.
    const auto count = [unread](int value) { return unread ? ScreenState::unreadFigure : QString::number(value); };
    auto* active = new StatusPill(QStringLiteral("%1 active").arg(count(m_state->activeCount())), charge_ui::activeGreen, true);
    active->setObjectName(QStringLiteral("activeCountPill"));
    QPointer self = this;
    // The button's coroutine holds only a QPointer, so a press that lands after the page is gone
    // does nothing.
    auto* add = new AppElevatedButton(QStringLiteral("Add Charge"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->openEditor(std::nullopt);
    });
    add->setObjectName(QStringLiteral("addChargeButton"));
    add->setAppIcon(glyph::Add);
    // Where the backend refused this member the charges, adding one is not
    // offered. (Shown, a button without a parent yet would open as a window
    // of its own and take the keys from the console's.)
    if (!m_state->offersChanges())
        add->hide();
    if (compact) {
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(charge_ui::iconBox(glyph::Receipt, true));
        auto* titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(ui::label(QStringLiteral("Charge Rules"), ui::strongStyle().withWeight(900)));
        // The compact head names the shown branch, and says "Selected branch" until the state has
        // picked one.
        const QString branch = m_state->selectedBranch() ? m_state->selectedBranch()->name() : QStringLiteral("Selected branch");
        auto* line = new ui::ElidedLabel(branch, ui::captionStyle());
        line->setObjectName(QStringLiteral("toolbarBranchLine"));
        titles->addWidget(line);
        head->addLayout(titles, 1);
        auto* total = charge_ui::pill(QStringLiteral("%1 total").arg(count(n)));
        total->setObjectName(QStringLiteral("countPill"));
        head->addWidget(total);
        head->addWidget(active);
        bar->bodyLayout()->setSpacing(10);
        bar->bodyLayout()->addLayout(head);
        add->setFixedHeight(42);
        bar->bodyLayout()->addWidget(add);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* countPill = charge_ui::pill(
            QStringLiteral("%1 %2").arg(count(n)).arg(n == 1 && !unread ? "charge" : "charges"));
        countPill->setObjectName(QStringLiteral("countPill"));
        row->addWidget(countPill);
        row->addWidget(active);
        row->addStretch(1);
        add->setFixedHeight(40);
        row->addWidget(add);
        bar->bodyLayout()->addLayout(row);
    }
    return bar;
}

QWidget* TaxManagementScreen::buildTile(const ChargeRuleAdmin& rule, bool compact)
{
    QPointer self = this;
    // A tap anywhere on the rule's card opens the editor.
    auto* tile = new TapTile;
    // The rule is captured by value, so the editor opens on the rule as it was when this list was
    // built. spawnDetached is used because a clicked slot cannot await the coroutine.
    connect(tile, &QAbstractButton::clicked, this, [self, rule] {
        if (self)
            spawnDetached(self->openEditor(rule));
    });
    tile->setObjectName(QStringLiteral("chargeTile"));
    tile->setPadding(compact ? QMargins(12, 12, 12, 12) : QMargins(14, 12, 12, 12));
    // A rule whose name is blank or whitespace is titled by its kind label, and that title also
    // serves as the tile's accessible name.
    const QString title = rule.name.trimmed().isEmpty() ? charge_rule::kindLabel(rule.chargeKind) : rule.name;
    tile->setAccessibleName(title);
    // The tile is its rule's: built anew with the list, it is still the
    // control the person left (back from the editor, say).
    keyboard_habits::showsRecord(tile, rule.id);
    auto* titleLabel = new ui::ElidedLabel(title, ui::strongStyle().withWeight(900).withSize(15));
    titleLabel->setObjectName(QStringLiteral("chargeTitle"));
    // The branch text depends on the loaded branch list and on whether this member sees every
    // branch, so the same rule can read differently for different members.
    const QString branch = charge_rule::branchName(rule, m_state->branches(), AdminAccess::seesEveryBranch());
    // The compact form puts the state pill and the chevron in the head, wraps the kind, methods
    // and value pills below, and adds the per-method amount chips. The wide form puts the state
    // pill, kind, methods, value and branch pills in one wrapped row and shows no chips.
    if (compact) {
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(charge_ui::iconBox(charge_rule::kindIcon(rule.chargeKind), true), 0, Qt::AlignTop);
        auto* titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(titleLabel);
        auto* branchLine = new ui::ElidedLabel(branch, ui::captionStyle());
        branchLine->setObjectName(QStringLiteral("chargeBranch"));
        titles->addWidget(branchLine);
        head->addLayout(titles, 1);
        head->addWidget(chargeStatePill(rule.isActive), 0, Qt::AlignTop);
        head->addWidget(chargeChevron(), 0, Qt::AlignVCenter);
        tile->bodyLayout()->setSpacing(9);
        tile->bodyLayout()->addLayout(head);
        auto* pills = new QWidget;
        auto* wrap = new WrapLayout(pills, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->addWidget(charge_ui::pill(charge_rule::kindLabel(rule.chargeKind)));
        wrap->addWidget(charge_ui::pill(charge_rule::paymentMethodsLabel(rule)));
        wrap->addWidget(charge_ui::pill(charge_rule::valueLabel(rule)));
        tile->bodyLayout()->addWidget(pills);
        tile->bodyLayout()->addWidget(chargePaymentBreakdown(rule));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(charge_ui::iconBox(charge_rule::kindIcon(rule.chargeKind)), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(7);
        text->addWidget(titleLabel);
        auto* pills = new QWidget;
        auto* wrap = new WrapLayout(pills, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->addWidget(chargeStatePill(rule.isActive));
        wrap->addWidget(charge_ui::pill(charge_rule::kindLabel(rule.chargeKind)));
        wrap->addWidget(charge_ui::pill(charge_rule::paymentMethodsLabel(rule)));
        wrap->addWidget(charge_ui::pill(charge_rule::valueLabel(rule)));
        auto* branchPill = charge_ui::pill(branch);
        branchPill->setObjectName(QStringLiteral("chargeBranch"));
        wrap->addWidget(branchPill);
        text->addWidget(pills);
        row->addLayout(text, 1);
        row->addWidget(chargeChevron(), 0, Qt::AlignVCenter);
        tile->bodyLayout()->addLayout(row);
    }
    return tile;
}

QWidget* TaxManagementScreen::buildEmpty(bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("chargesEmpty"));
    // This card is built only for Body::empty. offersChanges() is false only under Body::error, so
    // this Add button never needs hiding, unlike the toolbar's.
    card->setPadding(compact ? 16 : 22);
    auto* col = card->bodyLayout();
    col->setSpacing(10);
    col->addWidget(charge_ui::tintedIcon(glyph::Receipt, 52), 0, Qt::AlignHCenter);
    auto* title = ui::label(QStringLiteral("No charges yet."), ui::cardTitleStyle());
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* text = ui::wrappedLabel(QStringLiteral("Add a tax, fee, or deduction for this branch."), ui::mutedStyle());
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    QPointer self = this;
    auto* add = new AppElevatedButton(QStringLiteral("Add Charge"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->openEditor(std::nullopt);
    });
    add->setObjectName(QStringLiteral("emptyAddChargeButton"));
    add->setAppIcon(glyph::Add);
    add->setFixedHeight(42);
    // In the compact form the button fills the card's width; in the wide form it keeps its own
    // width and is centred.
    if (compact)
        col->addWidget(add);
    else
        col->addWidget(add, 0, Qt::AlignHCenter);
    return card;
}

QWidget* TaxManagementScreen::buildError(bool compact)
{
    Q_UNUSED(compact);
    // Follows the state: its title and text, and Retry (the load again).
    auto* error = new LoadFailureView(m_state);
    error->setObjectName(QStringLiteral("chargesError"));
    error->setGlyph(glyph::Warning);
    error->headingLabel()->setObjectName(QStringLiteral("errorTitle"));
    error->textLabel()->setObjectName(QStringLiteral("errorText"));
    error->retryButton()->setObjectName(QStringLiteral("retryButton"));
    return error;
}

QWidget* TaxManagementScreen::skeletonCard(bool compact)
{
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("chargeSkeleton"));
    card->setPadding(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const int side = compact ? 34 : 40;
    // The circle stands for the rule's icon box and follows its size: 34 px compact and 40 px
    // wide.
    row->addWidget(new AppSkeleton(qreal(side), side, AppSkeleton::Shape::Circle), 0, Qt::AlignTop);
    row->addWidget(AppSkeleton::lines(), 1);
    card->bodyLayout()->addLayout(row);
    return card;
}

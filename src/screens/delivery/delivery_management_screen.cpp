/*
 * Builds the delivery desk's widgets from DeliveryManagementState and builds them again whenever
 * the state emits changed or the width class flips. The constructor lays out three named host
 * widgets (header, tab bar, tab), and rebuild() swaps the single child of each. The tab host is
 * registered with a LoadFailureView, which offers Retry when the tab's lists could not be read.
 * The state's prompt hooks are wired to dialogs opened in this screen's window, and every button
 * hands the state's coroutine to run(), which detaches it. Action buttons are kept by action key
 * so showBusy can enable or disable them in place as the state's ActionGuard reports, without a
 * rebuild.
 */
#include "screens/delivery/delivery_management_screen.h"

#include "screens/delivery/delivery_dialogs.h"
#include "models/delivery_readers.h"
#include "screens/delivery/delivery_widgets.h"
#include "screens/delivery/rider_form_dialog.h"
#include "screens/delivery/rider_map.h"
#include "screens/delivery/rider_map_view.h"
#include "widgets/confirm_dialog.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"
#include "widgets/wrap_layout.h"
#include "helpers/async.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/delivery_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Replaces the single child of `host` with `widget`.
void replaceIn(QWidget* host, QWidget* widget)
{
    // The cast holds because each host comes from hostWidget, which gives it a QVBoxLayout. Items
    // are taken until none remain, so the host ends up empty even if it somehow held more than one
    // child.
    auto* layout = static_cast<QVBoxLayout*>(host->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Hidden at once so it leaves the screen now, but freed through deleteLater, so a
            // widget whose own signal led to this rebuild is not destroyed while that signal is
            // still being handled.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands ownership of the layout item to the caller, so the item is deleted here;
        // deleting the item does not delete its widget, which deleteLater handles above.
        delete item;
    }
    layout->addWidget(widget);
}

// The object name is how rebuild finds this host again through findChild, so each host's name must
// be unique under the screen.
QWidget* hostWidget(const QString& name)
{
    auto* host = new QWidget;
    host->setObjectName(name);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}

// An already finished task, for callbacks that must return a task but find the screen gone.
QCoro::Task<void> nothing() { co_return; }

// "Deactivate rider?": true on Deactivate, false on Cancel (a dismissal counts as Cancel).
QCoro::Task<std::optional<bool>> askDeactivate(QPointer<QWidget> context, QString label)
{
    ConfirmOptions options;
    options.title = QStringLiteral("Deactivate rider?");
    options.message = label;
    options.confirmText = QStringLiteral("Deactivate");
    options.cancelText = QStringLiteral("Cancel");
    options.danger = true;
    // ConfirmDialog::ask answers a plain bool, so the optional returned here is always engaged;
    // deactivateRider goes on only when it holds true.
    const bool confirmed = co_await ConfirmDialog::ask(context.data(), options);
    co_return confirmed;
}

} // namespace

DeliveryManagementScreen::DeliveryManagementScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new DeliveryManagementState(this))
{
    setObjectName(QStringLiteral("DeliveryManagementScreen"));
    m_body = new ScreenBody(QStringLiteral("Deliveries"), DrawerDest::deliveries);
    m_body->scaffold()->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::deliveries));
    m_body->setMaxContentWidth(1160, 980);
    m_body->setRebuild([this] { rebuild(); });
    QPointer<DeliveryManagementScreen> self = this;
    // The refresh callback must return a task; when the screen is gone it returns the finished one
    // from nothing(), otherwise the state's full load.
    AppIconButton* refresh = m_body->addRefreshAction([self]() -> QCoro::Task<void> {
        if (!self)
            return nothing();
        // A map picture that failed is asked for again.
        self->m_mapImages->forgetFailures();
        // Failures are forgotten before the load, so the rebuild that follows the load can ask for
        // those map pictures again.
        return self->m_state->loadAll();
    });
    refresh->setObjectName(QStringLiteral("refreshButton"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    // Zero spacing here, with explicit 12 px gaps between the hosts below, so the gaps stay fixed
    // whatever each host holds.
    QVBoxLayout* content = m_body->contentLayout();
    content->setSpacing(0);
    content->addWidget(hostWidget(QStringLiteral("headerHost")));
    content->addSpacing(12);
    content->addWidget(hostWidget(QStringLiteral("tabBarHost")));
    content->addSpacing(12);
    // The tab's lists could not be read: said so with Retry, instead of
    // their empty cards (and the overview's map with no rider on it).
    m_failure = new LoadFailureView(m_state);
    m_failure->setObjectName(QStringLiteral("deliveryLoadError"));
    m_failure->setGlyph(glyph::WifiOff);
    content->addWidget(m_failure);
    // The tab host stays in the content layout and is also handed to the failure view as its
    // content.
    QWidget* tabHost = hostWidget(QStringLiteral("tabHost"));
    content->addWidget(tabHost);
    m_failure->addContent(tabHost);
    // The stretch keeps the hosts at the top when the tab is shorter than the scroll area.
    content->addStretch();

    // The dialogs of the state's actions open in this screen's window.
    m_state->riderPrompt = [self](QList<RiderChoice> riders) {
        return delivery_dialogs::askRider(self.data(), std::move(riders));
    };
    m_state->reasonPrompt = [self](QString title) { return ReasonDialog::ask(self.data(), std::move(title)); };
    m_state->riderForm = [self](std::optional<Json> rider, QList<Branch> branches) {
        return RiderFormDialog::ask(self.data(), std::move(rider), std::move(branches));
    };
    m_state->deactivatePrompt = [self](QString label) { return askDeactivate(self.data(), std::move(label)); };
    // Made after the refresh callback that uses it, which is harmless because that callback only
    // runs on a click, after the constructor has finished.
    m_mapImages = new delivery::StaticMapImages(this);
    // A change only schedules a rebuild through the body, rather than tearing the widgets down at
    // once.
    connect(m_state, &DeliveryManagementState::changed, this, &DeliveryManagementScreen::scheduleRebuild);
    connect(m_state, &DeliveryManagementState::message, this,
        [this](const UserMessage& message) { AppFeedback::show(this, message); });
    connect(m_state, &DeliveryManagementState::listSheetRequested, this,
        [this](const QString& title, const QList<Json>& rows) { delivery_dialogs::openList(this, title, rows); });
    // Busy changes only toggle the stored buttons, so a running action does not rebuild the whole
    // tab.
    connect(&m_state->actions(), &ActionGuard::busyChanged, this, &DeliveryManagementScreen::showBusy);
    // First build, with whatever the state holds before start() has run.
    rebuild();
}

// Closing the state makes its pending coroutines, which check isClosed after each await, stop
// before writing into it or emitting.
DeliveryManagementScreen::~DeliveryManagementScreen() { m_state->close(); }

// The screen keeps no handle to the task, so every callback that resumes after an await guards
// with a QPointer or isClosed.
void DeliveryManagementScreen::run(QCoro::Task<void> task) { spawnDetached(std::move(task)); }

void DeliveryManagementScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The width class is checked on each show, since the size may have changed while the screen
    // was hidden.
    updateWidthClass();
    // The load starts on the first show only; later shows keep the data already loaded.
    if (m_started)
        return;
    m_started = true;
    run(m_state->start());
}

void DeliveryManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateWidthClass();
}

int DeliveryManagementScreen::contentWidth() const
{
    const QMargins m = m_body->contentLayout()->contentsMargins();
    // For example, a 900 px scroll area with 16 px side margins gives 868, which is at least
    // twoColumnsFrom (860), so a non-compact screen uses two columns.
    return m_body->scrollArea()->width() - m.left() - m.right();
}

void DeliveryManagementScreen::updateWidthClass()
{
    // Compactness is judged on the scroll area's width and the columns on the content width; at
    // exactly 620 the screen is not compact because compactFor uses a strict less-than.
    const bool compact = compactFor(m_body->scrollArea()->width());
    const bool two = twoColumnsFor(contentWidth(), compact);
    // Plain resizes that keep both classes cause no rebuild; only a change of class does.
    if (compact == m_compact && two == m_twoColumns)
        return;
    m_compact = compact;
    m_twoColumns = two;
    scheduleRebuild();
}

void DeliveryManagementScreen::scheduleRebuild()
{
    m_body->scheduleRebuild();
}

void DeliveryManagementScreen::rebuild()
{
    // The old buttons are about to be deleted, so their entries are dropped; actionRow fills the
    // map again as the new cards are built.
    m_actionButtons.clear();
    replaceIn(findChild<QWidget*>(QStringLiteral("headerHost")), buildHeader());
    replaceIn(findChild<QWidget*>(QStringLiteral("tabBarHost")), buildTabBar());
    QWidget* tab = nullptr;
    // Loading wins over failure, and failure wins over the tab's content, so a stale error never
    // shows during a new load.
    if (m_state->isLoading()) {
        tab = delivery::loadingPanel(m_compact);
    } else if (m_state->loadFailed()) {
        // The failure view stands in its place: no empty cards, no map
        // asked for without riders.
        tab = new QWidget;
    } else {
        // The switch covers all four tabs; each builder reads the current state and the m_compact
        // and m_twoColumns flags set by updateWidthClass.
        switch (m_state->tab()) {
        case DeliveryTab::overview:
            tab = buildOverviewTab();
            break;
        case DeliveryTab::queue:
            tab = buildQueueTab();
            break;
        case DeliveryTab::riders:
            tab = buildRidersTab();
            break;
        case DeliveryTab::cash:
            tab = buildCashTab();
            break;
        }
    }
    replaceIn(findChild<QWidget*>(QStringLiteral("tabHost")), tab);
}

// ---- header and tabs ------------------------------------------------------------------

QWidget* DeliveryManagementScreen::buildHeader()
{
    const bool compact = m_compact;
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("headerCard"));
    card->setPadding(compact ? 12 : 16);
    card->bodyLayout()->setSpacing(compact ? 10 : 12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(delivery::iconBadge(glyph::Truck, compact));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new delivery::ElidedLabel(QStringLiteral("Delivery Control"), ui::cardTitleStyle()));
    // headerBranch is empty both when no branch is selected and when the selected id is not in the
    // list, and both cases show "All accessible branches".
    const std::optional<Branch> shown = m_state->headerBranch();
    auto* branchName = new delivery::ElidedLabel(
        shown ? shown->name() : QStringLiteral("All accessible branches"), ui::mutedStyle());
    branchName->setObjectName(QStringLiteral("branchName"));
    titles->addWidget(branchName);
    top->addLayout(titles, 1);
    card->bodyLayout()->addLayout(top);

    const QList<Branch>& branches = m_state->branches();
    // With no branches known, the chip row is left out entirely.
    if (!branches.isEmpty()) {
        auto* chips = new ChipTabBar;
        chips->setObjectName(QStringLiteral("branchChips"));
        QStringList names;
        for (const Branch& b : branches)
            names << b.name();
        chips->setTabs(names);
        QPointer<DeliveryManagementScreen> self = this;
        // Each branch is copied into its click lambda, so the choice does not depend on the
        // state's list, which can be replaced before the click.
        for (int i = 0; i < branches.size(); ++i) {
            ChipTab* chip = chips->chip(i);
            const Branch branch = branches.at(i);
            chip->setObjectName(QStringLiteral("branch:") + branch.id());
            // The selection comes from the state's selected id, so after a rebuild the chip of the
            // selected branch stays marked.
            chip->setSelected(m_state->selectedBranchId() == branch.id());
            connect(chip, &QAbstractButton::clicked, this, [self, branch] {
                if (self)
                    self->run(self->m_state->selectBranch(branch));
            });
        }
        card->bodyLayout()->addWidget(chips);
    }

    // The summary's failure line sits above the figures it concerns.
    if (m_state->summaryFailed())
        card->bodyLayout()->addWidget(buildSummaryFailure());

    auto* heroes = new QHBoxLayout;
    heroes->setSpacing(compact ? 8 : 10);
    const Json& summary = m_state->summary();
    // A figure not read reads as such, never as none.
    const auto figure = [&](std::initializer_list<const char*> keys) {
        return m_state->hasSummary() ? delivery::any(summary, keys) : ScreenState::unreadFigure;
    };
    heroes->addWidget(new delivery::HeroMetric(QStringLiteral("Active"),
        figure({"activeDeliveries", "active", "activeCount"}), compact), 1);
    heroes->addWidget(new delivery::HeroMetric(QStringLiteral("Delayed"),
        figure({"delayedDeliveries", "delayed", "delayedCount"}), compact), 1);
    heroes->addWidget(new delivery::HeroMetric(QStringLiteral("Done"),
        figure({"completedDeliveries", "completed", "completedCount"}), compact), 1);
    card->bodyLayout()->addLayout(heroes);
    return card;
}

QWidget* DeliveryManagementScreen::buildSummaryFailure()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("summaryLoadError"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = delivery::iconBadge(glyph::WifiOff, true, AppColors::error, AppColors::withAlpha(AppColors::error, 0.1));
    icon->setFixedSize(24, 24);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = ui::wrappedLabel(DeliveryManagementState::summaryFailedText, ui::strongStyle().withSize(13));
    text->setObjectName(QStringLiteral("summaryLoadErrorText"));
    row->addWidget(text, 1);
    // One Retry: the tab's failure view offers the same full load.
    if (m_state->loadFailed())
        return line;
    QPointer<DeliveryManagementScreen> self = this;
    // retryLoad runs a full load, which reads the summary again along with every list.
    auto* retry = new AppTextButton(MessageState::retryText, [self] {
        if (self)
            self->run(self->m_state->retryLoad());
    });
    retry->setObjectName(QStringLiteral("summaryRetry"));
    retry->setAppIcon(glyph::Refresh);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    return line;
}

QWidget* DeliveryManagementScreen::buildTabBar()
{
    auto* bar = new ChipTabBar;
    bar->setObjectName(QStringLiteral("deliveryTabs"));
    QStringList labels;
    // The order must match DeliveryTab's values, since the current index and the clicked index are
    // converted to and from DeliveryTab by plain casts.
    for (DeliveryTab tab : {DeliveryTab::overview, DeliveryTab::queue, DeliveryTab::riders, DeliveryTab::cash})
        labels << DeliveryManagementState::tabLabel(tab);
    bar->setTabs(labels);
    for (int i = 0; i < bar->count(); ++i)
        bar->chip(i)->setObjectName(QStringLiteral("tab:") + labels.at(i));
    bar->setCurrentIndex(int(m_state->tab()));
    QPointer<DeliveryManagementScreen> self = this;
    // setTab only switches what is shown and emits changed; no reload happens, since loadAll reads
    // every tab's list.
    connect(bar, &ChipTabBar::currentChanged, this, [self](int index) {
        if (self)
            self->m_state->setTab(DeliveryTab(index));
    });
    return bar;
}

// ---- queue ------------------------------------------------------------------------------

QWidget* DeliveryManagementScreen::buildListTab(
    const QString& objectName, QWidget* top, const QList<QWidget*>& cards, const QString& emptyText)
{
    auto* tab = new QWidget;
    tab->setObjectName(objectName);
    auto* col = new QVBoxLayout(tab);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(m_compact ? 10 : 12);
    col->addWidget(top);
    // With no cards, the empty text is shown in a card of its own instead of an empty grid.
    if (cards.isEmpty())
        col->addWidget(delivery::emptyCard(emptyText, m_compact));
    else
        col->addWidget(delivery::cardGrid(cards, m_twoColumns, m_compact));
    return tab;
}

QWidget* DeliveryManagementScreen::buildFilterStrip(
    const QStringList& values, const QString& selected, QCoro::Task<void> (DeliveryManagementState::*select)(QString))
{
    QPointer<DeliveryManagementScreen> self = this;
    // `select` is a pointer to a state member function; the pick calls it on the live state and
    // hands the resulting task to run.
    return new delivery::FilterStrip(values, selected, m_compact, [self, select](QString value) {
        if (self)
            self->run((self->m_state->*select)(value));
    });
}

QWidget* DeliveryManagementScreen::buildQueueTab()
{
    QWidget* filter = buildFilterStrip(
        DeliveryManagementState::queueViews, m_state->queueView(), &DeliveryManagementState::selectQueueView);
    // The unassigned view offers Assign; every other view offers Reassign and Unassign.
    const bool unassigned = m_state->queueView() == QLatin1String("UNASSIGNED");
    QList<QWidget*> cards;
    for (const Json& row : m_state->queue())
        cards << buildOrderCard(row, unassigned);
    return buildListTab(QStringLiteral("queueTab"), filter, cards, QStringLiteral("No orders in this queue."));
}

QWidget* DeliveryManagementScreen::buildOrderCard(const Json& row, bool unassignedView)
{
    const bool compact = m_compact;
    // The number falls back to the order id, which also makes the card's object name unique when
    // the row carries no number.
    const QString orderId = DeliveryManagementState::orderIdOf(row);
    QString number = delivery::text(row, {"orderNumber", "number", "orderNo"});
    if (number.isEmpty())
        number = orderId;
    auto* card = new CardPanel;
    card->setObjectName(QStringLiteral("orderCard:") + number);
    card->setPadding(compact ? 12 : 14);
    card->bodyLayout()->setSpacing(compact ? 8 : 10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(delivery::iconBadge(glyph::Receipt, compact));
    auto* title = new delivery::ElidedLabel(QStringLiteral("#") + number, ui::strongStyle().withSize(compact ? 15 : 16));
    title->setObjectName(QStringLiteral("orderTitle"));
    top->addWidget(title, 1);
    // The pill shows the order's status or customer state, or "ORDER" when the row has neither.
    auto* pill = new StatusPill(
        delivery::pretty(delivery::text(row, {"status", "customerState"}, QStringLiteral("ORDER"))), QColor(0xFFC107),
        compact);
    pill->setObjectName(QStringLiteral("statusPill"));
    top->addWidget(pill);
    card->bodyLayout()->addLayout(top);

    auto* customer = new delivery::ElidedLabel(
        delivery::text(row, {"customerName", "customerPhone", "customerAddressLine", "addressLine"}),
        ui::mutedStyle(), compact ? 2 : 1);
    customer->setObjectName(QStringLiteral("customerLine"));
    card->bodyLayout()->addWidget(customer);

    auto* amount = new CardPanel(CardPanel::Tone::muted);
    amount->setObjectName(QStringLiteral("amountChip"));
    amount->setPadding(QMargins(10, 6, 12, 6));
    amount->setRadius(12);
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    auto* icon = delivery::iconBadge(glyph::Banknote, true, AppColors::success, Qt::transparent);
    icon->setFixedSize(20, 20);
    amountRow->addWidget(icon);
    // The total is read as an integer from the first matching key and formatted by
    // delivery::money.
    auto* money = ui::label(delivery::money(delivery::integer(row, {"total", "totalMinor", "amount"})),
        ui::strongStyle().withSize(13));
    money->setObjectName(QStringLiteral("amount"));
    amountRow->addWidget(money);
    amount->bodyLayout()->addLayout(amountRow);
    card->bodyLayout()->addWidget(amount, 0, Qt::AlignLeft);

    // `row` is captured by reference only for these calls, which finish inside this function;
    // rowAction copies the row into each button's callback.
    const auto act = [this, &row](CardOperation op) { return rowAction(op, row); };
    QList<AppButtonBase*> buttons;
    if (unassignedView) {
        buttons << delivery::smallAction(QStringLiteral("Assign"), glyph::PersonAdd,
            act(&DeliveryManagementState::assignOrder));
    } else {
        buttons << delivery::smallAction(QStringLiteral("Reassign"), glyph::Swap,
            act(&DeliveryManagementState::reassignOrder));
        buttons << delivery::smallAction(QStringLiteral("Unassign"), glyph::Unlink,
            act(&DeliveryManagementState::unassignOrder));
    }
    buttons << delivery::smallAction(QStringLiteral("History"), glyph::History,
        act(&DeliveryManagementState::showHistory));
    // The buttons start disabled when an action on this order is already running, since showBusy
    // only sees later changes.
    const QString key = DeliveryManagementState::orderActionKey(row);
    card->bodyLayout()->addWidget(actionRow(buttons, key, m_state->actions().isBusy(key)));
    return card;
}

std::function<void()> DeliveryManagementScreen::rowAction(CardOperation op, const Json& row)
{
    QPointer<DeliveryManagementScreen> self = this;
    // The row is copied into the callback, so a click after the state's lists have been replaced
    // still acts on the record the card showed.
    return [self, row, op] {
        if (self)
            self->run((self->m_state->*op)(row));
    };
}

QWidget* DeliveryManagementScreen::actionRow(const QList<AppButtonBase*>& buttons, const QString& key, bool busy)
{
    auto* actions = new QWidget;
    auto* wrap = new WrapLayout(actions, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (AppButtonBase* b : buttons) {
        wrap->addWidget(b);
        // Every button on the card shares the busy state of the one key, so starting any action on
        // the record disables all of them.
        b->setEnabled(!busy);
        m_actionButtons.insert(key, b);
    }
    return actions;
}

void DeliveryManagementScreen::showBusy(const QString& key, bool busy)
{
    // Entries whose button has already been deleted are null QPointers and are skipped.
    for (const QPointer<AppButtonBase>& b : m_actionButtons.values(key))
        if (b)
            b->setEnabled(!busy);
}

// ---- overview, riders, cash ------------------------------------------------------------------

void DeliveryManagementScreen::prepareMarkerIcons(const QList<Json>& mapped)
{
    // One picture per status, for the interactive map of other platforms;
    // this build shows the static map, which draws its own markers.
    for (const Json& row : mapped) {
        // Pictures are cached by status across rebuilds and made once per status; rows with no
        // status are skipped.
        const QString status = delivery::riderStatus(row);
        if (!status.isEmpty() && !m_markerIcons.contains(status))
            m_markerIcons.insert(status, rider_map::bikeMarkerPng(delivery::statusColor(status)));
    }
}

QWidget* DeliveryManagementScreen::buildOverviewTab()
{
    // Workload, performance and live-map rows are merged into one row per rider for both the map
    // and the status summary.
    const QList<Json> merged
        = delivery::mergeRiderRows(m_state->workload(), m_state->performance(), m_state->liveMap());
    prepareMarkerIcons(rider_map::mappedRiders(merged));
    QPointer<DeliveryManagementScreen> self = this;
    // The selected rider's key lives on the screen, so it survives each rebuild; picking a rider
    // stores it and rebuilds, and a route request opens the route sheet through the state.
    auto* panel = new delivery::LiveRiderMapPanel(merged, m_state->overviewBranch(), m_compact, m_mapImages,
        m_selectedRiderKey,
        [self](const QString& key) {
            if (!self)
                return;
            self->m_selectedRiderKey = key;
            self->scheduleRebuild();
        },
        [self](const Json& row) {
            if (self)
                self->run(self->m_state->showRoute(row));
        });
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("overviewTab"));
    // With two columns the status summary sits at a fixed 260 px beside the map; otherwise it goes
    // below the map.
    if (m_twoColumns) {
        auto* row = new QHBoxLayout(tab);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(panel, 1);
        QWidget* summary = delivery::riderStatusSummary(merged, true);
        summary->setFixedWidth(260);
        row->addWidget(summary, 0, Qt::AlignTop);
    } else {
        auto* col = new QVBoxLayout(tab);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(m_compact ? 10 : 12);
        col->addWidget(panel);
        col->addWidget(delivery::riderStatusSummary(merged, m_compact));
    }
    return tab;
}

QWidget* DeliveryManagementScreen::buildRidersTab()
{
    const bool compact = m_compact;
    auto* header = new CardPanel;
    header->setObjectName(QStringLiteral("fleetCard"));
    header->setPadding(compact ? 12 : 16);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(delivery::iconBadge(glyph::Motorcycle, compact));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new delivery::ElidedLabel(QStringLiteral("Rider Fleet"), ui::cardTitleStyle()));
    // The count is the number of rows in the state's rider list.
    auto* count = new delivery::ElidedLabel(
        QString::number(m_state->riders().size()) + QStringLiteral(" active riders"), ui::mutedStyle());
    count->setObjectName(QStringLiteral("riderCount"));
    titles->addWidget(count);
    top->addLayout(titles, 1);
    QPointer<DeliveryManagementScreen> self = this;
    // The form's task: the button stays loading until the form closes.
    auto* add = new AppElevatedButton(QStringLiteral("Add"), [self]() -> QCoro::Task<void> {
        if (!self)
            return nothing();
        // Returning the form's task keeps the button loading until the form closes and any reload
        // it triggers has finished.
        return self->m_state->showRiderForm(std::nullopt);
    });
    add->setObjectName(QStringLiteral("addRider"));
    add->setAppIcon(glyph::Add);
    top->addWidget(add, 0, Qt::AlignVCenter);
    header->bodyLayout()->addLayout(top);

    QList<QWidget*> cards;
    for (const Json& row : m_state->riders())
        cards << buildRiderCard(row);
    return buildListTab(QStringLiteral("ridersTab"), header, cards, QStringLiteral("No active riders for this branch."));
}

QWidget* DeliveryManagementScreen::buildRiderCard(const Json& row)
{
    const bool compact = m_compact;
    auto* card = new CardPanel;
    const QString riderId = delivery::text(row, {"riderId", "id"});
    // The card's object name uses the rider's name, falling back to "Rider" like the label below.
    card->setObjectName(QStringLiteral("riderCard:") + delivery::text(row, {"fullName", "name"}, QStringLiteral("Rider")));
    card->setPadding(compact ? 12 : 14);
    card->bodyLayout()->setSpacing(compact ? 8 : 10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(delivery::iconBadge(glyph::Motorcycle, compact));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new delivery::ElidedLabel(delivery::text(row, {"fullName", "name"}, QStringLiteral("Rider")),
        ui::strongStyle().withSize(compact ? 15 : 16));
    name->setObjectName(QStringLiteral("riderName"));
    names->addWidget(name);
    auto* contact = new delivery::ElidedLabel(delivery::text(row, {"phone", "email"}), ui::mutedStyle());
    contact->setObjectName(QStringLiteral("contact"));
    names->addWidget(contact);
    top->addLayout(names, 1);
    auto* pill = new StatusPill(
        delivery::pretty(delivery::text(row, {"availabilityStatus", "status"}, QStringLiteral("ACTIVE"))),
        QColor(0x16, 0xA3, 0x4A), compact);
    pill->setObjectName(QStringLiteral("statusPill"));
    top->addWidget(pill, 0, Qt::AlignTop);
    card->bodyLayout()->addLayout(top);

    // Branch ids are turned into names through the state's branch list; ids not in that list are
    // dropped, and with none left the box reads "No branch assigned".
    const QStringList ids = delivery::branchIdsFrom(row);
    QStringList names2;
    for (const Branch& b : m_state->branches())
        if (ids.contains(b.id()))
            names2 << b.name();
    auto* box = new CardPanel(CardPanel::Tone::muted);
    box->setObjectName(QStringLiteral("branchBox"));
    box->setPadding(QMargins(10, 8, 10, 8));
    box->setRadius(12);
    auto* branches = new delivery::ElidedLabel(
        names2.isEmpty() ? QStringLiteral("No branch assigned") : names2.join(QStringLiteral(", ")),
        ui::bodyStyle().withSize(13), compact ? 2 : 1);
    branches->setObjectName(QStringLiteral("branchNames"));
    box->bodyLayout()->addWidget(branches);
    card->bodyLayout()->addWidget(box);

    const auto act = [this, &row](CardOperation op) { return rowAction(op, row); };
    QList<AppButtonBase*> buttons;
    buttons << delivery::smallAction(QStringLiteral("Details"), glyph::Info,
        act(&DeliveryManagementState::showRiderDetails));
    QPointer<DeliveryManagementScreen> self = this;
    // Edit passes the row to showRiderForm, which opens the form filled in; Add passes none for an
    // empty form.
    buttons << delivery::smallAction(QStringLiteral("Edit"), glyph::Edit, [self, row] {
        if (self)
            self->run(self->m_state->showRiderForm(row));
    });
    buttons << delivery::smallAction(QStringLiteral("Route"), glyph::Route, act(&DeliveryManagementState::showRoute));
    buttons << delivery::smallAction(QStringLiteral("Deactivate"), glyph::Delete,
        act(&DeliveryManagementState::deactivateRider), true);
    const QString key = DeliveryManagementState::riderActionKey(row);
    // A card without an id would have the bare key "rider:", shared by every such card, so it is
    // never shown busy when built.
    card->bodyLayout()->addWidget(actionRow(buttons, key, !riderId.isEmpty() && m_state->actions().isBusy(key)));
    return card;
}

QWidget* DeliveryManagementScreen::buildCashTab()
{
    QWidget* filter = buildFilterStrip(
        DeliveryManagementState::cashStatuses, m_state->cashStatus(), &DeliveryManagementState::selectCashStatus);
    QList<QWidget*> cards;
    // Cash records have no actions, so they use the generic data card and no action row.
    for (const Json& row : m_state->cash())
        cards << new delivery::DataCard(row, m_compact);
    return buildListTab(QStringLiteral("cashTab"), filter, cards, QStringLiteral("No cash collection records."));
}

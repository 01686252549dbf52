/*
 * Builds the live orders page: a scrolling column with the stage tabs, the period pills of closed
 * stages, and a stage area that switches between placeholders, a header, a message card, a failure
 * view, the card grid, a spinner and a retry button. LiveOrdersState owns the data and the work.
 * The screen hands it card-button callbacks and dialog functions, then re-reads it through
 * syncTabs and syncContent whenever it signals a change. A stage switch grabs the old content as a
 * picture before the state changes, so that picture can fade out over the new content. A scroll
 * near the list's end, or a layout that leaves the end visible, asks the state for more.
 */
#include "screens/orders/live_orders_screen.h"

#include "widgets/gesture_lock.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/online_payment_review_dialog.h"
#include "screens/orders/cancel_reason_dialog.h"
#include "screens/orders/live_orders_stage_widgets.h"
#include "screens/printing/order_receipt_print_screen.h"

#include "screens/orders/order_details_screen.h"

#include "services/admin_session.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/spinner.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_shimmer.h"
#include "widgets/app_top_bar.h"
#include "widgets/fade_slide_effect.h"
#include "widgets/keyboard_habits.h"
#include "widgets/page_storage.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Waits until the person has no dialog open over the window of `context`;
// true when there was one.
QCoro::Task<bool> untilPersonsDialogsClosed(QPointer<QWidget> context)
{
    // Uses the navigator of the context's window, or the app's root one when the context is gone;
    // with no navigator or no open dialog it answers false at once, without waiting.
    QPointer<AppNavigator> nav = context ? AppNavigator::rootOf(context) : AppNavigator::root();
    if (!nav || nav->openDialogCount() == 0)
        co_return false;
    co_await nav->untilNoDialogOpen();
    co_return true;
}

} // namespace

// ---- the screen ---------------------------------------------------------------------------

LiveOrdersScreen::LiveOrdersScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new LiveOrdersState(this))
{
    setObjectName(QStringLiteral("LiveOrdersScreen"));
    const auto& profile = AdminSession::instance().profile();
    // A missing profile counts as not a dispatcher; dispatchers never see the swipe hint (see
    // syncHint).
    m_isDispatcher = profile && profile->role == AdminRole::dispatcher;

    // The card callbacks are filled before the grid is built, because the grid gets a pointer to
    // m_actions.
    wireCardActions();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("liveOrdersList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(14, 8, 14, 24);
    col->setSpacing(10);

    m_hint = new PlainLabel(QStringLiteral("Swipe or tap to switch order stages"));
    m_hint->setFont(appFont(12.5, 600));
    setTextColor(m_hint, AppColors::textMuted);
    col->addWidget(m_hint);

    col->addWidget(buildStageTabs());
    col->addWidget(buildFilterPills());

    m_stage = buildStageContent();
    col->addWidget(m_stage);
    col->addStretch(1);
    m_list->setWidget(content);

    setUpMotion(content);
    // Needs m_tabs, m_grid and m_list, so it runs only after all three are built.
    keepTabsOffsetAndPaging();

    auto* scaffold = new AdaptiveAdminScaffold(m_list);
    m_bar = new AppTopBar(QStringLiteral("Live Orders"));
    m_bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    scaffold->setAppBar(m_bar);
    scaffold->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::liveOrders));
    scaffold->setResizeToAvoidBottomInset(false);
    scaffold->setTabletMaxWidth(1060);
    scaffold->setDesktopMaxWidth(1280);
    outer->addWidget(scaffold);

    // The handlers touch the widgets, so they are connected only once the widgets exist. The state
    // starts after that, so its first signals reach the screen; the sync calls below then show
    // what the state already holds.
    connectState();

    m_state->start();
    syncTabs();
    syncContent();
    syncHint();
}

void LiveOrdersScreen::wireCardActions()
{
    // The card buttons start their work without waiting, so they never take
    // the page lock. One gesture acts once: a press within a double-click
    // interval of any card's action acts on nothing, and the rows stay where
    // they are for that interval (see GestureLock).
    m_gesture = new GestureLock(this);
    QPointer<LiveOrdersScreen> self(this);
    // Each callback holds a QPointer, so a press that arrives after the screen is gone does
    // nothing. Status actions, payment review and cancel mark the card busy; details and print do
    // not.
    m_actions.primary = [self](const QString& action, const QString& status, const QString& id, const Json& source) {
        if (self && self->actOnce(id, true))
            spawnDetached(self->m_state->orderActions().handleStatusAction(action, status, id, source));
    };
    m_actions.reviewPayment = [self](const QString& status, const QString& id, const Json& row) {
        if (self && self->actOnce(id, true))
            spawnDetached(self->m_state->orderActions().handleOnlinePaymentReviewAccept(status, id, row));
    };
    m_actions.details = [self](const QString& id) {
        if (self && self->actOnce(id, false))
            self->openOrderDetails(id);
    };
    m_actions.print = [self](const QString& id, const Json& source) {
        if (self && self->actOnce(id, false))
            spawnDetached(self->openReceiptForOrder(id, source));
    };
    m_state->orderActions().cancelReasonPrompt = [self](QString orderNumber) {
        return CancelReasonDialog::prompt(QPointer<QWidget>(self.data()), std::move(orderNumber));
    };
    m_actions.cancel = [self](const QString& status, const QString& id, const Json& source) {
        if (self && self->actOnce(id, true))
            spawnDetached(self->m_state->orderActions().handleCancel(status, id, source));
    };
    // A card is busy while the state's action guard holds its trimmed id, or while it is the id
    // held by the current gesture. For example, pressing Accept on " 42" holds "42", so card 42
    // shows busy before the action starts.
    m_actions.isBusy = [self](const QString& id) {
        return self && (self->m_state->actions().isBusy(id.trimmed()) || (!self->m_busyHeld.isEmpty() && self->m_busyHeld == id.trimmed()));
    };
    // When the gesture ends, the held id is cleared, rows may move again and the busy look is
    // recomputed.
    connect(m_gesture, &GestureLock::released, this, [this] {
        m_busyHeld.clear();
        m_state->holdRows(false);
        syncCardsBusy();
    });
}

QWidget* LiveOrdersScreen::buildStageTabs()
{
    auto* tabs = new ChipRowScroll;
    m_tabs = tabs;
    tabs->setObjectName(QStringLiteral("stageTabs"));
    m_stageBar = new ChipTabBar(ChipTabBar::Flow::oneLine, 6);
    m_stageBar->setLook(live_orders::stageChipLook(false));
    m_stageBar->setCompactLook(live_orders::stageChipLook(true));
    QStringList labels;
    // Labels and chips follow the order of allBuckets, so chip i belongs to bucket i; chip() and
    // syncTabs rely on that.
    for (AdminOrderBucket stage : order_record::allBuckets())
        labels << live_orders::stageLabel(stage);
    m_stageBar->setTabs(labels);
    for (int i = 0; i < m_stageBar->count(); ++i) {
        const AdminOrderBucket stage = order_record::allBuckets().at(i);
        ChipTab* chip = m_stageBar->chip(i);
        chip->setObjectName(QStringLiteral("stageChip_") + order_record::name(stage));
        chip->setGlyph(live_orders::stageGlyph(stage));
        chip->setAccent(live_orders::stageColor(stage), live_orders::glyphOn(live_orders::stageColor(stage)));
        chip->setCount(0);
        connect(chip, &QAbstractButton::clicked, this, [this, stage] { onStageTapped(stage); });
    }
    // No chip is selected until syncTabs picks the state's stage.
    m_stageBar->setCurrentIndex(-1);
    tabs->setWidget(m_stageBar);
    tabs->setFixedHeight(60);
    // Resizes of the tab viewport reach eventFilter, which refits the chips to the new width.
    tabs->viewport()->installEventFilter(this);
    return tabs;

}

QWidget* LiveOrdersScreen::buildFilterPills()
{
    m_filters = new QWidget;
    m_filters->setObjectName(QStringLiteral("periodPills"));
    auto* pills = new QHBoxLayout(m_filters);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    // Three pills, in this fixed order; pill() finds one by its filter.
    for (DeliveredFilter f : {DeliveredFilter::today, DeliveredFilter::week, DeliveredFilter::all}) {
        auto* pill = new FilterPill(f);
        connect(pill, &QAbstractButton::clicked, this, [this, f] { onFilterTapped(f); });
        m_pills.append(pill);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    return m_filters;

}

QWidget* LiveOrdersScreen::buildStageContent()
{
    QPointer<LiveOrdersScreen> self(this);
    // The stage content: placeholders, or the header with cards, message and paging controls.
    m_stage = new QWidget;
    m_stage->setObjectName(QStringLiteral("stageContent"));
    auto* stageCol = new QVBoxLayout(m_stage);
    stageCol->setContentsMargins(0, 0, 0, 0);
    stageCol->setSpacing(10);
    m_skeleton = new StageSkeleton;
    stageCol->addWidget(m_skeleton);
    m_header = new StageHeaderCard(m_state);
    m_header->setObjectName(QStringLiteral("stageHeader"));
    stageCol->addWidget(m_header);
    m_messageLabel = new PlainLabel;
    {
        // A card with one line of text.
        auto* card = new CardPanel(CardPanel::Tone::raised);
        card->setPadding(QMargins(20, 22, 20, 20));
        m_messageLabel->setAlignment(Qt::AlignCenter);
        m_messageLabel->setWordWrap(true);
        m_messageLabel->setFont(appFont(14, 700));
        setTextColor(m_messageLabel, AppColors::textMuted);
        card->bodyLayout()->addWidget(m_messageLabel);
        m_messageCard = card;
    }
    stageCol->addWidget(m_messageCard);
    // Only while the poll fails: says so, and that the page goes on trying.
    m_failure = new LoadFailureView(m_state);
    stageCol->addWidget(m_failure);
    m_grid = new LiveOrdersGrid(m_state->rowsModel(), &m_actions);
    // While the list is hidden (a stage without orders, loading), the
    // stage's own tab holds the person's place: Space and Return there
    // change nothing.
    keyboard_habits::holdsPlace(m_grid, [self]() -> QWidget* {
        // Returns nothing once the screen is gone.
        return self ? self->chip(self->m_state->selectedBucket()) : nullptr;
    });
    stageCol->addWidget(m_grid);
    m_spinner = new Spinner;
    stageCol->addWidget(m_spinner, 0, Qt::AlignHCenter);
    // Asks the state for the next page of closed-stage orders.
    m_retry = new AppTextButton(LiveOrdersState::retryLoadingText, [self] {
        if (self)
            spawnDetached(self->m_state->loadMoreTerminalOrders());
    });
    m_retry->setObjectName(QStringLiteral("retryLoadingMore"));
    m_retry->setAppIcon(glyph::Refresh);
    stageCol->addWidget(m_retry, 0, Qt::AlignHCenter);
    return m_stage;
}

void LiveOrdersScreen::setUpMotion(QWidget* content)
{
    // Motion: the stage content fades and slides in on every switch while the
    // old one fades out over it; the period row fades in when it changes.
    // Both effects are off between switches, so the page paints directly.
    m_stageEffect = new FadeSlideEffect(m_stage);
    m_stageEffect->setEnabled(false);
    m_stage->setGraphicsEffect(m_stageEffect);
    m_stageBefore = new FadeOutPicture(content);
    // The finished handler forces the final state, so the old picture is cleared even if the last
    // value emitted falls short of 1.
    m_stageAnim = progressMotion(this, live_orders::stageMs);
    connect(m_stageAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { showStageProgress(v.toDouble()); });
    connect(m_stageAnim, &QVariantAnimation::finished, this, [this] { showStageProgress(1.0); });
    m_filtersEffect = new FadeSlideEffect(m_filters);
    m_filtersEffect->setEnabled(false);
    m_filters->setGraphicsEffect(m_filtersEffect);
    m_filtersAnim = progressMotion(this, live_orders::filtersMs, QEasingCurve::InOutQuad);
    connect(m_filtersAnim, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { m_filtersEffect->setProgress(v.toDouble(), 0); });
    connect(m_filtersAnim, &QVariantAnimation::finished, this, [this] {
        m_filtersEffect->setProgress(1, 0);
        m_filtersEffect->setEnabled(false);
    });
}

void LiveOrdersScreen::keepTabsOffsetAndPaging()
{
    // The tab row's offset is kept for the run under its storage key.
    m_stageTabsOffset = PageStorage::read(stageTabsStorageKey).toDouble();
    // Every scroll of the tab row is saved at once, so a screen built later starts at the same
    // offset.
    connect(m_tabs->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_stageTabsOffset = value;
        PageStorage::write(stageTabsStorageKey, double(value));
    });

    // Paging: a scroll near the list's end asks for the next page, and so
    // does a list whose end shows once its rows are laid out.
    m_grid->setScrollArea(m_list);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (listEndInReach())
            m_state->scrolledNearEnd();
    });
    // A new scroll range, inserted rows and a model reset each re-check whether the list's end is
    // in view.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LiveOrdersScreen::checkListEnd);
    connect(m_state->rowsModel(), &QAbstractItemModel::rowsInserted, this, &LiveOrdersScreen::checkListEnd);
    connect(m_state->rowsModel(), &QAbstractItemModel::modelReset, this, &LiveOrdersScreen::checkListEnd);
}

void LiveOrdersScreen::connectState()
{
    QPointer<LiveOrdersScreen> self(this);
    // A plain change syncs tabs and content; a count change syncs only the tabs; a content change
    // also re-checks the list's end, because the rows may now be shorter than the view.
    connect(m_state, &LiveOrdersState::changed, this, [this] {
        syncTabs();
        syncContent();
    });
    connect(m_state, &LiveOrdersState::countsChanged, this, &LiveOrdersScreen::syncTabs);
    connect(m_state, &LiveOrdersState::contentChanged, this, [this] {
        syncTabs();
        syncContent();
        checkListEnd();
    });
    // Every poll brings the cards' ages up to date (only changed texts repaint).
    connect(m_state, &LiveOrdersState::ordersDelivered, this, [this] {
        for (LiveOrderCard* card : m_grid->cards())
            card->refreshAge();
    });
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });
    // An order with an action running shows its buttons busy.
    connect(&m_state->actions(), &ActionGuard::busyChanged, this, [this] { syncCardsBusy(); });

    // The page's dialogs; the state asks through them and awaits the answer.
    m_state->incoming().incomingPrompt = [self](IncomingOrderContent content) {
        return IncomingOrderDialog::ask(QPointer<QWidget>(self.data()), std::move(content));
    };
    m_state->incoming().untilDialogsClosed = [self] { return untilPersonsDialogsClosed(QPointer<QWidget>(self.data())); };
    m_state->orderActions().reviewPrompt = [self](std::function<void()> callCustomer, QString orderNumber, QString paymentLabel,
                                QString proof, qint64 total) {
        return OnlinePaymentReviewDialog::ask(QPointer<QWidget>(self.data()), std::move(callCustomer),
            std::move(orderNumber), std::move(paymentLabel), std::move(proof), total);
    };
}

LiveOrdersScreen::~LiveOrdersScreen()
{
    // The state is closed while the screen's widgets still exist.
    m_state->close();
}

bool LiveOrdersScreen::actOnce(const QString& id, bool showsBusy)
{
    const QString key = id.trimmed();
    // A press the gesture lock refuses acts on nothing and changes nothing.
    if (!m_gesture->tryAct(key))
        return false;
    // The card that acted stays in its place until the gesture is over.
    m_state->holdRows(true);
    if (showsBusy) {
        m_busyHeld = key;
        syncCardsBusy();
    }
    return true;
}

void LiveOrdersScreen::syncCardsBusy()
{
    for (LiveOrderCard* card : m_grid->cards())
        card->setBusy(m_actions.isBusy(card->view().id));
}

ChipTab* LiveOrdersScreen::chip(AdminOrderBucket stage) const
{
    return m_stageBar->chip(int(order_record::allBuckets().indexOf(stage)));
}

FilterPill* LiveOrdersScreen::pill(DeliveredFilter filter) const
{
    for (FilterPill* p : m_pills) {
        if (p->filter() == filter)
            return p;
    }
    return nullptr;
}

void LiveOrdersScreen::syncTabs()
{
    // Selects the state's stage, refreshes every chip count and refits the row.
    const QList<AdminOrderBucket> stages = order_record::allBuckets();
    m_stageBar->setCurrentIndex(int(stages.indexOf(m_state->selectedBucket())));
    for (int i = 0; i < stages.size(); ++i)
        m_stageBar->setCount(i, m_state->chipCountFor(stages.at(i)));
    fitStageTabs();
    const bool closed = live_orders::isClosedStage(m_state->selectedBucket());
    // Each closed stage has its own identity, and the open stages share one. A switch between two
    // closed stages therefore fades the row in again, while a switch to an open stage just hides
    // it.
    const QString filters = closed ? QStringLiteral("filters-") + order_record::name(m_state->selectedBucket())
                                   : QStringLiteral("no-terminal-filters");
    if (filters != m_filtersIdentity) {
        // No fade on the first sync (empty identity) or while hidden; the effect then stays off at
        // full progress.
        const bool fadeIn = closed && !m_filtersIdentity.isEmpty() && isVisible();
        m_filtersIdentity = filters;
        m_filtersAnim->stop();
        m_filtersEffect->setProgress(fadeIn ? 0 : 1, 0);
        m_filtersEffect->setEnabled(fadeIn);
        if (fadeIn)
            m_filtersAnim->start();
    }
    m_filters->setVisible(closed);
    for (FilterPill* p : m_pills)
        p->setSelected(p->filter() == m_state->shownFilter());
    m_bar->setSubtitle(m_state->subtitle());
}

void LiveOrdersScreen::fitStageTabs()
{
    m_stageBar->fitTo(m_tabs->viewport()->width());
}

bool LiveOrdersScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs->viewport() && event->type() == QEvent::Resize)
        fitStageTabs();
    return QWidget::eventFilter(watched, event);
}

void LiveOrdersScreen::syncContent()
{
    const StageContent& c = m_state->content();
    // The identity joins the stage key and phase, so a move from waiting to ready in one stage
    // animates too, while a refresh of the same stage and phase does not.
    const QString identity = QStringLiteral("stage-%1-%2")
                                 .arg(c.key, c.phase == StageContent::Phase::waiting ? QStringLiteral("waiting")
                                             : c.phase == StageContent::Phase::error ? QStringLiteral("error")
                                                                                      : QStringLiteral("ready"));
    if (identity != m_stageIdentity) {
        const bool animate = !m_stageIdentity.isEmpty() && isVisible();
        m_stageIdentity = identity;
        if (animate)
            startStageTransition(m_tapPicture ? *m_tapPicture : pictureOfStage());
    }
    m_tapPicture.reset();
    const bool waiting = c.phase == StageContent::Phase::waiting;
    const bool tablet = AdaptiveAdminScaffold::isTablet(AdaptiveAdminScaffold::windowWidthOf(this));
    // The loading skeleton shows 6 cards at tablet widths and 4 otherwise.
    static_cast<StageSkeleton*>(m_skeleton)->setCards(tablet ? 6 : 4);
    m_skeleton->setVisible(waiting);
    m_header->setVisible(!waiting);
    m_header->update();
    const bool failed = m_state->loadFailed();
    // The empty-stage message shows only once the stage is ready and the poll is not failing, so
    // it never sits beside the failure view.
    const QString message = !failed && c.phase == StageContent::Phase::ready ? c.emptyMessage : QString();
    m_messageLabel->setText(message);
    m_messageCard->setVisible(!message.isEmpty());
    // The grid shows only for a ready stage with at least one row.
    const bool listShown = c.phase == StageContent::Phase::ready && m_state->rowsModel()->rowCount() > 0;
    m_grid->setVisible(listShown);
    m_spinner->setVisible(c.loadingMore);
    m_retry->setVisible(c.showRetry);
}

QPixmap LiveOrdersScreen::pictureOfStage() const
{
    // Only the part on screen: the list may be far taller than the window.
    const QRect shown = m_stage->visibleRegion().boundingRect();
    // A stage area with nothing on screen yields a null picture, and the switch then runs without
    // a fade-out.
    if (shown.isEmpty())
        return {};
    return m_stage->grab(shown);
}

void LiveOrdersScreen::startStageTransition(const QPixmap& before)
{
    m_stageAnim->stop();
    if (!before.isNull()) {
        // The overlay is put exactly over the visible part of the stage area, in the content's
        // coordinates, at the picture's size.
        const QRect shown = m_stage->visibleRegion().boundingRect();
        m_stageBefore->setGeometry(
            QRect(m_stage->geometry().topLeft() + shown.topLeft(), before.deviceIndependentSize().toSize()));
        m_stageBefore->setPicture(before);
        m_stageBefore->show();
        m_stageBefore->raise();
    } else {
        m_stageBefore->clear();
    }
    m_stageEffect->setEnabled(true);
    showStageProgress(0.0);
    m_stageAnim->start();
}

void LiveOrdersScreen::showStageProgress(double t)
{
    if (t >= 1.0) {
        m_stageEffect->setProgress(1, 0);
        m_stageEffect->setEnabled(false);
        m_stageBefore->clear();
        return;
    }
    // t runs from 0 to 1; the new content slides by (1 − t) × stageSlide × height while the old
    // picture fades. At t = 0.25 on a 400 px stage, the offset is 300 × stageSlide and the old
    // picture's opacity is 0.75.
    m_stageEffect->setProgress(t, (1.0 - t) * live_orders::stageSlide * m_stage->height());
    m_stageBefore->setOpacity(1.0 - t);
}

void LiveOrdersScreen::onStageTapped(AdminOrderBucket stage)
{
    // The picture and the tab offset are taken before selectStage, because the state may signal
    // during that call and syncContent reads m_tapPicture. The picture is dropped afterward,
    // whether used or not.
    if (isVisible())
        m_tapPicture = pictureOfStage();
    m_stageTabsOffset = m_tabs->horizontalScrollBar()->value();
    m_state->selectStage(stage);
    m_tapPicture.reset();
    restoreStageTabsOffset();
}

void LiveOrdersScreen::onFilterTapped(DeliveredFilter filter)
{
    // A tap on the filter already shown takes no picture, since nothing switches.
    if (isVisible() && filter != m_state->shownFilter())
        m_tapPicture = pictureOfStage();
    m_state->selectFilter(filter);
    m_tapPicture.reset();
}

void LiveOrdersScreen::restoreStageTabsOffset()
{
    // After the next frame, when the row has its final width.
    QPointer<LiveOrdersScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QScrollBar* bar = self->m_tabs->horizontalScrollBar();
        // The saved offset is clamped to the bar's current range and applied only when it differs
        // by at least half a pixel.
        const double target = qBound<double>(bar->minimum(), self->m_stageTabsOffset, bar->maximum());
        if (std::abs(target - bar->value()) >= 0.5)
            bar->setValue(qRound(target));
    });
}

bool LiveOrdersScreen::listEndInReach() const
{
    const QScrollBar* bar = m_list->verticalScrollBar();
    // A hidden list is never at its end; otherwise the end counts as reached within loadMoreEdgePx
    // of the maximum.
    return m_list->isVisible() && bar->value() >= bar->maximum() - loadMoreEdgePx;
}

void LiveOrdersScreen::checkListEnd()
{
    // After the layout the change asks for: the scroll range is then current.
    // The grid's new height reaches the scroll range through a chain of
    // layout requests (the grid's column, the list's content, the scroll
    // area), each posted while the one before it is handled, and one pass
    // handles only those already posted. With the range of before, a page
    // that just arrived still looks like the list's end and the next page
    // was asked for without a scroll.
    QPointer<LiveOrdersScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Six passes cover the chain of layout requests; the loop stops early if handling them
        // destroyed the screen.
        for (int pass = 0; pass < 6 && self; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (self && self->listEndInReach())
            self->m_state->endInView();
    });
}

void LiveOrdersScreen::syncHint()
{
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    // The hint shows only below tablet width and never to dispatchers.
    m_hint->setVisible(!AdaptiveAdminScaffold::isTablet(w) && !m_isDispatcher);
}

void LiveOrdersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width change may cross the tablet threshold, which changes both the hint and the
    // skeleton's card count.
    syncHint();
    syncContent();
}

void LiveOrdersScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing again restores the tab offset after the next frame and has the state apply the
    // branch list before the content is synced.
    restoreStageTabsOffset();
    syncHint();
    m_state->applyBranchList();
    syncContent();
}

void LiveOrdersScreen::openOrderDetails(const QString& orderId)
{
    spawnDetached(AppNav::pushWithTransition(this, new OrderDetailsScreen(orderId)));
}

QCoro::Task<void> LiveOrdersScreen::openReceiptForOrder(QString orderId, Json source)
{
    QPointer<LiveOrdersScreen> self(this);
    // Builds the printable order from the card's source without an action response; the screen is
    // checked after the await, because it may be gone by then.
    const Json order = co_await LiveOrdersState::printableOrderSource(m_state, orderId, source);
    if (!self)
        co_return;
    // The print page reads the order again itself; this map stands in while
    // that read runs and when it yields nothing.
    co_await AppNav::pushWithTransition(this, new OrderReceiptPrintScreen(orderId, order));
}

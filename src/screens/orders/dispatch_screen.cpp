/*
 * Draws the dispatch work list over a DispatchState that owns the data. Two toggles pick the
 * bucket, and a scroll area holds cards that rebuildOrders recreates from the state's view
 * whenever the state signals changed. The card buttons pass through a GestureLock, so one gesture
 * acts only once. While that gesture is held and the bucket is unchanged, the rebuild waits until
 * release, so cards do not vanish under the finger. The state starts on the first show and is
 * closed when the page is destroyed.
 */
#include "screens/orders/dispatch_screen.h"

#include "models/drawer_dest.h"
#include "screens/orders/order_details_screen.h"
#include "client/admin_api_exception.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "helpers/local_time.h"
#include "helpers/money_format.h"
#include "helpers/number_helper.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/card_panel.h"
#include "widgets/gesture_lock.h"
#include "widgets/load_failure_view.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>


// ---- page ---------------------------------------------------------------------------

namespace {



// Builds a label in the app font at `px` size and `weight`, coloured through setTextColor.
PlainLabel* label(const QString& text, qreal px, int weight, const QColor& color = AppColors::text)
{
    auto* l = new PlainLabel(text);
    l->setFont(appFont(px, weight));
    setTextColor(l, color);
    return l;
}

// Every card, message and skeleton on the page uses this shape, so they share the same radius
// (16), padding (14) and row spacing (8).
CardPanel* card()
{
    auto* c = new CardPanel;
    c->setRadius(16);
    c->setPadding(14);
    c->bodyLayout()->setSpacing(8);
    return c;
}

// A placeholder shaped like an order card.
QWidget* skeletonCard()
{
    // Mirrors an order card: a title and pill row, two text lines, then two buttons with no fixed
    // width that share their row.
    CardPanel* c = card();
    c->setObjectName(QStringLiteral("DispatchOrderSkeletonCard"));
    QVBoxLayout* v = c->bodyLayout();
    auto* top = new QHBoxLayout;
    top->addWidget(new AppSkeleton(160.0, 16, AppSkeleton::Shape::Rectangle, 8.0));
    top->addStretch();
    top->addWidget(new AppSkeleton(80.0, 22, AppSkeleton::Shape::Rectangle, 11.0));
    v->addLayout(top);
    v->addWidget(new AppSkeleton(120.0, 12, AppSkeleton::Shape::Rectangle, 6.0));
    v->addWidget(new AppSkeleton(100.0, 12, AppSkeleton::Shape::Rectangle, 6.0));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new AppSkeleton(std::nullopt, 40, AppSkeleton::Shape::Rectangle, 12.0));
    buttons->addWidget(new AppSkeleton(std::nullopt, 40, AppSkeleton::Shape::Rectangle, 12.0));
    v->addLayout(buttons);
    return c;
}

} // namespace

DispatchScreen::DispatchScreen(QWidget* parent) : QWidget(parent), m_state(new DispatchState(this))
{
    setObjectName(QStringLiteral("DispatchScreen"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(16, 16, 16, 20);
    v->setSpacing(12);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(10);
    // The toggle lambdas check this guard, so a click that arrives after the page is gone does
    // nothing.
    QPointer<DispatchScreen> self = this;
    m_readyToggle = new AppOutlinedButton(QStringLiteral("Ready"), [self] {
        if (self)
            self->m_state->selectBucket(AdminOrderBucket::ready);
    });
    m_dispatchedToggle = new AppOutlinedButton(QStringLiteral("Dispatched"), [self] {
        if (self)
            self->m_state->selectBucket(AdminOrderBucket::dispatched);
    });
    m_readyToggle->setObjectName(QStringLiteral("toggle:Ready"));
    m_dispatchedToggle->setObjectName(QStringLiteral("toggle:Dispatched"));
    toggles->addWidget(m_readyToggle, 1);
    toggles->addWidget(m_dispatchedToggle, 1);
    v->addLayout(toggles);

    m_orders = new QWidget;
    m_orders->setObjectName(QStringLiteral("dispatchOrders"));
    m_ordersLayout = new QVBoxLayout(m_orders);
    m_ordersLayout->setContentsMargins(0, 0, 0, 0);
    m_ordersLayout->setSpacing(12);
    v->addWidget(m_orders);
    v->addStretch();
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto* bar = new AppTopBar(QStringLiteral("Dispatch"));
    bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    auto* scaffold = new AdaptiveAdminScaffold(scroll);
    scaffold->setAppBar(bar);
    scaffold->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::dispatch));
    scaffold->setResizeToAvoidBottomInset(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // One gesture acts once (see GestureLock); meanwhile the cards stay
    // where they are, and what changed shows once the gesture is over.
    m_gesture = new GestureLock(this);
    // std::exchange clears the flag as it reads it, so one release rebuilds at most once.
    connect(m_gesture, &GestureLock::released, this, [this] {
        if (std::exchange(m_rebuildHeld, false))
            rebuildOrders();
    });
    connect(m_state, &DispatchState::changed, this, [this] {
        // The toggles are restyled on every change, even when the rebuild itself is held back.
        styleToggles();
        // Only a change to the list already shown is held. After a bucket switch, the new list is
        // drawn at once, even in the middle of a gesture.
        if (m_gesture->isHeld() && m_shownBucket == m_state->selectedBucket()) {
            m_rebuildHeld = true;
            return;
        }
        rebuildOrders();
    });
    connect(m_state, &ScreenState::message, this, [this](const UserMessage& message) { AppFeedback::show(this, message); });
    styleToggles();
    rebuildOrders();
}

DispatchScreen::~DispatchScreen()
{
    // The state is closed here so its watch stops with the page rather than polling after it.
    m_state->close();
}

void DispatchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows, such as a return from the details page, do not start the state again.
    if (m_started)
        return;
    m_started = true;
    m_state->start();
}

void DispatchScreen::styleToggles()
{
    for (AppOutlinedButton* b : {m_readyToggle, m_dispatchedToggle}) {
        // A button counts as selected when "is the Ready button" matches "Ready is selected". With
        // Dispatched selected, the Ready button gives true==false, so it is unselected, and the
        // Dispatched button gives false==false, so it is selected.
        const bool selected = (b == m_readyToggle) == (m_state->selectedBucket() == AdminOrderBucket::ready);
        AppButtonStyle st = b->buttonStyle();
        st.background = selected ? AppColors::withAlpha(AppColors::secondary, 0.20) : QColor(Qt::white);
        b->setButtonStyle(st);
        b->setProperty("selected", selected);
    }
}

void DispatchScreen::rebuildOrders()
{
    // Records which bucket the cards belong to, so the changed handler can tell whether a held
    // rebuild is for the same list.
    m_shownBucket = m_state->selectedBucket();
    // Each layout item and its widget are deleted. The layout only ever holds widgets, so nothing
    // nested is left behind.
    while (QLayoutItem* item = m_ordersLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DispatchState::ListInfo info = DispatchState::infoFor(m_state->selectedBucket());
    auto messageCard = [&](const QString& text, const QString& name) {
        CardPanel* c = card();
        c->setObjectName(name);
        auto* l = label(text, 14, 800, AppColors::textMuted);
        l->setObjectName(QStringLiteral("message"));
        c->bodyLayout()->addWidget(l);
        m_ordersLayout->addWidget(c);
    };
    switch (m_state->view()) {
    case DispatchState::View::skeleton:
        // Three skeleton cards stand in until the current watch first answers.
        for (int i = 0; i < 3; ++i)
            m_ordersLayout->addWidget(skeletonCard());
        break;
    case DispatchState::View::error: {
        // The failure view reads its lines from the state's loadFailure.
        auto* failure = new LoadFailureView(m_state);
        failure->setObjectName(QStringLiteral("dispatchError"));
        m_ordersLayout->addWidget(failure);
        break;
    }
    case DispatchState::View::empty:
        messageCard(info.emptyText(), QStringLiteral("dispatchEmpty"));
        break;
    case DispatchState::View::list:
        for (const Json& row : m_state->rows())
            m_ordersLayout->addWidget(buildCard(row));
        break;
    }
    // Shown now rather than on the next turn of the event loop.
    for (int i = 0; i < m_ordersLayout->count(); ++i) {
        // Cards are shown only while the list area is visible; otherwise they appear together with
        // it.
        if (QWidget* w = m_ordersLayout->itemAt(i)->widget(); w && m_orders->isVisible())
            w->show();
    }
}

QWidget* DispatchScreen::buildCard(const Json& row)
{
    // The selected bucket supplies the pill colour and the action that this card's button sends.
    const DispatchState::ListInfo info = DispatchState::infoFor(m_state->selectedBucket());
    const QString id = DispatchState::rowId(row);
    CardPanel* c = card();
    c->setObjectName(QStringLiteral("dispatchCard:") + id);
    QVBoxLayout* v = c->bodyLayout();
    auto* top = new QHBoxLayout;
    auto* title = label(QStringLiteral("Order #") + DispatchState::rowNumber(row), 16, 900);
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    auto* pillWidget = new StatusPill(DispatchState::rowStatusText(row), info.pillColor);
    pillWidget->setObjectName(QStringLiteral("status"));
    top->addWidget(pillWidget);
    v->addLayout(top);
    auto* total = label(QStringLiteral("Total: ") + money::format(order_record::dispatchTotal(row)), 14, 800);
    total->setObjectName(QStringLiteral("total"));
    v->addWidget(total);
    auto* time = label(LocalTime::format(DispatchState::rowCreated(row), QStringLiteral("dd MMM, hh:mm a")), 13, 700,
                       AppColors::textMuted);
    time->setObjectName(QStringLiteral("time"));
    v->addWidget(time);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPointer<DispatchScreen> self = this;
    // tryAct(id) lets one gesture act once. The id is captured by value, so the handler does not
    // depend on the row after the card is rebuilt.
    auto* details = new AppOutlinedButton(QStringLiteral("Details"), [self, id]() -> QCoro::Task<void> {
        if (self && self->m_gesture->tryAct(id))
            co_await self->openDetails(id);
    });
    details->setObjectName(QStringLiteral("details"));
    // The fields are copied into locals so the lambda holds its own values rather than a reference
    // to the temporary info.
    const QString action = info.action;
    const QString actionLabel = info.actionLabel;
    auto* act = new AppElevatedButton(actionLabel, [self, id, action, actionLabel]() -> QCoro::Task<void> {
        if (!self || !self->m_gesture->tryAct(id))
            co_return;
        // runAction itself refuses a second action for an order whose first is still running, so
        // repeated taps from separate gestures are also absorbed.
        QPointer<DispatchState> state = self->m_state;
        co_await state->runAction(id, action, actionLabel);
    });
    act->setObjectName(QStringLiteral("action"));
    buttons->addWidget(details, 1);
    buttons->addWidget(act, 1);
    v->addLayout(buttons);
    return c;
}

QCoro::Task<void> DispatchScreen::openDetails(QString orderId)
{
    // The details page is pushed with the navigator's transition, and the returned task completes
    // when the push has been carried out.
    co_await AppNav::pushWithTransition(this, new OrderDetailsScreen(orderId));
}

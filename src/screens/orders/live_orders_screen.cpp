#include "screens/orders/live_orders_screen.h"

#include "widgets/gesture_lock.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/online_payment_review_dialog.h"
#include "screens/orders/cancel_reason_dialog.h"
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
#include "widgets/app_shimmer.h"
#include "widgets/app_top_bar.h"
#include "widgets/fade_slide_effect.h"
#include "widgets/page_storage.h"
#include "widgets/plain_label.h"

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

using live_orders::brandYellow;
using live_orders::glyphOn;

// Durations of the page's motion.
constexpr int liveOrdersChipFillMs = 180;
constexpr int liveOrdersChipCountMs = 160;
constexpr int liveOrdersFiltersMs = 220;
constexpr int liveOrdersStageMs = 260;
// The new stage content starts this fraction of its height lower.
constexpr double liveOrdersStageSlide = 0.018;

QVariantAnimation* liveOrdersAnimation(QObject* parent, int ms, QEasingCurve::Type curve = QEasingCurve::OutCubic)
{
    auto* a = new QVariantAnimation(parent);
    a->setDuration(ms);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setEasingCurve(curve);
    return a;
}

QColor liveOrdersMix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}


// The header card of the shown stage: glyph, label and count.
class StageHeaderCard : public CardPanel {
public:
    explicit StageHeaderCard(LiveOrdersState* state, QWidget* parent = nullptr)
        : CardPanel(CardPanel::Tone::raised, parent)
        , m_state(state)
    {
        setFixedHeight(72);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        CardPanel::paintEvent(nullptr);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -4);
        const AdminOrderBucket stage = m_state->selectedBucket();
        const QColor color = live_orders::stageColor(stage);
        const QRectF square(r.left() + 14, r.center().y() - 21, 42, 42);
        QPainterPath sq;
        sq.addRoundedRect(square, 12, 12);
        p.fillPath(sq, AppColors::withAlpha(color, 0.18));
        p.setPen(QPen(AppColors::withAlpha(color, 0.35), 1));
        p.drawPath(sq);
        paintGlyph(&p, live_orders::stageGlyph(stage), square.adjusted(10, 10, -10, -10), glyphOn(color));
        p.setFont(appFont(20, 800));
        p.setPen(AppColors::text);
        const QString count = QString::number(m_state->content().headerCount);
        const QFont countFont = appFont(14, 900);
        const qreal pillW = QFontMetricsF(countFont).horizontalAdvance(count) + 26;
        p.drawText(QRectF(square.right() + 14, r.top(), r.width() - pillW - 100, r.height()),
            Qt::AlignVCenter | Qt::AlignLeft, live_orders::stageLabel(stage));
        const QRectF pill(r.right() - 14 - pillW, r.center().y() - 15, pillW, 30);
        QPainterPath pp;
        pp.addRoundedRect(pill, 15, 15);
        p.fillPath(pp, color);
        p.setFont(countFont);
        p.setPen(Qt::black);
        p.drawText(pill, Qt::AlignCenter, count);
    }

private:
    LiveOrdersState* m_state;
};

// Shimmering placeholders: a header card and a column of order cards.
class StageSkeleton : public QWidget {
public:
    explicit StageSkeleton(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        new AppShimmer(this);
    }
    void setCards(int n)
    {
        m_cards = n;
        setFixedHeight(76 + n * 202);
        update();
    }
    int cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        auto box = [&](const QRectF& r, qreal radius) {
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            p.fillPath(path, AppColors::skeleton);
            p.fillPath(path, AppShimmer::brush(QRectF(rect())));
        };
        const qreal w = width();
        // header card: square, bar, pill
        QRectF head(1, 1, w - 2, 66);
        CardPanel::paint(&p, head, CardPanel::Tone::raised);
        box(QRectF(15, 13, 42, 42), 12);
        box(QRectF(71, 26, qMin<qreal>(180, w * 0.4), 16), 8);
        box(QRectF(w - 70, 19, 54, 30), 15);
        for (int i = 0; i < m_cards; ++i) {
            const qreal top = 76 + i * 202;
            const QRectF card(1, top, w - 2, 190);
            CardPanel::paint(&p, card, CardPanel::Tone::raised);
            box(QRectF(15, top + 14, qMin<qreal>(160, w * 0.35), 18), 9);
            box(QRectF(w - 110, top + 12, 94, 22), 11);
            box(QRectF(15, top + 46, w * 0.75, 12), 6);
            box(QRectF(15, top + 66, w * 0.6, 12), 6);
            box(QRectF(15, top + 86, w * 0.45, 12), 6);
            p.fillRect(QRectF(15, top + 110, w - 30, 1), AppColors::divider);
            box(QRectF(15, top + 122, w - 30, 38), 11);
            box(QRectF(15, top + 166, 90, 16), 8);
        }
    }

private:
    int m_cards = 4;
};



} // namespace

// ---- tabs and pills -------------------------------------------------------------------

StageChip::StageChip(AdminOrderBucket stage, QWidget* parent)
    : QAbstractButton(parent)
    , m_stage(stage)
{
    setCursor(Qt::PointingHandCursor);
    setText(live_orders::stageLabel(stage));
    setObjectName(QStringLiteral("stageChip_") + order_record::name(stage));
    m_countAnim = liveOrdersAnimation(this, liveOrdersChipCountMs);
    connect(m_countAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_countIn = v.toDouble();
        update();
    });
    m_fillAnim = liveOrdersAnimation(this, liveOrdersChipFillMs, QEasingCurve::InOutCubic);
    connect(m_fillAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fill = v.toDouble();
        update();
    });
}

void StageChip::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    if (isVisible()) {
        m_countAnim->stop();
        m_countIn = 0;
        m_countAnim->start();
    }
    update();
}

void StageChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fillAnim->stop();
    if (isVisible()) {
        m_fillAnim->setStartValue(m_fill);
        m_fillAnim->setEndValue(selected ? 1.0 : 0.0);
        m_fillAnim->start();
    } else {
        m_fill = selected ? 1.0 : 0.0;
    }
    update();
}

// The chip's measures: full, or compact where the row would not fit the
// six chips with their counts otherwise.
struct StageChipMetrics {
    qreal pad, square, gap, label, count, badgeMin, badgeEnd;
};

static StageChipMetrics stageChipMetrics(bool compact)
{
    if (compact)
        return {3, 22, 5, 12, 11, 20, 4};
    return {6, 28, 10, 14, 12, 24, 8};
}

int StageChip::widthFor(bool compact) const
{
    const StageChipMetrics m = stageChipMetrics(compact);
    const qreal label = QFontMetricsF(appFont(m.label, 800)).horizontalAdvance(text());
    const qreal count = QFontMetricsF(appFont(m.count, 900)).horizontalAdvance(QString::number(m_count));
    // Edges (3 each), the glyph square, the label, the badge and the gaps between.
    return int(std::ceil(6 + m.pad + m.square + m.gap + label + m.gap + qMax<qreal>(m.badgeMin, count + 14)
                         + m.badgeEnd)) + 2;
}

QSize StageChip::sizeHint() const
{
    return {widthFor(m_compact), 52};
}

void StageChip::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

void StageChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(3, 4, -3, -6);
    const QColor color = live_orders::stageColor(m_stage);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_fill > 0)
        paintBoxShadow(&p, r, r.height() / 2, QColor(0, 0, 0, int(34 * m_fill)), QPointF(0, 3), 8);
    p.fillPath(path, liveOrdersMix(Qt::white, brandYellow, m_fill));
    if (m_fill < 1) {
        p.setPen(QPen(AppColors::withAlpha(AppColors::border, 1 - m_fill), 1));
        p.drawPath(path);
    }
    if (hasFocus())
        paintFocusFrame(&p, r, r.height() / 2);
    const StageChipMetrics m = stageChipMetrics(m_compact);
    const QRectF square(r.left() + m.pad, r.center().y() - m.square / 2, m.square, m.square);
    QPainterPath sq;
    sq.addRoundedRect(square, 9, 9);
    p.fillPath(sq, AppColors::withAlpha(m_selected ? Qt::white : color, m_selected ? 0.55 : 0.14));
    p.fillPath(sq, AppColors::withAlpha(color, m_selected ? 0.22 : 0.0));
    paintGlyph(&p, live_orders::stageGlyph(m_stage), square.adjusted(6, 6, -6, -6),
        m_selected ? QColor(Qt::black) : glyphOn(color));
    const QFont font = appFont(m.label, 800);
    const QFontMetricsF fm(font);
    const qreal labelX = square.right() + m.gap;
    p.setFont(font);
    p.setPen(m_selected ? QColor(Qt::black) : AppColors::text);
    p.drawText(QRectF(labelX, r.top(), fm.horizontalAdvance(text()) + 2, r.height()), Qt::AlignVCenter, text());
    const QFont countFont = appFont(m.count, 900);
    const QString count = QString::number(m_count);
    const qreal bw = qMax<qreal>(m.badgeMin, QFontMetricsF(countFont).horizontalAdvance(count) + 14);
    const QRectF badge(r.right() - m.badgeEnd - bw, r.center().y() - m.badgeMin / 2, bw, m.badgeMin);
    QPainterPath bp;
    bp.addRoundedRect(badge, m.badgeMin / 2, m.badgeMin / 2);
    p.fillPath(bp, m_selected ? QColor(Qt::black) : QColor(0xF3, 0xF4, 0xF6));
    p.setFont(countFont);
    p.setPen(m_selected ? QColor(Qt::white) : AppColors::text);
    if (m_countIn < 1) {
        // A new count scales up from the badge's centre while it fades in.
        p.save();
        p.setOpacity(m_countIn);
        p.translate(badge.center());
        p.scale(m_countIn, m_countIn);
        p.translate(-badge.center());
        p.drawText(badge, Qt::AlignCenter, count);
        p.restore();
    } else {
        p.drawText(badge, Qt::AlignCenter, count);
    }
}

FilterPill::FilterPill(DeliveredFilter filter, QWidget* parent)
    : QAbstractButton(parent)
    , m_filter(filter)
{
    setCursor(Qt::PointingHandCursor);
    setText(filterLabel(filter));
    setObjectName(QStringLiteral("filterPill_") + filterLabel(filter));
}

void FilterPill::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize FilterPill::sizeHint() const
{
    return {int(QFontMetricsF(appFont(13.5, 800)).horizontalAdvance(text())) + 40, 42};
}

void FilterPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 3, -2, -5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_selected) {
        paintBoxShadow(&p, r, r.height() / 2, QColor(0, 0, 0, 30), QPointF(0, 2), 6);
        p.fillPath(path, brandYellow);
    } else {
        p.fillPath(path, QColor(0xEE, 0xEF, 0xF2));
    }
    if (hasFocus())
        paintFocusFrame(&p, r, r.height() / 2);
    p.setFont(appFont(13.5, 800));
    p.setPen(AppColors::text);
    p.drawText(r, Qt::AlignCenter, text());
}

// ---- the screen ---------------------------------------------------------------------------

LiveOrdersScreen::LiveOrdersScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new LiveOrdersState(this))
{
    setObjectName(QStringLiteral("LiveOrdersScreen"));
    const auto& profile = AdminSession::instance().profile();
    m_isDispatcher = profile && profile->role == AdminRole::dispatcher;

    // The card buttons start their work without waiting, so they never take
    // the page lock. One gesture acts once: a press within a double-click
    // interval of any card's action acts on nothing, and the rows stay where
    // they are for that interval (see GestureLock).
    m_gesture = new GestureLock(this);
    QPointer<LiveOrdersScreen> self(this);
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
    m_state->orderActions().cancelReasonPrompt = [self] { return CancelReasonDialog::prompt(QPointer<QWidget>(self.data())); };
    m_actions.cancel = [self](const QString& status, const QString& id, const Json& source) {
        if (self && self->actOnce(id, true))
            spawnDetached(self->m_state->orderActions().handleCancel(status, id, source));
    };
    m_actions.isBusy = [self](const QString& id) {
        return self && (self->m_state->actions().isBusy(id.trimmed()) || (!self->m_busyHeld.isEmpty() && self->m_busyHeld == id.trimmed()));
    };
    connect(m_gesture, &GestureLock::released, this, [this] {
        m_busyHeld.clear();
        m_state->holdRows(false);
        syncCardsBusy();
    });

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

    auto* tabs = new ChipRowScroll;
    m_tabs = tabs;
    tabs->setObjectName(QStringLiteral("stageTabs"));
    auto* tabRow = new QWidget;
    tabRow->setAutoFillBackground(false);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(6);
    for (AdminOrderBucket stage : order_record::allBuckets()) {
        auto* chip = new StageChip(stage);
        connect(chip, &QAbstractButton::clicked, this, [this, stage] { onStageTapped(stage); });
        m_chips.append(chip);
        tabLayout->addWidget(chip);
    }
    tabLayout->addStretch(1);
    tabs->setWidget(tabRow);
    tabs->setFixedHeight(60);
    tabs->viewport()->installEventFilter(this);
    col->addWidget(tabs);

    m_filters = new QWidget;
    m_filters->setObjectName(QStringLiteral("periodPills"));
    auto* pills = new QHBoxLayout(m_filters);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    for (DeliveredFilter f : {DeliveredFilter::today, DeliveredFilter::week, DeliveredFilter::all}) {
        auto* pill = new FilterPill(f);
        connect(pill, &QAbstractButton::clicked, this, [this, f] { onFilterTapped(f); });
        m_pills.append(pill);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    col->addWidget(m_filters);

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
    m_grid = new LiveOrdersGrid(m_state->rowsModel(), &m_actions);
    stageCol->addWidget(m_grid);
    m_spinner = new Spinner;
    stageCol->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_retry = new AppTextButton(LiveOrdersState::retryLoadingText, [self] {
        if (self)
            spawnDetached(self->m_state->loadMoreTerminalOrders());
    });
    m_retry->setObjectName(QStringLiteral("retryLoadingMore"));
    m_retry->setAppIcon(AppGlyph::Refresh);
    stageCol->addWidget(m_retry, 0, Qt::AlignHCenter);
    col->addWidget(m_stage);
    col->addStretch(1);
    m_list->setWidget(content);

    // Motion: the stage content fades and slides in on every switch while the
    // old one fades out over it; the period row fades in when it changes.
    // Both effects are off between switches, so the page paints directly.
    m_stageEffect = new FadeSlideEffect(m_stage);
    m_stageEffect->setEnabled(false);
    m_stage->setGraphicsEffect(m_stageEffect);
    m_stageBefore = new FadeOutPicture(content);
    m_stageAnim = liveOrdersAnimation(this, liveOrdersStageMs);
    connect(m_stageAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { showStageProgress(v.toDouble()); });
    connect(m_stageAnim, &QVariantAnimation::finished, this, [this] { showStageProgress(1.0); });
    m_filtersEffect = new FadeSlideEffect(m_filters);
    m_filtersEffect->setEnabled(false);
    m_filters->setGraphicsEffect(m_filtersEffect);
    m_filtersAnim = liveOrdersAnimation(this, liveOrdersFiltersMs, QEasingCurve::InOutQuad);
    connect(m_filtersAnim, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { m_filtersEffect->setProgress(v.toDouble(), 0); });
    connect(m_filtersAnim, &QVariantAnimation::finished, this, [this] {
        m_filtersEffect->setProgress(1, 0);
        m_filtersEffect->setEnabled(false);
    });

    // The tab row's offset is kept for the run under its storage key.
    m_stageTabsOffset = PageStorage::read(stageTabsStorageKey).toDouble();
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
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LiveOrdersScreen::checkListEnd);
    connect(m_state->rowsModel(), &QAbstractItemModel::rowsInserted, this, &LiveOrdersScreen::checkListEnd);
    connect(m_state->rowsModel(), &QAbstractItemModel::modelReset, this, &LiveOrdersScreen::checkListEnd);

    auto* scaffold = new AdaptiveAdminScaffold(m_list);
    m_bar = new AppTopBar(QStringLiteral("Live Orders"));
    m_bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    scaffold->setAppBar(m_bar);
    scaffold->setDrawerBuilder(AppDrawer::builderFor(DrawerDest::liveOrders));
    scaffold->setResizeToAvoidBottomInset(false);
    scaffold->setTabletMaxWidth(1060);
    scaffold->setDesktopMaxWidth(1280);
    outer->addWidget(scaffold);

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
    m_state->orderActions().reviewPrompt = [self](std::function<void()> callCustomer, QString orderNumber, QString paymentLabel,
                                QString proof, qint64 total) {
        return OnlinePaymentReviewDialog::ask(QPointer<QWidget>(self.data()), std::move(callCustomer),
            std::move(orderNumber), std::move(paymentLabel), std::move(proof), total);
    };

    m_state->start();
    syncTabs();
    syncContent();
    syncHint();
}

LiveOrdersScreen::~LiveOrdersScreen()
{
    m_state->close();
}

bool LiveOrdersScreen::actOnce(const QString& id, bool showsBusy)
{
    const QString key = id.trimmed();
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

StageChip* LiveOrdersScreen::chip(AdminOrderBucket stage) const
{
    for (StageChip* c : m_chips) {
        if (c->stage() == stage)
            return c;
    }
    return nullptr;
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
    for (StageChip* c : m_chips) {
        c->setSelected(c->stage() == m_state->selectedBucket());
        c->setCount(m_state->chipCountFor(c->stage()));
    }
    fitStageTabs();
    const bool closed = live_orders::isClosedStage(m_state->selectedBucket());
    const QString filters = closed ? QStringLiteral("filters-") + order_record::name(m_state->selectedBucket())
                                   : QStringLiteral("no-terminal-filters");
    if (filters != m_filtersIdentity) {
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
    const int available = m_tabs->viewport()->width();
    const int spacing = m_tabs->widget()->layout()->spacing();
    int full = -spacing;
    for (StageChip* c : std::as_const(m_chips))
        full += c->widthFor(false) + spacing;
    const bool compact = available > 0 && full > available;
    for (StageChip* c : std::as_const(m_chips))
        c->setCompact(compact);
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
    static_cast<StageSkeleton*>(m_skeleton)->setCards(tablet ? 6 : 4);
    m_skeleton->setVisible(waiting);
    m_header->setVisible(!waiting);
    m_header->update();
    QString message;
    if (c.phase == StageContent::Phase::error)
        message = LiveOrdersState::noOrdersText;
    else if (c.phase == StageContent::Phase::ready)
        message = c.emptyMessage;
    m_messageLabel->setText(message);
    m_messageCard->setVisible(!message.isEmpty());
    m_grid->setVisible(c.phase == StageContent::Phase::ready && m_state->rowsModel()->rowCount() > 0);
    m_spinner->setVisible(c.loadingMore);
    m_retry->setVisible(c.showRetry);
}

QPixmap LiveOrdersScreen::pictureOfStage() const
{
    // Only the part on screen: the list may be far taller than the window.
    const QRect shown = m_stage->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return {};
    return m_stage->grab(shown);
}

void LiveOrdersScreen::startStageTransition(const QPixmap& before)
{
    m_stageAnim->stop();
    if (!before.isNull()) {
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
    m_stageEffect->setProgress(t, (1.0 - t) * liveOrdersStageSlide * m_stage->height());
    m_stageBefore->setOpacity(1.0 - t);
}

void LiveOrdersScreen::onStageTapped(AdminOrderBucket stage)
{
    if (isVisible())
        m_tapPicture = pictureOfStage();
    m_stageTabsOffset = m_tabs->horizontalScrollBar()->value();
    m_state->selectStage(stage);
    m_tapPicture.reset();
    restoreStageTabsOffset();
}

void LiveOrdersScreen::onFilterTapped(DeliveredFilter filter)
{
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
        const double target = qBound<double>(bar->minimum(), self->m_stageTabsOffset, bar->maximum());
        if (std::abs(target - bar->value()) >= 0.5)
            bar->setValue(qRound(target));
    });
}

bool LiveOrdersScreen::listEndInReach() const
{
    const QScrollBar* bar = m_list->verticalScrollBar();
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
        for (int pass = 0; pass < 6 && self; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (self && self->listEndInReach())
            self->m_state->endInView();
    });
}

void LiveOrdersScreen::syncHint()
{
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    m_hint->setVisible(!AdaptiveAdminScaffold::isTablet(w) && !m_isDispatcher);
}

void LiveOrdersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncHint();
    syncContent();
}

void LiveOrdersScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    const Json order = co_await LiveOrdersState::printableOrderSource(m_state, orderId, source);
    if (!self)
        co_return;
    // The print page reads the order again itself; this map stands in while
    // that read runs and when it yields nothing.
    co_await AppNav::pushWithTransition(this, new OrderReceiptPrintScreen(orderId, order));
}

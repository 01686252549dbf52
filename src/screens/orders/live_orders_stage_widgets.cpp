/*
 * Draws the live orders page's smaller pieces by hand with QPainter: the look values for the stage
 * chips, the rounded period pills, the header card of the selected stage and a shimmering
 * placeholder. StageHeaderCard reads the selected stage and headerCount from LiveOrdersState
 * inside every paint, so it shows whatever the state holds when a repaint happens; nothing here
 * asks for that repaint. StageSkeleton's height follows the card count given to setCards, and its
 * paintEvent lays the boxes out on the same pitch: a 76 px header band, then 202 px per card.
 */
#include "screens/orders/live_orders_stage_widgets.h"

#include "screens/orders/live_order_card.h"
#include "screens/orders/live_orders_state.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_shimmer.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

using live_orders::brandYellow;
using live_orders::glyphOn;

} // namespace

// ---- tabs and pills -------------------------------------------------------------------

ChipTabLook live_orders::stageChipLook(bool compact)
{
    // Both forms keep the 52 px height; only type, glyph and spacing shrink. badgeGap follows
    // glyphGap and badgeHeight follows badgeMin, so each pair changes together.
    ChipTabLook look;
    look.height = 52;
    look.inset = QMarginsF(3, 4, 3, 6);
    look.labelPx = compact ? 12 : 14;
    look.countPx = compact ? 11 : 12;
    look.glyphStart = compact ? 3 : 6;
    look.glyphBox = compact ? 22 : 28;
    look.glyphGap = compact ? 5 : 10;
    look.glyphSquareRadius = 9;
    look.glyphInset = 6;
    look.badgeGap = look.glyphGap;
    look.badgeMin = compact ? 20 : 24;
    look.badgeHeight = look.badgeMin;
    look.badgeEnd = compact ? 4 : 8;
    look.slack = 2;
    look.fill = Qt::white;
    look.selectedFill = brandYellow;
    look.badgeFill = QColor(0xF3, 0xF4, 0xF6);
    look.shadowAlpha = 34;
    look.shadowOffset = QPointF(0, 3);
    look.shadowBlur = 8;
    look.hoverBorder = false;
    look.fillMs = chipFillMs;
    look.countMs = chipCountMs;
    return look;
}

FilterPill::FilterPill(DeliveredFilter filter, QWidget* parent)
    : QAbstractButton(parent)
    , m_filter(filter)
{
    // The object name is built from the label, so two filters with the same label would share it.
    setCursor(Qt::PointingHandCursor);
    setText(filterLabel(filter));
    setObjectName(QStringLiteral("filterPill_") + filterLabel(filter));
}

void FilterPill::setSelected(bool selected)
{
    // Setting the same value again skips the repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize FilterPill::sizeHint() const
{
    // The width is the label's advance in the paint font (13.5, weight 800) plus 40 px of padding,
    // and the height is fixed at 42. A label 60 px wide gives a 100 x 42 hint.
    return {int(QFontMetricsF(appFont(13.5, 800)).horizontalAdvance(text())) + 40, 42};
}

void FilterPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is larger at the bottom (5 px) than at the top (3 px) to leave room for the
    // selected pill's shadow, which falls 2 px down with a 6 px blur. A radius of half the height
    // makes both ends full half circles.
    const QRectF r = QRectF(rect()).adjusted(2, 3, -2, -5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_selected) {
        paintBoxShadow(&p, r, r.height() / 2, QColor(0, 0, 0, 30), QPointF(0, 2), 6);
        p.fillPath(path, brandYellow);
    } else {
        p.fillPath(path, QColor(0xEE, 0xEF, 0xF2));
    }
    // The focus frame is drawn over the fill and under the label.
    if (hasFocus())
        paintFocusFrame(&p, r, r.height() / 2);
    p.setFont(appFont(13.5, 800));
    p.setPen(AppColors::text);
    p.drawText(r, Qt::AlignCenter, text());
}

// ---- the stage's header and placeholders ---------------------------------------------------

StageHeaderCard::StageHeaderCard(LiveOrdersState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
    // Painting stops 4 px short of this 72 px height, which leaves a band below the card.
    setFixedHeight(72);
}

void StageHeaderCard::paintEvent(QPaintEvent*)
{
    CardPanel::paintEvent(nullptr);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -4);
    const AdminOrderBucket stage = m_state->selectedBucket();
    const QColor color = live_orders::stageColor(stage);
    // The 42 px tinted square sits 14 px in from the left and is centred vertically; the glyph
    // inside it is inset by 10 px on each side, so it is 22 px.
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
    // The pill is the count's width plus 26 px. The label starts at left + 70 and is r.width() -
    // pillW - 100 wide, so it ends 30 px before the right edge minus the pill, 16 px short of
    // where the pill starts at right - 14 - pillW.
    const qreal pillW = QFontMetricsF(countFont).horizontalAdvance(count) + 26;
    p.drawText(QRectF(square.right() + 14, r.top(), r.width() - pillW - 100, r.height()),
        Qt::AlignVCenter | Qt::AlignLeft, live_orders::stageLabel(stage));
    // A 30 px pill with a 15 px radius has fully round ends.
    const QRectF pill(r.right() - 14 - pillW, r.center().y() - 15, pillW, 30);
    QPainterPath pp;
    pp.addRoundedRect(pill, 15, 15);
    p.fillPath(pp, color);
    p.setFont(countFont);
    p.setPen(Qt::black);
    p.drawText(pill, Qt::AlignCenter, count);
}

StageSkeleton::StageSkeleton(QWidget* parent)
    : QWidget(parent)
{
    // The shimmer is a child widget, so it is destroyed with the skeleton; paintEvent takes its
    // brush through AppShimmer::brush.
    new AppShimmer(this);
}

void StageSkeleton::setCards(int n)
{
    m_cards = n;
    // 76 px is the 66 px header plus a 10 px gap, and each card is 190 px plus a 12 px gap. Four
    // cards give 76 + 4 * 202 = 884 px.
    setFixedHeight(76 + n * 202);
    update();
}

void StageSkeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Each box gets the flat skeleton colour, then the shimmer brush laid over the widget's whole
    // rect, so one band of shimmer runs across all the boxes together.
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
    // The title bar is 40% of the width, but never more than 180 px.
    box(QRectF(71, 26, qMin<qreal>(180, w * 0.4), 16), 8);
    box(QRectF(w - 70, 19, 54, 30), 15);
    for (int i = 0; i < m_cards; ++i) {
        // Each card starts on the same 202 px pitch that setCards uses for the height.
        const qreal top = 76 + i * 202;
        const QRectF card(1, top, w - 2, 190);
        CardPanel::paint(&p, card, CardPanel::Tone::raised);
        box(QRectF(15, top + 14, qMin<qreal>(160, w * 0.35), 18), 9);
        box(QRectF(w - 110, top + 12, 94, 22), 11);
        box(QRectF(15, top + 46, w * 0.75, 12), 6);
        box(QRectF(15, top + 66, w * 0.6, 12), 6);
        box(QRectF(15, top + 86, w * 0.45, 12), 6);
        // A 1 px divider at 110 px splits each card's text lines from the 38 px block and the
        // short bar below it.
        p.fillRect(QRectF(15, top + 110, w - 30, 1), AppColors::divider);
        box(QRectF(15, top + 122, w - 30, 38), 11);
        box(QRectF(15, top + 166, 90, 16), 8);
    }
}

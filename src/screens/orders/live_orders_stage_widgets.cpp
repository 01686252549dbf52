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

QColor stageWidgetsMix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

QVariantAnimation* live_orders::motion(QObject* parent, int ms, QEasingCurve::Type curve)
{
    auto* a = new QVariantAnimation(parent);
    a->setDuration(ms);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setEasingCurve(curve);
    return a;
}

// ---- tabs and pills -------------------------------------------------------------------

StageChip::StageChip(AdminOrderBucket stage, QWidget* parent)
    : QAbstractButton(parent)
    , m_stage(stage)
{
    setCursor(Qt::PointingHandCursor);
    setText(live_orders::stageLabel(stage));
    setObjectName(QStringLiteral("stageChip_") + order_record::name(stage));
    m_countAnim = live_orders::motion(this, live_orders::chipCountMs);
    connect(m_countAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_countIn = v.toDouble();
        update();
    });
    m_fillAnim = live_orders::motion(this, live_orders::chipFillMs, QEasingCurve::InOutCubic);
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
    p.fillPath(path, stageWidgetsMix(Qt::white, brandYellow, m_fill));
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

// ---- the stage's header and placeholders ---------------------------------------------------

StageHeaderCard::StageHeaderCard(LiveOrdersState* state, QWidget* parent)
    : CardPanel(CardPanel::Tone::raised, parent)
    , m_state(state)
{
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

StageSkeleton::StageSkeleton(QWidget* parent)
    : QWidget(parent)
{
    new AppShimmer(this);
}

void StageSkeleton::setCards(int n)
{
    m_cards = n;
    setFixedHeight(76 + n * 202);
    update();
}

void StageSkeleton::paintEvent(QPaintEvent*)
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

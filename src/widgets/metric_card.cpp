/*
 * Paints a dashboard metric tile entirely in paintEvent. It draws a shadowed, bordered rounded
 * card inset from the widget by kTileShadowRoom, then a round glyph badge with right-aligned badge
 * text, an elided title, and a value whose font shrinks to fit. Sizes come from CardMetrics in a
 * compact or regular set, with text sizes multiplied by the page's text scale. sizeHint uses the
 * regular set and minimumSizeHint the compact one, both unscaled.
 */
#include "widgets/metric_card.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Room around the card for its drop shadow; it is deepest at the bottom because paintEvent offsets
// the shadow 8 px down.
const QMarginsF kTileShadowRoom(8, 3, 8, 13);

struct CardMetrics {
    // metricsFor fills these fields by position, so its brace lists must keep this order.
    qreal pad, badge, glyph, badgePx, gap1, titlePx, gap2, valuePx;
};
// Text sizes follow the page's text scale.
CardMetrics metricsFor(bool compact, qreal scale = 1.0)
{
    // Only badgePx, titlePx and valuePx are scaled; padding, badge circle, glyph size and gaps
    // stay fixed.
    CardMetrics m = compact ? CardMetrics{11, 34, 16, 10.5, 7, 11.5, 3, 19} : CardMetrics{16, 38, 20, 12, 14, 14, 8, 28};
    m.badgePx *= scale;
    m.titlePx *= scale;
    m.valuePx *= scale;
    return m;
}
} // namespace

MetricCard::MetricCard(const AppIcon& icon, const QColor& iconBackground, const QColor& iconColor, const QString& title,
                       const QString& value, const QString& badge, const QColor& badgeColor, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_iconBackground(iconBackground)
    , m_iconColor(iconColor)
    , m_title(title)
    , m_value(value)
    , m_badge(badge)
    , m_badgeColor(badgeColor)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MetricCard::setValue(const QString& value)
{
    m_value = value;
    update();
}

void MetricCard::setBadge(const QString& badge)
{
    m_badge = badge;
    update();
}

void MetricCard::setBadgeColor(const QColor& color)
{
    if (m_badgeColor == color)
        return;
    m_badgeColor = color;
    update();
}

bool MetricCard::isCompact(double windowWidth, std::optional<qreal> availableHeight)
{
    // For example, a 1000 px window with a 120 px tall card is compact by height, and a 1200 px
    // window is compact whatever the height.
    return windowWidth >= 1180 || (availableHeight && *availableHeight < 140);
}

bool MetricCard::isCompact() const
{
    return isCompact(AdaptiveAdminScaffold::windowWidthOf(this), qreal(height()));
}

QRectF MetricCard::cardRect() const { return QRectF(rect()).marginsRemoved(kTileShadowRoom); }

qreal MetricCard::cornerRadius() const
{
    return AdaptiveAdminScaffold::isDesktop(AdaptiveAdminScaffold::windowWidthOf(this)) ? 16 : 18;
}

QSize MetricCard::sizeHint() const
{
    const CardMetrics m = metricsFor(false);
    // Regular set: 32 + 38 + 14 + 18.2 + 8 + 32.2 = 142.4, plus 16 of shadow room, gives 158.4,
    // which rounds up to 159.
    const qreal h = 2 * m.pad + m.badge + m.gap1 + m.titlePx * 1.3 + m.gap2 + m.valuePx * 1.15;
    return QSize(240, int(std::ceil(h + kTileShadowRoom.top() + kTileShadowRoom.bottom())));
}

QSize MetricCard::minimumSizeHint() const
{
    const CardMetrics m = metricsFor(true);
    // The value line counts at only 0.6 of its size here, since fittedValuePx can shrink it.
    // Compact set: 22 + 34 + 7 + 14.95 + 3 + 11.4 + 16 = 108.35, which rounds up to 109.
    const qreal h = 2 * m.pad + m.badge + m.gap1 + m.titlePx * 1.3 + m.gap2 + m.valuePx * 0.6;
    return QSize(120, int(std::ceil(h + kTileShadowRoom.top() + kTileShadowRoom.bottom())));
}

qreal MetricCard::fittedValuePx() const
{
    const CardMetrics m = metricsFor(isCompact(), appTextScaleOf(this));
    const QRectF inner = cardRect().adjusted(m.pad, m.pad, -m.pad, -m.pad);
    const qreal top = m.badge + m.gap1 + m.titlePx * 1.3 + m.gap2;
    const qreal availH = inner.height() - top;
    qreal px = m.valuePx;
    const QFontMetricsF fm(appFont(px, 900));
    const qreal w = fm.horizontalAdvance(m_value);
    // Scales by inner width over measured width: a value 300 px wide at 28 px in a 200 px area
    // becomes about 18.7 px. The w > 0 test keeps an empty value from dividing by zero.
    if (w > inner.width() && w > 0)
        px *= inner.width() / w;
    // The size is then capped at the height left under the title, with 6 px as the floor below.
    if (availH > 0 && px > availH)
        px = availH;
    return qMax<qreal>(6, px);
}

void MetricCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const CardMetrics m = metricsFor(isCompact(), appTextScaleOf(this));
    const QRectF card = cardRect();
    const qreal radius = cornerRadius();

    paintBoxShadow(&p, card, radius, QColor(0, 0, 0, 0x0F), QPointF(0, 8), 16);
    QPainterPath path;
    // The half-pixel inset keeps the 1 px border stroke inside the card rect.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(AppColors::border, 1));
    p.drawPath(path);

    const QRectF inner = card.adjusted(m.pad, m.pad, -m.pad, -m.pad);
    // Row: glyph badge ... badge text
    const QRectF badge(inner.left(), inner.top(), m.badge, m.badge);
    p.setPen(Qt::NoPen);
    p.setBrush(m_iconBackground);
    p.drawEllipse(badge);
    m_icon.paint(&p, QRectF(badge.center() - QPointF(m.glyph / 2, m.glyph / 2), QSizeF(m.glyph, m.glyph)), m_iconColor);

    const QFont badgeFont = appFont(m.badgePx, 900);
    p.setFont(badgeFont);
    p.setPen(m_badgeColor);
    // Badge text takes the rest of the top row, 8 px right of the circle, and is elided to that
    // width.
    const QRectF badgeText(badge.right() + 8, badge.top(), inner.right() - badge.right() - 8, m.badge);
    p.drawText(badgeText, Qt::AlignRight | Qt::AlignVCenter,
               QFontMetricsF(badgeFont).elidedText(m_badge, Qt::ElideRight, badgeText.width()));

    qreal y = badge.bottom() + m.gap1;
    const QFont titleFont = appFont(m.titlePx, 700);
    p.setFont(titleFont);
    p.setPen(AppColors::textMuted);
    const qreal titleH = m.titlePx * 1.3;
    p.drawText(QRectF(inner.left(), y, inner.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, inner.width()));
    y += titleH + m.gap2;

    const qreal valuePx = fittedValuePx();
    p.setFont(appFont(valuePx, 900));
    p.setPen(AppColors::text);
    // The rect is at least one value line (1.15 × size) tall, even when less room is left under
    // the title.
    p.drawText(QRectF(inner.left(), y, inner.width(), qMax<qreal>(valuePx * 1.15, inner.bottom() - y)),
               Qt::AlignLeft | Qt::AlignTop, m_value);
}

/*
 * Paints a fully rounded label whose size comes from its text, set in a scaled bold font, plus
 * padding. A change of label or compactness asks for new geometry, while a colour change only
 * repaints.
 */
#include "widgets/status_pill.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

StatusPill::StatusPill(const QString& label, const QColor& color, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_color(color)
    , m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setLabel(const QString& label)
{
    m_label = label;
    updateGeometry();
    update();
}

void StatusPill::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void StatusPill::setCompact(bool compact)
{
    m_compact = compact;
    updateGeometry();
    update();
}

QMargins StatusPill::padding() const { return m_compact ? QMargins(8, 5, 8, 5) : QMargins(10, 6, 10, 6); }

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF fm(appFont(fontPx() * appTextScaleOf(this), 900));
    const QMargins pad = padding();
    // Sizing uses the same font as painting, and the extra 2 px leaves room for the border inset
    // by half a pixel. For example, a 40 px compact label is 40 + 16 + 2 = 58 wide.
    return QSize(int(std::ceil(fm.horizontalAdvance(m_label))) + pad.left() + pad.right() + 2,
                 int(std::ceil(fm.height())) + pad.top() + pad.bottom() + 2);
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // A radius of half the height makes both ends semicircles.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, AppColors::withAlpha(m_color, 0.12));
    p.setPen(QPen(AppColors::withAlpha(m_color, 0.25), 1));
    p.drawPath(path);
    p.setFont(appFont(fontPx() * appTextScaleOf(this), 900));
    p.setPen(AppColors::textSubtle);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

/*
 * Provides a graphics effect that paints its source faded and moved down, an overlay that fades
 * out a saved picture, and a helper that builds a 0..1 eased animation. A caller feeds the
 * animation's value into the effect's setProgress and the overlay's setOpacity. The effect widens
 * its bounding rect downward by the shift so the moved part is repainted.
 */
#include "widgets/fade_slide_effect.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

FadeSlideEffect::FadeSlideEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void FadeSlideEffect::setProgress(double opacity, double dy)
{
    opacity = qBound(0.0, opacity, 1.0);
    if (opacity == m_opacity && dy == m_dy)
        return;
    // Only a larger shift needs a new bounding rect; a smaller shift still fits inside the cached
    // larger one.
    const bool growsBounds = dy > m_dy;
    m_opacity = opacity;
    m_dy = dy;
    if (growsBounds)
        updateBoundingRect();
    update();
}

QRectF FadeSlideEffect::boundingRectFor(const QRectF& rect) const
{
    return m_dy > 0 ? rect.adjusted(0, 0, 0, m_dy) : rect;
}

void FadeSlideEffect::draw(QPainter* painter)
{
    // Full opacity and no shift: drawSource paints the source directly, with no offscreen pixmap.
    if (m_opacity >= 1.0 && m_dy == 0) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0.0)
        return;
    // The widget this effect is set on (its parent, as the screens make it):
    // only the part that can be seen is rendered, since the widget may be far
    // taller than the window (a long list inside a scroll area).
    auto* target = qobject_cast<QWidget*>(parent());
    if (target && target->graphicsEffect() == this) {
        // The visible part is extended upward by the shift, rounded up, because content from above
        // it lands in view once moved down; dy = 6.4 extends it by 7 pixels. The result is clipped
        // to the widget.
        const QRect area = target->visibleRegion().boundingRect().adjusted(0, -qCeil(m_dy), 0, 0) & target->rect();
        if (area.isEmpty())
            return;
        // Sized in device pixels: a 100x40 area at ratio 2 gives a 200x80 pixmap, drawn back at
        // 100x40 logical.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap part((QSizeF(area.size()) * dpr).toSize());
        part.setDevicePixelRatio(dpr);
        part.fill(Qt::transparent);
        target->render(&part, QPoint(), QRegion(area), QWidget::DrawChildren);
        painter->save();
        painter->setOpacity(m_opacity);
        // Drawn at the area's own position plus the shift, in the target's coordinates.
        painter->drawPixmap(QPointF(area.topLeft()) + QPointF(0, m_dy), part);
        painter->restore();
        return;
    }
    QPoint offset;
    // Otherwise the source is taken in device coordinates, so the world transform is reset and the
    // offset applied in device pixels.
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(m_opacity);
    painter->drawPixmap(QPointF(offset) + QPointF(0, m_dy), picture);
    painter->restore();
}

FadeOutPicture::FadeOutPicture(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void FadeOutPicture::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    // A new picture starts fully opaque, undoing any earlier fade.
    m_opacity = 1;
    update();
}

void FadeOutPicture::setOpacity(double opacity)
{
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

void FadeOutPicture::clear()
{
    m_picture = QPixmap();
    hide();
}

void FadeOutPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull() || m_opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_picture);
}

// Animates the value from 0.0 to 1.0 over ms with the given curve; the caller starts it.
QVariantAnimation* progressMotion(QObject* parent, int ms, QEasingCurve::Type curve)
{
    auto* a = new QVariantAnimation(parent);
    a->setDuration(ms);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setEasingCurve(curve);
    return a;
}

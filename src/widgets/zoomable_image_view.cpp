/*
 * Shows one image fitted into the widget with its aspect ratio kept, then zoomed between 1 and
 * maxZoom and panned. The state is m_zoom plus m_offset, the zoomed image's centre measured from
 * the fitted centre. imageRect derives the drawn rectangle from these two values. Every change to
 * zoom, pan or size runs clampOffset, so an image larger than the view keeps covering it and a
 * smaller one stays centred.
 */
#include "widgets/zoomable_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(false);
    setMinimumSize(40, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomableImageView::setImage(const QImage& image)
{
    m_image = image;
    resetZoom();
}

void ZoomableImageView::resetZoom()
{
    m_zoom = 1.0;
    m_offset = {};
    update();
}

QRectF ZoomableImageView::fittedRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    // The image is scaled to fit: a 2000×1000 image in a 400×400 view becomes 400×200, placed at x
    // 0, y 100.
    const QSizeF s = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

QRectF ZoomableImageView::imageRect() const
{
    const QRectF fit = fittedRect();
    if (fit.isNull())
        return {};
    const QSizeF s = fit.size() * m_zoom;
    QRectF r(QPointF(0, 0), s);
    r.moveCenter(fit.center() + m_offset);
    return r;
}

void ZoomableImageView::setZoom(qreal zoom, QPointF anchor)
{
    const qreal z = std::clamp(zoom, 1.0, maxZoom);
    // A zoom that is unchanged after clamping does nothing, such as zooming out while already at
    // 1.
    if (qFuzzyCompare(z, m_zoom))
        return;
    // Keep the point under `anchor` in place.
    const QPointF centre = fittedRect().center() + m_offset;
    const QPointF fromCentre = anchor - centre;
    // The anchor's distance from the centre grows by the zoom ratio, and the offset moves back by
    // that growth. Doubling the zoom with the pointer 50 px right of the centre shifts the centre
    // 50 px left.
    m_offset += fromCentre - fromCentre * (z / m_zoom);
    m_zoom = z;
    clampOffset();
    update();
}

void ZoomableImageView::clampOffset()
{
    const QRectF fit = fittedRect();
    // The limit is half the zoomed image's overhang on each axis. It is zero when the image is no
    // larger than the view, which keeps the image centred there.
    const qreal maxX = std::max(0.0, (fit.width() * m_zoom - width()) / 2);
    const qreal maxY = std::max(0.0, (fit.height() * m_zoom - height()) / 2);
    m_offset.setX(std::clamp(m_offset.x(), -maxX, maxX));
    m_offset.setY(std::clamp(m_offset.y(), -maxY, maxY));
}

void ZoomableImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = imageRect();
    QPainterPath imageClip;
    imageClip.addRoundedRect(target.intersected(QRectF(rect())), m_radius, m_radius);
    p.setClipPath(imageClip);
    p.drawImage(target, m_image);
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units of angleDelta, and each notch multiplies the zoom by 1.25, so
    // two notches take 1 to 1.5625.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    setZoom(m_zoom * std::pow(1.25, steps), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event)
{
    // Dragging starts only when zoomed in; at zoom 1 the offset is clamped to zero anyway.
    if (event->button() == Qt::LeftButton && m_zoom > 1.0) {
        m_dragging = true;
        m_lastPos = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_offset += event->position() - m_lastPos;
    m_lastPos = event->position();
    clampOffset();
    update();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    unsetCursor();
}

void ZoomableImageView::resizeEvent(QResizeEvent*)
{
    // A resize changes the fitted size and the overhang, so the offset is clamped again.
    clampOffset();
}

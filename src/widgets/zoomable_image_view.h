#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// A picture fitted inside the view without cropping, zoomed with the mouse
// wheel (around the pointer) and panned by dragging while zoomed in.
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setCornerRadius(qreal radius) { m_radius = radius; update(); }

    // 1 = fitted; up to maxZoom.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom, QPointF anchor);
    void resetZoom();
    QPointF offset() const { return m_offset; }
    // Where the picture is drawn now, in widget coordinates.
    QRectF imageRect() const;
    // The fitted rectangle at zoom 1.
    QRectF fittedRect() const;

    static constexpr qreal maxZoom = 5.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clampOffset();

    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_offset; // of the zoomed picture's centre from the fitted centre
    qreal m_radius = 16;
    bool m_dragging = false;
    QPointF m_lastPos;
};

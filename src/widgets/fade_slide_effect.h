#pragma once

// Paints a widget faded and shifted down while a switch of its content comes
// in; draws it as it is (no offscreen copy) whenever opacity is full and the
// shift is zero, and is switched off between switches. Made with the widget
// as its parent, it renders only the widget's visible part.

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// A 0..1 animation of `ms` owned by `parent`: the progress of a motion.
QVariantAnimation* progressMotion(QObject* parent, int ms, QEasingCurve::Type curve = QEasingCurve::OutCubic);

class FadeSlideEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit FadeSlideEffect(QObject* parent = nullptr);
    // opacity 0..1; dy: downward shift in pixels.
    void setProgress(double opacity, double dy);
    double opacity() const { return m_opacity; }
    double shift() const { return m_dy; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1;
    double m_dy = 0;
};

// A picture of what a widget showed before a switch, laid over it and fading
// out. Mouse input goes through to the new content underneath.
class FadeOutPicture : public QWidget {
    Q_OBJECT
public:
    explicit FadeOutPicture(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    void setOpacity(double opacity);
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    double m_opacity = 1;
};

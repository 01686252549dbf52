#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class AppShimmer;

// An on/off switch drawn as a pill. It never flips itself: a tap calls onTap
// (only while enabled) and the screen sets the new position.
class ActiveTogglePill : public QWidget {
    Q_OBJECT
    // On or off, as Qt's on/off controls name it: what a press does next.
    Q_PROPERTY(bool checked READ isActive)
public:
    ActiveTogglePill(qreal width = 52, qreal height = 30, QWidget* parent = nullptr);

    void setActive(bool active);
    void setBusy(bool busy);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }

    // The track in widget coordinates (the widget leaves room for the shadow).
    QRectF trackRect() const;
    QRectF knobRect() const;
    bool hasShadow() const { return m_shadow > 0.001; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int animationMs = 180;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal m_width, m_height;
    bool m_active = false;
    bool m_busy = false;
    std::function<void()> m_onTap;
    QVariantAnimation m_pos;     // 0 off .. 1 on
    QVariantAnimation m_shadowAnim;
    qreal m_p = 0;
    qreal m_shadow = 1;
    AppShimmer* m_shimmer = nullptr;
};

#pragma once

// The moving highlight of skeletons and loading dots. One shared ticker drives
// every shimmer on screen and stops when none is visible, so an idle console
// does not wake up for animations nobody sees.

#include <QBrush>
#include <QElapsedTimer>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QTimer>

class QWidget;

class ShimmerTicker : public QObject {
    Q_OBJECT
public:
    static ShimmerTicker& instance();

    // The animation value v in [0, 1): one cycle every periodMs, from the start again.
    qreal value() const;
    bool isRunning() const { return m_timer.isActive(); }
    int visibleCount() const { return int(m_visible.size()); }

    void addVisible(QWidget* widget);
    void removeVisible(QWidget* widget);

    static constexpr int periodMs = 1200;
    static constexpr int frameMs = 16;

private:
    ShimmerTicker();
    void tick();
    QSet<QWidget*> m_visible;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Makes `target` shimmer: while the target is visible it is repainted on every
// tick of the shared ticker, and paints itself with brush(). Owned by the target.
class AppShimmer : public QObject {
    Q_OBJECT
public:
    explicit AppShimmer(QWidget* target);
    ~AppShimmer() override;

    // The shimmer gradient over `box` at the ticker's current value (or `v`).
    static QBrush brush(const QRectF& box);
    static QBrush brush(const QRectF& box, qreal v);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
};

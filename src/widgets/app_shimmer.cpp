/*
 * One ticker repaints every visible shimmer target each 16 ms frame and runs only while at least
 * one target is registered. Each AppShimmer filters its target's show and hide events to register
 * or unregister it. Painting code asks brush() for a gradient placed by the ticker's single clock,
 * so all shimmers stay in phase.
 */
#include "widgets/app_shimmer.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QWidget>

ShimmerTicker& ShimmerTicker::instance()
{
    // Never deleted, so shimmers destroyed late in shutdown can still unregister.
    static ShimmerTicker* ticker = new ShimmerTicker;
    return *ticker;
}

ShimmerTicker::ShimmerTicker()
{
    m_timer.setInterval(frameMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ShimmerTicker::tick);
    m_clock.start();
}

// The clock never restarts, so the value wraps: 1500 ms elapsed gives 300 / 1200 = 0.25.
qreal ShimmerTicker::value() const { return qreal(m_clock.elapsed() % periodMs) / periodMs; }

void ShimmerTicker::addVisible(QWidget* widget)
{
    m_visible.insert(widget);
    if (!m_timer.isActive())
        m_timer.start();
}

void ShimmerTicker::removeVisible(QWidget* widget)
{
    m_visible.remove(widget);
    if (m_visible.isEmpty())
        m_timer.stop();
}

void ShimmerTicker::tick()
{
    for (QWidget* w : std::as_const(m_visible))
        w->update();
}

AppShimmer::AppShimmer(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    target->installEventFilter(this);
    if (target->isVisible())
        ShimmerTicker::instance().addVisible(target);
}

// Removing a target that is not registered does nothing; the timer stops once the set is empty.
AppShimmer::~AppShimmer() { ShimmerTicker::instance().removeVisible(m_target); }

bool AppShimmer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show)
            ShimmerTicker::instance().addVisible(m_target);
        else if (event->type() == QEvent::Hide)
            ShimmerTicker::instance().removeVisible(m_target);
    }
    // Returns false, so the target still receives its own show and hide events.
    return false;
}

QBrush AppShimmer::brush(const QRectF& box) { return brush(box, ShimmerTicker::instance().value()); }

QBrush AppShimmer::brush(const QRectF& box, qreal v)
{
    // t runs from -1 to 1; the gradient line runs from (-1 - t, -0.2) to
    // (1 + t, 0.2) where -1 and 1 are the edges of the box and 0 its centre.
    const qreal t = 2 * v - 1;
    auto map = [&](qreal ax, qreal ay) {
        return QPointF(box.left() + (ax + 1) / 2 * box.width(), box.top() + (ay + 1) / 2 * box.height());
    };
    QLinearGradient g(map(-1 - t, -0.2), map(1 + t, 0.2));
    g.setColorAt(0.1, AppColors::skeleton);
    g.setColorAt(0.3, Qt::white);
    g.setColorAt(0.4, AppColors::skeleton);
    g.setSpread(QGradient::PadSpread);
    return QBrush(g);
}

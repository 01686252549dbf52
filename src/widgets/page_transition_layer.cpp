/*
 * Builds the console's page transition from the window width and plays it on a layer laid over the
 * navigator's pages. forWidth picks an OutQuart fade with a vertical slide and a starting scale
 * for tablet widths, or an OutCubic fade with a horizontal slide otherwise. frameAt turns progress
 * into opacity, offset and scale. TransitionLayer::start shows the layer over its parent and runs
 * a 0 to 1 animation. Each step repaints the two snapshots, and the end of the animation hides the
 * layer and drops them.
 */
#include "widgets/page_transition_layer.h"

#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------
// The console's page transition

PageTransition PageTransition::forWidth(double windowWidth)
{
    PageTransition t;
    t.wide = AdaptiveAdminScaffold::isTablet(windowWidth);
    t.forwardMs = Timings::current().pageTransitionForwardMs;
    t.reverseMs = Timings::current().pageTransitionReverseMs;
    if (t.wide) {
        t.curve = QEasingCurve(QEasingCurve::OutQuart);
        t.slideY = 0.018;
        t.scaleFrom = 0.992;
    } else {
        t.curve = QEasingCurve(QEasingCurve::OutCubic);
        t.slideX = 0.04;
    }
    return t;
}

PageTransition::Frame PageTransition::frameAt(qreal t, const QSizeF& size) const
{
    // Progress is clamped to 0..1 before easing, and opacity follows the eased value. At v=0 the
    // page is invisible and fully offset: a width of 1000 with slideX 0.04 gives 40 px, falling to
    // 0 at v=1.
    const qreal v = curve.valueForProgress(std::clamp<qreal>(t, 0, 1));
    Frame f;
    f.opacity = v;
    f.offset = QPointF(slideX * size.width() * (1 - v), slideY * size.height() * (1 - v));
    // Scale rises linearly from scaleFrom to 1: with 0.992 and v=0.5 it is 0.996.
    f.scale = scaleFrom + (1 - scaleFrom) * v;
    return f;
}

// ---------------------------------------------------------------------------
// The layer that plays it

namespace app_navigator_detail {

TransitionLayer::TransitionLayer(QWidget* parent)
    : QWidget(parent)
{
    hide();
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    // The animation always runs forwards and a reverse transition reads its
    // progress backwards: Qt's time arithmetic for a backward run of 1 ms
    // never reaches the end, so `finished` would never come and the layer
    // would stay over the pages, eating their clicks.
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_t = m_reverse ? 1.0 - v.toReal() : v.toReal();
        update();
    });
    connect(&m_anim, &QVariantAnimation::finished, this, [this] { stop(); });
}

void TransitionLayer::start(const PageTransition& spec, const QPixmap& below, const QPixmap& above, bool reverse,
                            const QRect& hero)
{
    m_spec = spec;
    m_below = below;
    m_above = above;
    m_reverse = reverse;
    m_hero = hero;
    // Progress is set to the starting end before the animation runs, so the first paint after show
    // already draws the start frame of the chosen direction.
    m_t = reverse ? 1.0 : 0.0;
    m_anim.stop();
    // At least 1 ms, so a zero duration still runs and emits finished, which hides the layer.
    m_anim.setDuration(qMax(1, reverse ? spec.reverseMs : spec.forwardMs));

    // The layer covers the whole parent and is raised above the real pages, so it paints over them
    // and receives their presses.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_anim.start();
}

void TransitionLayer::stop()
{
    m_anim.stop();
    // Dropping the snapshots frees their memory while the layer is hidden.
    m_below = QPixmap();
    m_above = QPixmap();
    hide();
}

void TransitionLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A Window-coloured base goes under everything, so a null below snapshot and the fading above
    // one blend over a plain fill.
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_below.isNull())
        p.drawPixmap(0, 0, m_below);
    const QSizeF size = m_above.deviceIndependentSize();
    const auto f = m_spec.frameAt(m_t, size);
    p.save();
    p.setOpacity(f.opacity);
    p.translate(f.offset);
    // Scales about the centre of the above snapshot: move to the centre, scale, then move back.
    p.translate(size.width() / 2, size.height() / 2);
    p.scale(f.scale, f.scale);
    p.translate(-size.width() / 2, -size.height() / 2);
    p.drawPixmap(0, 0, m_above);
    p.restore();
    // The persistent side panel stays in place while the pages change.
    if (m_hero.isValid()) {
        // The panel is copied from the page that remains at the end: the above page going forward,
        // the below page going back.
        const QPixmap& settled = m_reverse ? m_below : m_above;
        const qreal dpr = settled.devicePixelRatio();
        // The source is in device pixels. With a ratio of 2, a hero at (10,20) sized 100x50 reads
        // from (20,40) sized 200x100.
        const QRect src(QPoint(int(m_hero.x() * dpr), int(m_hero.y() * dpr)), m_hero.size() * dpr);
        // Filling first hides whatever the moving page drew in the panel's area.
        p.fillRect(m_hero, palette().color(QPalette::Window));
        p.drawPixmap(m_hero, settled, src);
    }
}

// Presses and releases are accepted, so they do not propagate to the parent while the transition
// runs.
void TransitionLayer::mousePressEvent(QMouseEvent* e) { e->accept(); }
void TransitionLayer::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

} // namespace app_navigator_detail

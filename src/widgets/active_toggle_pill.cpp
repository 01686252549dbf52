/*
 * Paints an on/off pill from two animated 0..1 values: m_p moves the knob and mixes the colours,
 * and m_shadow sets the shadow strength. setActive animates only while the widget is visible.
 * While enabled, a left release inside the widget or a non-repeated Space calls the tap callback
 * and then emits tapped. The knob moves only when a caller calls setActive.
 */
#include "widgets/active_toggle_pill.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_shimmer.h"
#include "widgets/gesture_lock.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room around the track for the drop shadow: sizeHint adds it, so a 52×30 pill asks for 62×40.
const QMargins kPillShadowRoom(5, 2, 5, 8);

// Per-channel linear blend, alpha included: t=0 gives a, t=1 gives b.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

ActiveTogglePill::ActiveTogglePill(qreal width, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A tab stop like a button: the keyboard reaches it, its ring shows, and
    // Space taps it. A click flips it without giving it the focus.
    setFocusPolicy(Qt::TabFocus);
    // It acts on a release: a double click is one tap, not on and back off.
    DoubleClickAsOneTap::markTapControl(this);
    for (auto* anim : {&m_pos, &m_shadowAnim}) {
        anim->setDuration(animationMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(&m_pos, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_p = v.toReal();
        update();
    });
    connect(&m_shadowAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shadow = v.toReal();
        update();
    });
}

void ActiveTogglePill::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Hidden: jump straight to the end position with no animation.
    if (!isVisible()) {
        m_p = active ? 1 : 0;
        update();
        return;
    }
    m_pos.stop();
    // Starting from the current m_p lets a reversal mid-animation continue from where the knob is.
    m_pos.setStartValue(m_p);
    m_pos.setEndValue(active ? 1.0 : 0.0);
    m_pos.start();
}

void ActiveTogglePill::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The shimmer exists only while busy; clearing busy deletes it.
    if (busy && !m_shimmer)
        m_shimmer = new AppShimmer(this);
    else if (!busy) {
        delete m_shimmer;
        m_shimmer = nullptr;
    }
    update();
}

bool ActiveTogglePill::isAnimating() const
{
    return m_pos.state() == QAbstractAnimation::Running || m_shadowAnim.state() == QAbstractAnimation::Running;
}

QSize ActiveTogglePill::sizeHint() const
{
    return QSize(int(std::ceil(m_width)) + kPillShadowRoom.left() + kPillShadowRoom.right(),
                 int(std::ceil(m_height)) + kPillShadowRoom.top() + kPillShadowRoom.bottom());
}

QRectF ActiveTogglePill::trackRect() const
{
    return QRectF(kPillShadowRoom.left(), kPillShadowRoom.top(), m_width, m_height);
}

QRectF ActiveTogglePill::knobRect() const
{
    const QRectF track = trackRect();
    // Knob diameter is the height less 8, inset 3 px from each end: for the default 52×30 track at
    // x=5, the knob is 22 wide and its left edge runs from 8 at m_p=0 to 57-3-22=32 at m_p=1.
    const qreal d = m_height - 8;
    const qreal x0 = track.left() + 3, x1 = track.right() - 3 - d;
    return QRectF(x0 + (x1 - x0) * m_p, track.center().y() - d / 2, d, d);
}

void ActiveTogglePill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Restarting from the current value lets a quick enable/disable reverse smoothly; when
        // hidden, the value jumps to 1 or 0.
        m_shadowAnim.stop();
        m_shadowAnim.setStartValue(m_shadow);
        m_shadowAnim.setEndValue(isEnabled() ? 1.0 : 0.0);
        if (isVisible())
            m_shadowAnim.start();
        else
            m_shadow = isEnabled() ? 1.0 : 0.0;
    }
    QWidget::changeEvent(event);
}

// A disabled pill leaves the press unaccepted so it passes to the parent; the tap itself waits for
// the release.
void ActiveTogglePill::mousePressEvent(QMouseEvent* event) { event->setAccepted(isEnabled()); }

void ActiveTogglePill::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !isEnabled())
        return;
    if (m_onTap)
        m_onTap();
    emit tapped();
}

void ActiveTogglePill::keyPressEvent(QKeyEvent* event)
{
    // Other keys, auto-repeated Space and a disabled pill go to the base handler and propagate as
    // usual.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_onTap)
        m_onTap();
    emit tapped();
}

void ActiveTogglePill::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ActiveTogglePill::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ActiveTogglePill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = AppColors::success;
    const QRectF track = trackRect();
    const qreal r = track.height() / 2;
    // Alpha 0x0D at full strength, scaled by m_shadow; below 0.001 both shadow passes are skipped.
    const QColor shadow(0, 0, 0, int(0x0D * m_shadow));

    if (m_shadow > 0.001)
        paintBoxShadow(&p, track, r, shadow, QPointF(0, 4), 10);
    QPainterPath path;
    path.addRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    // Track fill and border move from neutral tones to translucent green as m_p goes from 0 to 1.
    p.fillPath(path, mix(AppColors::skeleton, AppColors::withAlpha(green, 0.18), m_p));
    p.setPen(QPen(mix(AppColors::border, AppColors::withAlpha(green, 0.55), m_p), 1));
    p.drawPath(path);

    const QRectF knob = knobRect();
    if (m_shadow > 0.001)
        paintBoxShadow(&p, knob, knob.height() / 2, shadow, QPointF(0, 4), 10);
    p.setBrush(Qt::white);
    p.setPen(QPen(mix(AppColors::iconGrey, green, m_p), 1.2));
    p.drawEllipse(knob.adjusted(0.6, 0.6, -0.6, -0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(mix(AppColors::textMuted, green, m_p));
    p.drawEllipse(QRectF(knob.center() - QPointF(3, 3), QSizeF(6, 6)));

    if (m_busy) {
        // While busy, a 12 px shimmer dot is drawn at the track's centre.
        const QRectF dot(track.center() - QPointF(6, 6), QSizeF(12, 12));
        p.setBrush(AppShimmer::brush(dot));
        p.drawEllipse(dot);
    }
    if (hasFocus()) {
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        paintFocusFrame(&p, ring, ring.height() / 2);
    }
}

#include "widgets/tap_tile.h"

#include "widgets/gesture_lock.h"
#include "widgets/keyboard_habits.h"

#include <QPainter>
#include <QVBoxLayout>

TapTile::TapTile(CardPanel::Tone tone, QWidget* parent)
    : QAbstractButton(parent)
    , m_tone(tone)
{
    // A button's own policy would be fixed in height; a card grows with its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and draws its ring; a click opens it and leaves the
    // focus where the press put it (nowhere), so Space and Return never act
    // on a tile the person did not choose with the keys.
    setFocusPolicy(Qt::TabFocus);
    keyboard_habits::hasStopsInside(this);
    // A button acts on its release: the application's filter makes a double
    // click one tap.
    DoubleClickAsOneTap::install();
}

void TapTile::setTone(CardPanel::Tone tone)
{
    m_tone = tone;
    applyMargins();
    update();
}

void TapTile::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void TapTile::setPadding(const QMargins& padding)
{
    m_padding = padding;
    applyMargins();
}

QVBoxLayout* TapTile::bodyLayout()
{
    if (!m_body) {
        m_body = new QVBoxLayout(this);
        m_body->setSpacing(12);
        applyMargins();
    }
    return m_body;
}

void TapTile::applyMargins()
{
    if (m_body)
        m_body->setContentsMargins(CardPanel::contentMargins(m_padding, m_tone));
}

void TapTile::setTappable(bool tappable)
{
    if (m_tappable == tappable)
        return;
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!tappable && hasFocus())
        keyboard_habits::handFocusOn(this);
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
    update();
}

bool TapTile::hitButton(const QPoint& pos) const { return m_tappable && rect().contains(pos); }

void TapTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CardPanel::paintWidgetCard(&p, rect(), m_tone, CardPanel::fillOf(m_tone), CardPanel::borderOf(m_tone), m_radius,
                               hasFocus() && m_tappable);
}

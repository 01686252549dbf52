/*
 * Draws a 270-degree arc that a 33 ms timer turns by 12 degrees a tick, about one turn a second.
 * The timer runs only between the show and hide events.
 */
#include "widgets/spinner.h"

#include "theme/app_theme.h"

#include <QPainter>

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_color(AppColors::text)
{
    setFixedSize(diameter, diameter);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Spinner::showEvent(QShowEvent*) { m_timer.start(); }
void Spinner::hideEvent(QHideEvent*) { m_timer.stop(); }

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(width(), height());
    const qreal stroke = qMax<qreal>(2, d * 0.093); // 2.6 at the usual 28 px
    p.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = d / 7;
    // Qt measures arc angles in sixteenths of a degree; the negative start turns the arc clockwise
    // as m_angle grows.
    p.drawArc(QRectF(inset, inset, d - 2 * inset, d - 2 * inset), -m_angle * 16, 270 * 16);
}

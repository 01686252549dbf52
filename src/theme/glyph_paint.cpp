/*
 * Holds the setup and shared shapes of the glyph painters. beginGlyphGrid saves the painter and
 * maps the 24 by 24 grid onto a box, leaving the matching restore to the caller. The fill helpers
 * each save and restore around a single brush-only fill.
 */
#include "theme/glyph_paint.h"

#include "theme/app_paint.h"

#include <QPainter>
#include <QtMath>

QPen beginGlyphGrid(QPainter* painter, const QRectF& box, const QColor& color)
{
    // Taking the smaller side keeps the grid square. For a 40 by 24 box at the origin, side is 24,
    // the grid is shifted by (8, 0) and scaled by 1, centred across the width.
    const qreal side = qMin(box.width(), box.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter->scale(side / 24.0, side / 24.0);
    const QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    return pen;
}

void fillGlyphPath(QPainter* painter, const QPainterPath& path, const QColor& color)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPath(path);
    painter->restore();
}

void fillGlyphDot(QPainter* painter, QPointF centre, qreal radius, const QColor& color)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(centre, radius, radius);
    painter->restore();
}

QPainterPath glyphBellBody()
{
    QPainterPath bell;
    bell.moveTo(4.5, 17.2);
    bell.lineTo(19.5, 17.2);
    bell.lineTo(17.6, 14.8);
    bell.lineTo(17.6, 10.6);
    bell.cubicTo(17.6, 7.3, 15.2, 4.9, 12, 4.9);
    bell.cubicTo(8.8, 4.9, 6.4, 7.3, 6.4, 10.6);
    bell.lineTo(6.4, 14.8);
    bell.closeSubpath();
    return bell.united(roundStroke(bell, 1.2));
}

QPainterPath glyphStarPath(qreal outer, qreal inner)
{
    QPainterPath star;
    // The star has ten corners, 36 degrees apart starting from -90, which points up because y
    // grows downwards. Even corners take `outer` and odd ones `inner`, so i = 1 is an inner corner
    // at -54 degrees.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(12 + r * qCos(a), 12.8 + r * qSin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    return star;
}

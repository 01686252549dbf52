/*
 * Paints the four dashboard glyphs with the caller's pen. The exchange coin and the trophy's cup,
 * stem and base are painted brush-only between save and restore, so anything drawn after restore
 * is stroked again. A value with no case draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/dashboard_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintDashboardGlyph(QPainter* p, AppGlyph glyph, const QColor& color)
{
    switch (glyph) {
    default:
        break;
    case glyph::StarOutline: {
        p->drawPath(glyphStarPath(9.2, 4.2));
        break;
    }
    case glyph::CancelOutline:
        p->drawEllipse(QPointF(12, 12), 9, 9);
        p->drawLine(QPointF(8.8, 8.8), QPointF(15.2, 15.2));
        p->drawLine(QPointF(15.2, 8.8), QPointF(8.8, 15.2));
        break;
    case glyph::CurrencyExchange: {
        // Two half circles with arrow heads round a small coin.
        p->drawArc(QRectF(3.5, 3.5, 17, 17), 30 * 16, 150 * 16);
        // Angles are sixteenths of a degree, counter-clockwise from three o'clock. The two arcs
        // run 30 to 180 and 210 to 360 degrees, leaving two 30-degree gaps where the arrow heads
        // below sit.
        p->drawArc(QRectF(3.5, 3.5, 17, 17), 210 * 16, 150 * 16);
        p->drawPolyline(QPolygonF{QPointF(16.5, 3.2), QPointF(19.6, 7.4), QPointF(14.6, 8.2)});
        p->drawPolyline(QPolygonF{QPointF(7.5, 20.8), QPointF(4.4, 16.6), QPointF(9.4, 15.8)});
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(QPointF(12, 12), 3.2, 3.2);
        p->restore();
        break;
    }
    case glyph::Trophy: {
        QPainterPath cup;
        cup.moveTo(7, 4);
        cup.lineTo(17, 4);
        cup.lineTo(17, 9);
        cup.cubicTo(17, 12.5, 14.8, 14.5, 12, 14.5);
        cup.cubicTo(9.2, 14.5, 7, 12.5, 7, 9);
        cup.closeSubpath();
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawPath(cup);
        p->drawRect(QRectF(11, 14, 2, 4));
        p->drawRoundedRect(QRectF(7.5, 18, 9, 2.6), 1, 1);
        p->restore();
        // The handles are drawn after restore so they are stroked, not filled. The left arc covers
        // 90 to 270 degrees, the left half of its circle, and the right one runs 270 round to 90.
        p->drawArc(QRectF(3, 5, 6, 6), 90 * 16, 180 * 16);
        p->drawArc(QRectF(15, 5, 6, 6), 270 * 16, 180 * 16);
        break;
    }
    }
}

/*
 * Paints the six delivery-desk glyphs as stroked outlines in the caller's pen. The only solid
 * part, the location dot, goes through fillDot. Values with no case draw nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/delivery_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintDeliveryGlyph(QPainter* p, AppGlyph glyph, const QColor& color)
{
    const auto fillDot = [&](QPointF c, qreal r) { fillGlyphDot(p, c, r, color); };
    switch (glyph) {
    default:
        break;
    case glyph::PersonAdd:
        p->drawEllipse(QPointF(9.5, 8), 3.8, 3.8);
        // Only the upper half (0 to 180 degrees) of this 14 by 12 oval is drawn, so its lower
        // half, which would reach y 26 off the grid, never shows.
        p->drawArc(QRectF(2.5, 14, 14, 12), 0, 180 * 16);
        p->drawLine(QPointF(19, 7), QPointF(19, 13));
        p->drawLine(QPointF(16, 10), QPointF(22, 10));
        break;
    case glyph::Unlink: {
        QPainterPath left;
        left.moveTo(10, 7);
        left.lineTo(7.5, 7);
        // arcTo takes plain degrees. Starting at 90, the rectangle's top point (7.5, 7), which is
        // already the current point, it sweeps 180 counter-clockwise round the left side to (7.5,
        // 17), so no joining line is added. The right half below sweeps -180, round the right
        // side.
        left.arcTo(QRectF(2.5, 7, 10, 10), 90, 180);
        left.lineTo(10, 17);
        p->drawPath(left);
        QPainterPath right;
        right.moveTo(14, 7);
        right.lineTo(16.5, 7);
        right.arcTo(QRectF(11.5, 7, 10, 10), 90, -180);
        right.lineTo(14, 17);
        p->drawPath(right);
        p->drawLine(QPointF(12, 2.5), QPointF(12, 5));
        p->drawLine(QPointF(12, 19), QPointF(12, 21.5));
        break;
    }
    case glyph::History:
        // Starts at 200 degrees and sweeps 300 clockwise, ending at 260. The arrow head drawn next
        // sits at the 200-degree end, near (4.5, 14.7).
        p->drawArc(QRectF(4, 4, 16, 16), 200 * 16, -300 * 16);
        p->drawPolyline(QPolygonF({QPointF(3, 9), QPointF(4.6, 13.2), QPointF(8.4, 11.4)}));
        p->drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12.5), QPointF(15, 14)}));
        break;
    case glyph::Motorcycle:
        p->drawEllipse(QPointF(5.5, 16.5), 3.5, 3.5);
        p->drawEllipse(QPointF(18.5, 16.5), 3.5, 3.5);
        p->drawPolyline(QPolygonF({QPointF(5.5, 16.5), QPointF(9, 11), QPointF(14.5, 11), QPointF(18.5, 16.5)}));
        p->drawPolyline(QPolygonF({QPointF(9, 11), QPointF(11.5, 16.5), QPointF(14.5, 16.5)}));
        p->drawPolyline(QPolygonF({QPointF(14.5, 11), QPointF(16, 6), QPointF(19, 6)}));
        p->drawLine(QPointF(8, 8.5), QPointF(11.5, 8.5));
        break;
    case glyph::MyLocation:
        p->drawEllipse(QPointF(12, 12), 6.5, 6.5);
        // The dot's radius of 2.8 leaves a clear ring inside the 6.5 circle. Each tick runs from
        // 10 to 6.5 units out, ending on the ring.
        fillDot(QPointF(12, 12), 2.8);
        p->drawLine(QPointF(12, 2), QPointF(12, 5.5));
        p->drawLine(QPointF(12, 18.5), QPointF(12, 22));
        p->drawLine(QPointF(2, 12), QPointF(5.5, 12));
        p->drawLine(QPointF(18.5, 12), QPointF(22, 12));
        break;
    case glyph::Route: {
        p->drawEllipse(QPointF(6, 18), 2.5, 2.5);
        p->drawEllipse(QPointF(18, 6), 2.5, 2.5);
        QPainterPath path;
        path.moveTo(8.5, 18);
        path.lineTo(15, 18);
        // The path leaves the left circle at x 8.5 (6 + 2.5), bends round through y 12, and ends
        // at x 15.5, the right circle's edge (18 - 2.5). It touches both circles without crossing
        // them.
        path.cubicTo(19.5, 18, 19.5, 12, 15, 12);
        path.lineTo(9, 12);
        path.cubicTo(4.5, 12, 4.5, 6, 9, 6);
        path.lineTo(15.5, 6);
        p->drawPath(path);
        break;
    }
    }
}

/*
 * Draws the actions-family glyphs (menu bars, back arrow, close cross, chevron, logout, refresh,
 * add, edit pencil, delete bin, tick) as strokes on a 24 x 24 grid. glyphPainterOf picks this
 * function for family 1, and paintGlyph sets up the grid first and restores the painter after it
 * returns. Each case uses the painter's current pen, and some widen a copy of it first.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintActionsGlyph(QPainter* painter, AppGlyph glyph, const QColor& color)
{
    // A copy of the caller's pen. The Edit, Delete and Tick cases change only its width, so colour
    // and caps stay as paintGlyph set them, and the change lasts until paintGlyph's restore.
    QPen pen = painter->pen();
    switch (glyph) {
    // A glyph from another family, or an unknown one, draws nothing.
    default:
        break;
    case glyph::Menu:
        // Three bars 5 units apart, the middle one on the grid's centre line y = 12.
        painter->drawLine(QPointF(4, 7), QPointF(20, 7));
        painter->drawLine(QPointF(4, 12), QPointF(20, 12));
        painter->drawLine(QPointF(4, 17), QPointF(20, 17));
        break;
    case glyph::ArrowBack:
        painter->drawLine(QPointF(19.5, 12), QPointF(5, 12));
        painter->drawPolyline(QPolygonF{QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5)});
        break;
    case glyph::Close:
        painter->drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter->drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case glyph::ChevronRight:
        painter->drawPolyline(QPolygonF{QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)});
        break;
    case glyph::Logout:
        painter->drawPolyline(QPolygonF{QPointF(13, 4.5), QPointF(6, 4.5), QPointF(6, 19.5), QPointF(13, 19.5)});
        painter->drawLine(QPointF(10.5, 12), QPointF(20, 12));
        painter->drawPolyline(QPolygonF{QPointF(16.5, 8.5), QPointF(20, 12), QPointF(16.5, 15.5)});
        break;
    case glyph::Refresh: {
        QPainterPath arc;
        // A circle of radius 7 centred on (12, 12). arcMoveTo starts the path at 60° (about (15.5,
        // 5.9)) with no line from the origin. The 290° sweep then leaves a 70° gap, and the
        // arrowhead below sits at the arc's start.
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        arc.arcTo(QRectF(5, 5, 14, 14), 60, 290);
        painter->drawPath(arc);
        painter->drawPolyline(QPolygonF{QPointF(15.2, 3.6), QPointF(15.6, 6.8), QPointF(12.4, 7.6)});
        break;
    }
    case glyph::Add:
        painter->drawLine(QPointF(12, 5), QPointF(12, 19));
        painter->drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case glyph::Edit: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15.5);
        pencil.lineTo(15.5, 5);
        pencil.lineTo(19, 8.5);
        pencil.lineTo(8.5, 19);
        // Closes the pencil back to its tip at (4, 20), so the outline is one closed shape.
        pencil.closeSubpath();
        painter->drawPath(pencil);
        painter->drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case glyph::Delete:
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter->drawPolyline(QPolygonF{QPointF(9, 6.5), QPointF(9, 3.8), QPointF(15, 3.8), QPointF(15, 6.5)});
        // The bin's body narrows from 12 units wide at the lid to 10 at the bottom.
        painter->drawPolyline(QPolygonF{QPointF(6, 6.5), QPointF(7, 20.2), QPointF(17, 20.2), QPointF(18, 6.5)});
        painter->drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        painter->drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case glyph::Tick:
        pen.setWidthF(2.4);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(5, 12.5), QPointF(10, 17.2), QPointF(19, 7.2)});
        break;
    }
}

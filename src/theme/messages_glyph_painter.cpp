/*
 * Paints the message glyphs. Info, CheckCircle, Error and Warning are solid shapes with their mark
 * subtracted, filled in one call so the mark shows the background. Hourglass is stroked with a
 * copy of the caller's pen thinned to 1.8. A value with no case draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A filled circle with a mark cut out of it.
QPainterPath badgeWithCut(const QPainterPath& outline, const QPainterPath& cut)
{
    return outline.subtracted(cut);
}

QPainterPath exclamation(qreal cx, qreal top, qreal stemBottom, qreal dotY)
{
    QPainterPath p;
    p.moveTo(cx, top);
    p.lineTo(cx, stemBottom);
    // The stem is turned into an area by roundStroke before the dot is added, so the result is a
    // shape that can be cut from a badge. For Error the stem runs from y 7 to 12.6 and the dot
    // sits at 16.4.
    QPainterPath mark = roundStroke(p, 2.2);
    mark.addEllipse(QPointF(cx, dotY), 1.3, 1.3);
    return mark;
}

} // namespace

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintMessagesGlyph(QPainter* painter, AppGlyph glyph, const QColor& color)
{
    QPen pen = painter->pen();
    auto fill = [&](const QPainterPath& path) { fillGlyphPath(painter, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::Info: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath stem;
        stem.moveTo(12, 11);
        stem.lineTo(12, 16.5);
        QPainterPath cut = roundStroke(stem, 2.2);
        // Here the dot sits above the stem, at y 7.6 against a stem starting at 11, so the cut
        // mark reads as an i.
        cut.addEllipse(QPointF(12, 7.6), 1.35, 1.35);
        fill(badgeWithCut(circle, cut));
        break;
    }
    case glyph::CheckCircle: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath check;
        check.moveTo(7.6, 12.3);
        check.lineTo(10.6, 15.2);
        check.lineTo(16.5, 9.2);
        fill(badgeWithCut(circle, roundStroke(check, 2.2)));
        break;
    }
    case glyph::Error: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        fill(badgeWithCut(circle, exclamation(12, 7, 12.6, 16.4)));
        break;
    }
    case glyph::Warning: {
        QPainterPath tri;
        tri.moveTo(12, 3.2);
        tri.lineTo(21.8, 20.2);
        tri.lineTo(2.2, 20.2);
        tri.closeSubpath();
        // The triangle's mark sits lower than Error's (stem 9.4 to 13.8, dot at 17.2), toward the
        // triangle's wider base.
        QPainterPath rounded = tri.united(roundStroke(tri, 2.4)); // soften the corners
        fill(badgeWithCut(rounded, exclamation(12, 9.4, 13.8, 17.2)));
        break;
    }
    case glyph::Hourglass:
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // The two sides below pinch together at (12, 12) between these top and bottom bars.
        painter->drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        painter->drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        painter->drawPolyline(QPolygonF{QPointF(7.5, 3.5), QPointF(7.5, 6.5), QPointF(12, 12), QPointF(7.5, 17.5),
                                        QPointF(7.5, 20.5)});
        painter->drawPolyline(QPolygonF{QPointF(16.5, 3.5), QPointF(16.5, 6.5), QPointF(12, 12), QPointF(16.5, 17.5),
                                        QPointF(16.5, 20.5)});
        break;
    }
}

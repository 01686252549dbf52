/*
 * Paints the glyphs handled by paintNavGlyph in the colour passed in, one switch case per glyph.
 * Filled shapes go through fillGlyphPath via the fill lambda. Outlined ones are stroked with a
 * copy of the painter's pen, whose width the case sets and applies with setPen. Shapes that need a
 * path union or subtraction are built once in a function-local static and reused on later paints.
 * A glyph with no case draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintNavGlyph(QPainter* painter, AppGlyph glyph, const QColor& color)
{
    QPen pen = painter->pen();
    auto fill = [&](const QPainterPath& path) { fillGlyphPath(painter, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::ColumnChart: {
        QPainterPath bars;
        // Three bars 4 wide with 2 between them (x 4-8, 10-14, 16-20). All three end at y 20.5: 12
        // + 8.5, 4.5 + 16 and 8.5 + 12.
        bars.addRoundedRect(QRectF(4, 12, 4, 8.5), 1.2, 1.2);
        bars.addRoundedRect(QRectF(10, 4.5, 4, 16), 1.2, 1.2);
        bars.addRoundedRect(QRectF(16, 8.5, 4, 12), 1.2, 1.2);
        fill(bars);
        break;
    }
    case glyph::Bell: {
        // Built once on first use. The clapper and the knob become one path, which is filled after
        // the bell body.
        static const std::pair<QPainterPath, QPainterPath> shape = [] {
            QPainterPath clapper;
            clapper.addEllipse(QPointF(12, 19.6), 2.1, 2.1);
            QPainterPath knob;
            knob.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
            return std::pair(glyphBellBody(), clapper.united(knob));
        }();
        fill(shape.first);
        fill(shape.second);
        break;
    }
    case glyph::Star: {
        static const QPainterPath shape = [] {
            const QPainterPath star = glyphStarPath(9.6, 4.3);
            return star.united(roundStroke(star, 1.6));
        }();
        fill(shape);
        break;
    }
    case glyph::Truck: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath body;
        body.addRoundedRect(QRectF(6.5, 6, 9, 10), 1.2, 1.2);
        painter->drawPath(body);
        QPainterPath cab;
        cab.moveTo(15.5, 9.2);
        cab.lineTo(19, 9.2);
        cab.lineTo(21.5, 12.4);
        cab.lineTo(21.5, 16);
        cab.lineTo(15.5, 16);
        painter->drawPath(cab);
        // The white brush fills the wheels so they cover the body's lower edge at y 16, since
        // their top is at 17.4 - 1.9 = 15.5. The brush goes back to NoBrush afterwards.
        painter->setBrush(Qt::white);
        painter->drawEllipse(QPointF(9.6, 17.4), 1.9, 1.9);
        painter->drawEllipse(QPointF(18.2, 17.4), 1.9, 1.9);
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QPointF(1.5, 9), QPointF(4.2, 9));
        painter->drawLine(QPointF(2.5, 12.5), QPointF(4.2, 12.5));
        break;
    }
    case glyph::PenSquare: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // An open outline of the square, from (11, 4.5) round to (19.5, 13). It leaves the
        // top-right corner free for the pen drawn over it.
        painter->drawPolyline(QPolygonF{QPointF(11, 4.5), QPointF(6, 4.5), QPointF(4.5, 6), QPointF(4.5, 18),
                                        QPointF(6, 19.5), QPointF(18, 19.5), QPointF(19.5, 18), QPointF(19.5, 13)});
        QPainterPath pen2;
        pen2.moveTo(17.6, 3.4);
        pen2.lineTo(20.6, 6.4);
        pen2.lineTo(12.4, 14.6);
        pen2.lineTo(8.8, 15.2);
        pen2.lineTo(9.4, 11.6);
        pen2.closeSubpath();
        painter->drawPath(pen2);
        break;
    }
    case glyph::Gear: {
        static const QPainterPath shape = [] {
            QPainterPath gear;
            gear.addEllipse(QPointF(12, 12), 7.2, 7.2);
            for (int i = 0; i < 8; ++i) {
                QPainterPath tooth;
                tooth.addRoundedRect(QRectF(10.3, 1.6, 3.4, 5), 1, 1);
                QTransform t;
                t.translate(12, 12);
                t.rotate(i * 45.0);
                t.translate(-12, -12);
                // Each tooth is centred on x 12 and reaches down to y 6.6, past the ring's top at
                // 12 - 7.2 = 4.8, so the union joins it to the ring. The transform turns the tooth
                // about (12, 12) in 45 degree steps.
                gear = gear.united(t.map(tooth));
            }
            QPainterPath hole;
            hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
            return gear.subtracted(hole);
        }();
        fill(shape);
        break;
    }
    case glyph::SystemUpdate: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(6, 2.5, 12, 19), 2.4, 2.4);
        painter->drawLine(QPointF(12, 7.2), QPointF(12, 15.2));
        painter->drawPolyline(QPolygonF{QPointF(8.8, 12.2), QPointF(12, 15.4), QPointF(15.2, 12.2)});
        painter->drawLine(QPointF(10.5, 18.6), QPointF(13.5, 18.6));
        break;
    }
    case glyph::WifiOff: {
        pen.setWidthF(2.0);
        painter->setPen(pen);
        const QPointF c(12, 19.5);
        for (qreal r : {4.5, 9.0, 13.5}) {
            const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
            // Qt counts arc angles in sixteenths of a degree. Each arc starts at 45 degrees and
            // spans 90, which is the top quarter of a circle round (12, 19.5). Radii 4.5, 9 and
            // 13.5 put the arc tops at y 15, 10.5 and 6.
            painter->drawArc(arc, 45 * 16, 90 * 16);
        }
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 19.3), 1.5, 1.5);
        fill(dot);
        painter->drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }

    }
}

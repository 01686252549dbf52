/*
 * Paints the glyphs handled by paintStagesGlyph in the colour passed in, one switch case per
 * glyph; a glyph without a case draws nothing. Outlines are stroked with a copy of the painter's
 * pen. Most cases set its width first, while the chevrons and Swap keep the caller's width. Filled
 * parts go through fillGlyphPath via the fill lambda. Only MapPin needs a boolean path operation,
 * and it caches the result.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintStagesGlyph(QPainter* painter, AppGlyph glyph, const QColor& color)
{
    QPen pen = painter->pen();
    auto fill = [&](const QPainterPath& path) { fillGlyphPath(painter, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::ChevronDown:
        painter->drawPolyline(QPolygonF{QPointF(6, 9.5), QPointF(12, 15.5), QPointF(18, 9.5)});
        break;
    case glyph::ChevronUp:
        painter->drawPolyline(QPolygonF{QPointF(6, 14.5), QPointF(12, 8.5), QPointF(18, 14.5)});
        break;
    case glyph::Swap:
        painter->drawLine(QPointF(5, 8.5), QPointF(18.5, 8.5));
        // Two arrows: the upper one points right along y 8.5 and the lower one left along y 15.5.
        // Each head reaches 3.5 back from its tip and 3.5 to either side.
        painter->drawPolyline(QPolygonF{QPointF(15, 5), QPointF(18.5, 8.5), QPointF(15, 12)});
        painter->drawLine(QPointF(19, 15.5), QPointF(5.5, 15.5));
        painter->drawPolyline(QPolygonF{QPointF(9, 12), QPointF(5.5, 15.5), QPointF(9, 19)});
        break;
    case glyph::Flame: {
        QPainterPath flame;
        flame.moveTo(12, 2.5);
        flame.cubicTo(13.5, 6.5, 18.5, 8.5, 18.5, 14);
        flame.cubicTo(18.5, 18, 15.5, 21, 12, 21);
        flame.cubicTo(8.5, 21, 5.5, 18, 5.5, 14.2);
        flame.cubicTo(5.5, 11, 7.5, 9.2, 8.6, 7.8);
        flame.cubicTo(9, 10, 10, 11, 11, 11.2);
        flame.cubicTo(10.6, 8, 11, 5, 12, 2.5);
        flame.closeSubpath();
        fill(flame);
        QPainterPath core;
        core.moveTo(12, 12.5);
        core.cubicTo(13, 14.2, 14.8, 15, 14.8, 17);
        core.cubicTo(14.8, 18.6, 13.5, 19.6, 12, 19.6);
        core.cubicTo(10.5, 19.6, 9.2, 18.6, 9.2, 17);
        core.cubicTo(9.2, 15, 11, 14.2, 12, 12.5);
        core.closeSubpath();
        // The core is painted directly, with no outline and a white brush at alpha 170 of 255,
        // over the filled flame. The brush and the copied pen are then put back so they do not
        // carry over to later drawing.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 170));
        painter->drawPath(core);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pen);
        break;
    }
    case glyph::DoubleCheck:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(1.8, 12.8), QPointF(6.2, 17.2), QPointF(15.4, 7.2)});
        painter->drawPolyline(QPolygonF{QPointF(11.2, 16.2), QPointF(12.4, 17.2), QPointF(21.8, 7.2)});
        break;
    case glyph::Ban:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.6, 8.6);
        // The diagonal's ends lie 6 times root 2, about 8.49, from the centre. That is just inside
        // the ring of radius 8.6.
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        break;
    case glyph::Receipt: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath paper;
        paper.moveTo(5.5, 2.8);
        paper.lineTo(18.5, 2.8);
        paper.lineTo(18.5, 21);
        // The bottom edge zigzags back from x 18.5 to 5.5, alternating between y 21 and 19.4 in
        // steps of about 2.2.
        paper.lineTo(16.3, 19.4);
        paper.lineTo(14.2, 21);
        paper.lineTo(12, 19.4);
        paper.lineTo(9.8, 21);
        paper.lineTo(7.7, 19.4);
        paper.lineTo(5.5, 21);
        paper.closeSubpath();
        painter->drawPath(paper);
        painter->drawLine(QPointF(8.8, 7.5), QPointF(15.2, 7.5));
        painter->drawLine(QPointF(8.8, 11.2), QPointF(15.2, 11.2));
        painter->drawLine(QPointF(8.8, 14.9), QPointF(12.8, 14.9));
        break;
    }
    case glyph::Clock:
        pen.setWidthF(2.0);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        // The hands run from 12 o'clock down to the centre, then out to (15.4, 14.4), roughly 4
        // o'clock.
        painter->drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12.4), QPointF(15.4, 14.4)});
        break;
    case glyph::MapPin: {
        // The boolean path operations are the costly part of a glyph: the
        // shapes that use them are built once (cards paint them all the time).
        static const QPainterPath shape = [] {
            QPainterPath pin;
            pin.moveTo(12, 22);
            pin.cubicTo(7.5, 16.5, 4.8, 13, 4.8, 9.4);
            pin.cubicTo(4.8, 5.4, 8, 2.2, 12, 2.2);
            pin.cubicTo(16, 2.2, 19.2, 5.4, 19.2, 9.4);
            pin.cubicTo(19.2, 13, 16.5, 16.5, 12, 22);
            pin.closeSubpath();
            QPainterPath hole;
            // The hole sits on (12, 9.4), the centre of the round head that the upper curves are
            // drawn around.
            hole.addEllipse(QPointF(12, 9.4), 2.8, 2.8);
            return pin.subtracted(hole);
        }();
        fill(shape);
        break;
    }
    case glyph::PaymentCard: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.8, 5.2, 18.4, 13.6), 2.2, 2.2);
        QPainterPath stripe;
        // The stripe spans the card's full width, x 2.8 to 21.2, and is filled over the outline
        // drawn above.
        stripe.addRect(QRectF(2.8, 8.4, 18.4, 2.8));
        fill(stripe);
        painter->drawLine(QPointF(6, 15.2), QPointF(10, 15.2));
        break;
    }
    case glyph::Banknote:
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.4, 6, 19.2, 12), 1.8, 1.8);
        painter->drawEllipse(QPointF(12, 12), 2.8, 2.8);
        // These lines are only 0.1 long, so what shows depends on the pen's end cap, at two
        // opposite corners.
        painter->drawLine(QPointF(5.6, 9.4), QPointF(5.6, 9.5));
        painter->drawLine(QPointF(18.4, 14.6), QPointF(18.4, 14.5));
        break;
    case glyph::Picture: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(3, 4, 18, 16), 2.4, 2.4);
        QPainterPath hills;
        hills.moveTo(4, 18.5);
        hills.lineTo(9.5, 12.2);
        hills.lineTo(13.2, 16);
        hills.lineTo(15.6, 13.6);
        hills.lineTo(20, 18.5);
        hills.closeSubpath();
        fill(hills);
        QPainterPath sun;
        sun.addEllipse(QPointF(15.8, 8.6), 1.8, 1.8);
        fill(sun);
        break;
    }
    case glyph::ArrowForward:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawLine(QPointF(4.5, 12), QPointF(19, 12));
        painter->drawPolyline(QPolygonF{QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)});
        break;
    case glyph::CheckCircleOutline:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        painter->drawPolyline(QPolygonF{QPointF(7.8, 12.3), QPointF(10.8, 15.2), QPointF(16.4, 9.2)});
        break;
    case glyph::CircleOutline:
        pen.setWidthF(2.0);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 9, 9);
        break;
    }
}

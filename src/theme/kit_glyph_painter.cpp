/*
 * Paints the kit glyphs. Cases that want a thinner line change a copy of the caller's pen and set
 * it, keeping its colour, caps and joins. Print's lamp is painted by switching to no pen and a
 * solid brush. Printer is built from path unions and subtractions and filled once. A value with no
 * case draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/kit_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintKitGlyph(QPainter* painter, AppGlyph glyph, const QColor& color)
{
    QPen pen = painter->pen();
    auto fill = [&](const QPainterPath& path) { fillGlyphPath(painter, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::Storefront: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // awning
        QPainterPath awning;
        awning.moveTo(3.5, 9);
        awning.lineTo(5, 4);
        awning.lineTo(19, 4);
        awning.lineTo(20.5, 9);
        painter->drawPath(awning);
        painter->drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        for (qreal x : {8.0, 12.0, 16.0})
            painter->drawLine(QPointF(x + (x - 12) * 0.1, 4), QPointF(x, 9));
        // scallops under the awning
        QPainterPath scallop;
        scallop.moveTo(3.5, 9);
        // Four scallops of width 4.25 run from 3.5 to 3.5 + 4 × 4.25 = 20.5, the awning's ends.
        // Each bends down toward its control point at y 12.2.
        for (int i = 0; i < 4; ++i) {
            const qreal x0 = 3.5 + i * 4.25;
            scallop.quadTo(x0 + 2.125, 12.2, x0 + 4.25, 9);
        }
        painter->drawPath(scallop);
        // walls and door
        painter->drawLine(QPointF(5, 11.5), QPointF(5, 20));
        painter->drawLine(QPointF(19, 11.5), QPointF(19, 20));
        painter->drawLine(QPointF(3.5, 20), QPointF(20.5, 20));
        painter->drawPolyline(QPolygonF{QPointF(9.5, 20), QPointF(9.5, 15), QPointF(14.5, 15), QPointF(14.5, 20)});
        break;
    }
    case glyph::Trend:
        painter->drawPolyline(QPolygonF{QPointF(3.5, 17), QPointF(9, 11.5), QPointF(13, 15), QPointF(20.5, 7.5)});
        painter->drawPolyline(QPolygonF{QPointF(15.5, 7.5), QPointF(20.5, 7.5), QPointF(20.5, 12.5)});
        break;
    case glyph::Restaurant: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        // fork: three tines joined above the handle
        for (qreal x : {5.5, 8.0, 10.5})
            painter->drawLine(QPointF(x, 3), QPointF(x, 8));
        QPainterPath fork;
        fork.moveTo(5.5, 8);
        fork.quadTo(5.5, 11.5, 8, 11.5);
        fork.quadTo(10.5, 11.5, 10.5, 8);
        painter->drawPath(fork);
        painter->drawLine(QPointF(8, 11.5), QPointF(8, 21));
        // knife: a blade rounded on its back, then the handle
        QPainterPath knife;
        // The knife starts at the handle's foot and runs up the straight edge to y 3. It then
        // curves back through the control point (13.2, 6) to (13.8, 12.5) and closes the blade at
        // x 17.
        knife.moveTo(17, 21);
        knife.lineTo(17, 3);
        knife.quadTo(13.2, 6, 13.8, 12.5);
        knife.lineTo(17, 12.5);
        painter->drawPath(knife);
        break;
    }
    case glyph::Mail: {
        painter->drawRoundedRect(QRectF(3, 5.5, 18, 13), 2.2, 2.2);
        painter->drawPolyline(QPolygonF{QPointF(3.6, 7), QPointF(12, 13), QPointF(20.4, 7)});
        break;
    }
    case glyph::Lock: {
        painter->drawRoundedRect(QRectF(5, 10.5, 14, 10), 2.2, 2.2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // arcTo works in degrees. From 180, the left point (8, 7.5), which is the current point,
        // it sweeps 180 clockwise over the top to (16, 7.5), so the shackle is one unbroken
        // stroke.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        painter->drawPath(shackle);
        painter->drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    }
    case glyph::Visibility:
    case glyph::VisibilityOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // Each quadratic bulges halfway between its chord and its control point. The eye's upper
        // edge therefore peaks at y 7.25, (2.5 + 12) / 2, and the lower edge at 16.75.
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        painter->drawPath(eye);
        painter->drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (glyph == glyph::VisibilityOff)
            painter->drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case glyph::Print: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(7, 8), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8)});
        // The body outline leaves a gap between x 7 and 17 at the bottom, where the paper
        // rectangle drawn next stands.
        painter->drawPolyline(QPolygonF{QPointF(7, 17), QPointF(4.5, 17), QPointF(3.5, 16), QPointF(3.5, 9),
                                        QPointF(4.5, 8), QPointF(19.5, 8), QPointF(20.5, 9), QPointF(20.5, 16),
                                        QPointF(19.5, 17), QPointF(17, 17)});
        painter->drawRect(QRectF(7, 13.5, 10, 7));
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(QPointF(17.3, 11), 1.1, 1.1);
        break;
    }
    case glyph::Printer: {
        QPainterPath body;
        body.addRoundedRect(QRectF(2.5, 7.5, 19, 10), 2.2, 2.2);
        QPainterPath slot;
        slot.addRect(QRectF(6, 12.5, 12, 9));
        QPainterPath lamp;
        lamp.addEllipse(QPointF(17.8, 10.4), 1.1, 1.1);
        // The paper sheet (7.5 to 16.5, 14 to 21) lies inside the cut-out slot (6 to 18, 12.5 to
        // 21.5). This leaves a 1.5-wide gap on its sides and top, separating it from the body, and
        // the lamp hole shows the background.
        QPainterPath shape = body.subtracted(slot.united(lamp));
        QPainterPath paperTop;
        paperTop.addRect(QRectF(6.5, 3, 11, 3.4));
        QPainterPath paperOut;
        paperOut.addRect(QRectF(7.5, 14, 9, 7));
        fill(shape.united(paperTop).united(paperOut));
        break;
    }
    }
}

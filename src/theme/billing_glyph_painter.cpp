/*
 * Paints the six billing-settings glyphs. Each case strokes its outlines with whatever pen the
 * painter holds. Shapes meant to look solid go to the fill helper, which paints them in the glyph
 * colour with no outline. A value with no case falls to default and draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/billing_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintBillingGlyph(QPainter* p, AppGlyph glyph, const QColor& color)
{
    // Wraps fillGlyphPath so each case passes only a path. That helper saves and restores the
    // painter, so strokes drawn after a fill still use the caller's pen.
    const auto fill = [&](const QPainterPath& path) { fillGlyphPath(p, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::Wallet:
        p->drawRoundedRect(QRectF(3.5, 6.5, 17, 13), 2.5, 2.5);
        p->drawPolyline(QPolygonF{QPointF(5, 6.5), QPointF(15.5, 3.5), QPointF(16.5, 6.5)});
        // The clasp spans x 14 to 20.5, ending on the body's right edge (3.5 + 17). Its centre
        // line is at y 13, where the dot below sits.
        p->drawRoundedRect(QRectF(14, 10.5, 6.5, 5), 1.5, 1.5);
        {
            QPainterPath dot;
            dot.addEllipse(QPointF(16.6, 13), 1.1, 1.1);
            fill(dot);
        }
        break;
    case glyph::Bank: {
        QPainterPath roof;
        roof.moveTo(12, 3);
        roof.lineTo(21, 8);
        roof.lineTo(3, 8);
        roof.closeSubpath();
        p->drawPath(roof);
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            p->drawLine(QPointF(x, 10.5), QPointF(x, 17));
        p->drawLine(QPointF(3, 20), QPointF(21, 20));
        break;
    }
    case glyph::Percent:
        p->drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
        p->drawEllipse(QPointF(7.2, 7.2), 2.4, 2.4);
        p->drawEllipse(QPointF(16.8, 16.8), 2.4, 2.4);
        break;
    case glyph::Sliders: {
        p->drawLine(QPointF(4, 6), QPointF(20, 6));
        p->drawLine(QPointF(4, 12), QPointF(20, 12));
        p->drawLine(QPointF(4, 18), QPointF(20, 18));
        QPainterPath knobs;
        knobs.addEllipse(QPointF(8.5, 6), 2.4, 2.4);
        knobs.addEllipse(QPointF(15.5, 12), 2.4, 2.4);
        knobs.addEllipse(QPointF(10.5, 18), 2.4, 2.4);
        fill(knobs);
        break;
    }
    case glyph::Save: {
        QPainterPath body;
        body.addRoundedRect(QRectF(4, 4, 16, 16), 2.2, 2.2);
        QPainterPath cut;
        cut.addRect(QRectF(7.5, 4, 8, 4.8));
        cut.addEllipse(QPointF(12, 14.5), 2.5, 2.5);
        // The cut's rectangle starts at y 4, the body's top, so subtracting it opens a notch in
        // the top edge. The disc becomes a hole that shows the background.
        fill(body.subtracted(cut));
        break;
    }
    case glyph::Coins:
        p->drawEllipse(QRectF(4, 4, 11, 5));
        // Qt arc angles are sixteenths of a degree, counter-clockwise from three o'clock, so 180
        // to 360 degrees is the lower half. The side lines at x 4 and 15 join this rim to the top
        // ellipse, whose centre is y 6.5 against the arc's 10.5.
        p->drawArc(QRectF(4, 8, 11, 5), 180 * 16, 180 * 16);
        p->drawLine(QPointF(4, 6.5), QPointF(4, 10.5));
        p->drawLine(QPointF(15, 6.5), QPointF(15, 10.5));
        p->drawEllipse(QPointF(15, 15.5), 5, 5);
        p->drawLine(QPointF(15, 13), QPointF(15, 18));
        break;
    }
}

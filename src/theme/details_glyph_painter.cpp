/*
 * Paints the order-details glyphs. The pen is copied on entry and put back, with the brush
 * cleared, after the switch, so a case may change the pen or brush without undoing it. Phone and
 * Call share one handset path, with Call adding two sound waves. The few solid dots go through
 * fillDot, and a value with no case draws nothing.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/details_glyphs.h"

#include <QPainter>
#include <QPainterPath>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintOrderGlyph(QPainter* p, AppGlyph glyph, const QColor& color)
{
    const QPen pen = p->pen();
    const auto fillDot = [&](QPointF c, qreal r) { fillGlyphDot(p, c, r, color); };
    switch (glyph) {
    default:
        break;
    case glyph::User:
        p->drawEllipse(QPointF(12, 8), 4, 4);
        // The upper half (0 to 180 degrees) of a 15 by 12 oval whose top is at y 14 gives the
        // shoulders. The lower half, which would reach y 26 off the grid, is never drawn.
        p->drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
        break;
    case glyph::Phone:
    case glyph::Call: {
        QPainterPath path;
        path.moveTo(6, 3.5);
        path.lineTo(9, 3.5);
        path.lineTo(10.5, 8);
        path.lineTo(8.5, 9.5);
        path.cubicTo(9.5, 12, 12, 14.5, 14.5, 15.5);
        path.lineTo(16, 13.5);
        path.lineTo(20.5, 15);
        path.lineTo(20.5, 18);
        path.cubicTo(20.5, 19.5, 19, 20.5, 17.5, 20.5);
        path.cubicTo(10, 20, 4, 14, 3.5, 6.5);
        path.cubicTo(3.5, 5, 4.5, 3.5, 6, 3.5);
        p->drawPath(path);
        if (glyph == glyph::Call) {
            // Two quarter arcs, 0 to 90 degrees, of circles both centred at (17, 7) with radii 4
            // and 6, put the waves at the handset's upper right.
            p->drawArc(QRectF(13, 3, 8, 8), 0, 90 * 16);
            p->drawArc(QRectF(11, 1, 12, 12), 0, 90 * 16);
        }
        break;
    }
    case glyph::WhatsApp: {
        QPainterPath bubble;
        bubble.addEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
        p->drawPath(bubble);
        p->drawLine(QPointF(6.3, 17.5), QPointF(4, 21));
        p->drawLine(QPointF(4, 21), QPointF(8.5, 19.6));
        // The arc from 200 to 360 degrees traces the lower part of a circle centred at (12.5,
        // 11.5), inside the bubble.
        p->drawArc(QRectF(8.5, 7.5, 8, 8), 200 * 16, 160 * 16);
        break;
    }
    case glyph::Note: {
        QPainterPath path;
        path.moveTo(4, 4);
        path.lineTo(20, 4);
        path.lineTo(20, 14);
        path.lineTo(14, 20);
        path.lineTo(4, 20);
        path.closeSubpath();
        p->drawPath(path);
        // The outline cuts the corner from (20, 14) to (14, 20), and this polyline draws the
        // folded-over flap in that corner.
        p->drawPolyline(QPolygonF({QPointF(20, 14), QPointF(14, 14), QPointF(14, 20)}));
        break;
    }
    case glyph::House:
        p->drawPolyline(QPolygonF({QPointF(3, 11), QPointF(12, 3.5), QPointF(21, 11)}));
        p->drawPolyline(QPolygonF({QPointF(5.5, 9), QPointF(5.5, 20), QPointF(18.5, 20), QPointF(18.5, 9)}));
        p->drawRect(QRectF(10, 14, 4, 6));
        break;
    case glyph::Bag:
        p->drawRoundedRect(QRectF(4.5, 8, 15, 13), 2, 2);
        p->drawArc(QRectF(8.5, 3, 7, 8), 0, 180 * 16);
        p->drawLine(QPointF(8.5, 7), QPointF(8.5, 10.5));
        p->drawLine(QPointF(15.5, 7), QPointF(15.5, 10.5));
        break;
    case glyph::Calculator:
        p->drawRoundedRect(QRectF(5, 2.5, 14, 19), 2, 2);
        p->drawRect(QRectF(8, 5.5, 8, 3.5));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                fillDot(QPointF(8.5 + c * 3.5, 12.5 + r * 3), 0.9);
        break;
    case glyph::Tag: {
        QPainterPath path;
        path.moveTo(3, 3);
        path.lineTo(11, 3);
        path.lineTo(21, 13);
        path.lineTo(13, 21);
        path.lineTo(3, 11);
        path.closeSubpath();
        p->drawPath(path);
        fillDot(QPointF(7.5, 7.5), 1.5);
        break;
    }
    case glyph::Map:
        p->drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 4), QPointF(15, 6), QPointF(21, 4), QPointF(21, 18),
                                  QPointF(15, 20), QPointF(9, 18), QPointF(3, 20)}));
        p->drawLine(QPointF(9, 4), QPointF(9, 18));
        p->drawLine(QPointF(15, 6), QPointF(15, 20));
        break;
    case glyph::Pdf: {
        QPainterPath path;
        path.moveTo(6, 2.5);
        path.lineTo(14, 2.5);
        path.lineTo(19, 7.5);
        path.lineTo(19, 21.5);
        path.lineTo(6, 21.5);
        path.closeSubpath();
        p->drawPath(path);
        p->drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
        QFont f = p->font();
        // The pixel size is in grid units, so after the caller's scaling the text grows with the
        // glyph.
        f.setPixelSize(6);
        f.setBold(true);
        p->setFont(f);
        p->drawText(QRectF(5, 11, 15, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    }
    // Puts back the pen copied on entry and drops any brush a case left set.
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
}

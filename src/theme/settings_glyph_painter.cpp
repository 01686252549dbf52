/*
 * Paints the glyphs handled by paintFeatureGlyph in the colour passed in, one switch case each; a
 * glyph without a case draws nothing. This painter never changes the pen, so the arcs and lines of
 * Speaker and Bullhorn take whatever width the caller set. BellOff and Send build their paths once
 * in function-local statics. Speaker and Bullhorn redo their path union on every paint.
 */
#include "theme/glyph_painters.h"

#include "theme/app_paint.h"
#include "theme/glyph_paint.h"
#include "theme/glyphs/settings_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

// Drawn on the kit's 24 x 24 grid, with the pen and transform paintGlyph has set.
void paintFeatureGlyph(QPainter* p, AppGlyph glyph, const QColor& color)
{
    const auto fill = [&](const QPainterPath& path) { fillGlyphPath(p, path, color); };
    switch (glyph) {
    default:
        break;
    case glyph::BellOff: {
        // The bell with a bar across it, the bar cut clear of the bell.
        static const std::pair<QPainterPath, QPainterPath> shape = [] {
            QPainterPath bar;
            bar.moveTo(3.5, 3.5);
            bar.lineTo(20.5, 20.5);
            QPainterPath parts;
            parts.addEllipse(QPointF(12, 19.6), 2.1, 2.1);
            parts.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
            const QPainterPath body = glyphBellBody().united(parts).subtracted(roundStroke(bar, 4.2));
            return std::pair(body, roundStroke(bar, 2.0));
        }();
        fill(shape.first);
        fill(shape.second);
        break;
    }
    case glyph::Speaker: {
        QPainterPath cone;
        cone.moveTo(3.5, 9);
        cone.lineTo(7.5, 9);
        cone.lineTo(12.5, 4.5);
        cone.lineTo(12.5, 19.5);
        cone.lineTo(7.5, 15);
        cone.lineTo(3.5, 15);
        cone.closeSubpath();
        fill(cone.united(roundStroke(cone, 1.2)));
        // Each arc runs from -55 to +55 degrees (Qt counts sixteenths), so it lies on the
        // right-hand side. Their centres are (14.5, 12) and (15.5, 12), which puts the larger arc
        // further out.
        p->drawArc(QRectF(10.5, 8, 8, 8), -55 * 16, 110 * 16);
        p->drawArc(QRectF(9, 4.5, 13, 15), -55 * 16, 110 * 16);
        break;
    }
    case glyph::Bullhorn: {
        // A megaphone opening to the right, with its handle below.
        QPainterPath horn;
        horn.moveTo(3.5, 9.5);
        horn.lineTo(8.5, 9.5);
        horn.lineTo(18.5, 4.5);
        horn.lineTo(18.5, 19.5);
        horn.lineTo(8.5, 14.5);
        horn.lineTo(3.5, 14.5);
        horn.closeSubpath();
        fill(horn.united(roundStroke(horn, 1.2)));
        p->drawLine(QPointF(7, 15), QPointF(8.5, 20));
        p->drawLine(QPointF(21, 10), QPointF(21, 14));
        break;
    }
    case glyph::Send: {
        // A paper plane flying up and to the right.
        static const QPainterPath shape = [] {
            QPainterPath plane;
            plane.moveTo(3, 11);
            plane.lineTo(21, 3);
            plane.lineTo(14, 21);
            plane.lineTo(11, 13.5);
            plane.closeSubpath();
            QPainterPath crease;
            crease.moveTo(11, 13.5);
            crease.lineTo(21, 3);
            // Subtracting the stroked crease, from the tip (21, 3) to (11, 13.5), cuts a groove
            // through the filled plane.
            return plane.united(roundStroke(plane, 1.2)).subtracted(roundStroke(crease, 1.4));
        }();
        fill(shape);
        break;
    }
    }
}

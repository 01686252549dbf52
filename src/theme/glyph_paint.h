#pragma once

// The drawing steps the painted glyphs share: the 24 x 24 grid every glyph is
// drawn on, filled shapes in the glyph's colour, and the shapes more than one
// glyph set draws.

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

class QPainter;

// Saves `painter` and sets it up to draw on the 24 x 24 grid scaled into the
// square centred in `box`: antialiased, a 2 wide round pen in `color`, no
// brush. Returns that pen; the caller restores the painter when done.
QPen beginGlyphGrid(QPainter* painter, const QRectF& box, const QColor& color);

// Fills `path` (or a dot of `radius` at `centre`) in `color` without an
// outline, leaving the painter's pen and brush as they were.
void fillGlyphPath(QPainter* painter, const QPainterPath& path, const QColor& color);
void fillGlyphDot(QPainter* painter, QPointF centre, qreal radius, const QColor& color);

// The body of the bell glyphs, corners softened (without clapper and knob).
QPainterPath glyphBellBody();

// A five-pointed star centred at (12, 12.8), its points `outer` and its
// inner corners `inner` from the centre, the first point straight up.
QPainterPath glyphStarPath(qreal outer, qreal inner);

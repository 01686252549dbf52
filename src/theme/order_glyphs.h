#pragma once

#include "theme/app_paint.h"

class QPainter;

// The glyphs of the order pages, painted by paintGlyph.
void paintOrderGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

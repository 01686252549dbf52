#pragma once

#include "theme/app_paint.h"

class QPainter;

// The glyphs of the delivery desk, painted by paintGlyph.
void paintDeliveryGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

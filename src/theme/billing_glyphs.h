#pragma once

#include "theme/app_paint.h"

class QPainter;

// The glyphs of the billing settings, painted by paintGlyph.
void paintBillingGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

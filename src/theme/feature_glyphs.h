#pragma once

#include "theme/app_paint.h"

class QPainter;

// The glyphs of the settings page's feature cards, painted by paintGlyph.
void paintFeatureGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

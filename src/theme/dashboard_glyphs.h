#pragma once

#include "theme/app_paint.h"

class QPainter;

// The glyphs of the dashboard, painted by paintGlyph.
void paintDashboardGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

#pragma once

// The painters of the glyph families, one each, called by paintGlyph with the
// painter set up on the 24 x 24 grid (see glyph_paint.h).

#include "theme/app_glyph.h"

class QColor;
class QPainter;

void paintActionsGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintMessagesGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintKitGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintNavGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintStagesGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintOrderGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintDeliveryGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintDashboardGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintBillingGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);
void paintFeatureGlyph(QPainter* painter, AppGlyph glyph, const QColor& color);

// The painter of the family of `glyph`; none for glyph::None or a value of no family.
using GlyphPainter = void (*)(QPainter*, AppGlyph, const QColor&);
GlyphPainter glyphPainterOf(AppGlyph glyph);

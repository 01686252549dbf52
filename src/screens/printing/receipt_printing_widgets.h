#pragma once

// Small pieces shared by the receipt print page and the printer management page.

#include "theme/app_paint.h"
#include "widgets/app_buttons.h"
#include "widgets/elided_label.h"
#include "widgets/glyph_tile.h"
#include "widgets/wrap_layout.h"

#include <QColor>
#include <QFrame>
#include <QLayout>
#include <QList>
#include <QWidget>

// A one-line text of these pages that ends with an ellipsis when it does not
// fit: as wide as its text, never narrower than a letter and the ellipsis.
ui::ElidedLabel* printerText(const QString& text, const QFont& font, const QColor& color);

// A rounded square with a glyph, tinted by `color`: a light fill and border of
// the same colour.
GlyphTile* glyphBadge(AppGlyph glyph, const QColor& color, int size = 44, QWidget* parent = nullptr);

// The one neutral look of the outlined buttons on these pages: white face,
// dark bold text, grey border, grey text when disabled, 16 px side insets.
AppButtonStyle printerNeutralOutlinedStyle(qreal radius = 16);

/*
 * Builds the small widgets and button style shared by the two printing pages, such as an elided
 * label, a tinted glyph badge and an outlined button look.
 */
#include "screens/printing/receipt_printing_widgets.h"

#include "theme/app_theme.h"

#include <QPainter>

ui::ElidedLabel* printerText(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new ui::ElidedLabel(font, color);
    label->setFullText(text);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics fm(font);
    // Takes the smaller of the text's own width plus 2 and the width of "W…". A one-letter text
    // keeps its own width, while a long name may shrink down to one letter and the ellipsis.
    label->setMinimumWidth(qMin(fm.horizontalAdvance(text) + 2, fm.horizontalAdvance(QStringLiteral("W…"))));
    return label;
}

GlyphTile* glyphBadge(AppGlyph glyph, const QColor& color, int size, QWidget* parent)
{
    // The fill is the colour at 12% alpha with a corner radius of 30% of the size; at the default
    // 44 px that is about 13 px of radius and a glyph of about 23 px.
    auto* tile = new GlyphTile(glyph, size, AppColors::withAlpha(color, 0.12), color, size * 0.3, parent);
    tile->setBorder(AppColors::withAlpha(color, 0.28));
    tile->setGlyphSize(size * 0.52);
    return tile;
}

AppButtonStyle printerNeutralOutlinedStyle(qreal radius)
{
    AppButtonStyle s;
    s.background = Qt::white;
    s.foreground = AppColors::text;
    s.disabledBackground = Qt::white;
    s.disabledForeground = AppColors::iconGrey;
    s.borderColor = QColor(0xD1, 0xD5, 0xDB);
    s.radius = radius;
    s.padding = QMargins(16, 0, 16, 0);
    s.fontWeight = 800;
    return s;
}

/*
 * Declares a fixed-size tile widget whose setters store a value and call update(), so each change
 * shows at the next paint.
 */
#pragma once

#include "theme/app_paint.h"

#include <QColor>
#include <QWidget>

// A rounded square tile holding one of the kit's glyphs.
class GlyphTile : public QWidget {
    Q_OBJECT
public:
    GlyphTile(AppGlyph glyph, int side, const QColor& fill, const QColor& glyphColor, qreal radius,
              QWidget* parent = nullptr);
    // An invalid QColor, the default, means no border line.
    void setBorder(const QColor& border) { m_border = border; update(); }
    // Replaces the 55%-of-side size set by the constructor.
    void setGlyphSize(qreal size) { m_glyphSize = size; update(); }
    void setGlyph(AppGlyph glyph) { m_glyph = glyph; update(); }
    void setGlyphColor(const QColor& color) { m_glyphColor = color; update(); }
    AppGlyph glyph() const { return m_glyph; }
    QColor glyphColor() const { return m_glyphColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph m_glyph;
    QColor m_fill, m_glyphColor, m_border;
    qreal m_radius;
    qreal m_glyphSize;
};

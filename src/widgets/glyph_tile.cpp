/*
 * Paints a square tile: a rounded rectangle filled with m_fill, outlined one pixel wide when a
 * border colour is set, with the glyph centred in it.
 */
#include "widgets/glyph_tile.h"

#include <QPainter>

// The glyph starts at 55% of the side, e.g. 22 for a side of 40.
GlyphTile::GlyphTile(AppGlyph glyph, int side, const QColor& fill, const QColor& glyphColor, qreal radius,
                     QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_fill(fill), m_glyphColor(glyphColor), m_radius(radius),
      m_glyphSize(side * 0.55)
{
    setFixedSize(side, side);
}

void GlyphTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel border lies inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(box, m_radius, m_radius);
    const QRectF g(0, 0, m_glyphSize, m_glyphSize);
    paintGlyph(&p, m_glyph, g.translated(box.center() - g.center()), m_glyphColor);
}

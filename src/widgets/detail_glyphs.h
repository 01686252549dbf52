#pragma once

// Small line glyphs of the order pages (receipt, card, clock, phone, map...),
// drawn with the painter on a 24-unit grid, and the boxes that hold them.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

enum class DetailGlyph {
    Receipt, CreditCard, Clock, Storefront, Ban, User, Phone, Call, WhatsApp, Note, House, Image, Pin, Bag,
    Calculator, Truck, Tag, Map, Pdf,
};

// Paints `glyph` into the square centred in `box`.
void paintDetailGlyph(QPainter* painter, DetailGlyph glyph, const QRectF& box, const QColor& color);
// The glyph as an icon of `size` logical pixels.
QIcon detailGlyphIcon(DetailGlyph glyph, const QColor& color, int size = 24);

// A rounded square tile holding a glyph.
class GlyphTile : public QWidget {
    Q_OBJECT
public:
    GlyphTile(DetailGlyph glyph, int side, const QColor& fill, const QColor& glyphColor, qreal radius,
              QWidget* parent = nullptr);
    void setBorder(const QColor& border) { m_border = border; update(); }
    void setGlyphSize(qreal size) { m_glyphSize = size; update(); }
    DetailGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DetailGlyph m_glyph;
    QColor m_fill, m_glyphColor, m_border;
    qreal m_radius;
    qreal m_glyphSize;
};

#pragma once

// The few glyphs of the settings page's feature cards that the kit's glyph
// set has no picture for, drawn on the same 24 x 24 grid, and a small view
// that shows one of them or one of the kit's glyphs.

#include "theme/app_paint.h"

#include <QIcon>
#include <QWidget>

#include <variant>

class QPainter;

enum class SettingsGlyph {
    BellOff,  // the bell with a bar across it
    Speaker,  // a speaker with two sound waves
    Bullhorn, // a megaphone
    Send,     // a paper plane
};

using SettingsIconGlyph = std::variant<AppGlyph, SettingsGlyph>;

// Paints `glyph` into the square centred in `box`, in `color`.
void paintSettingsGlyph(QPainter* painter, SettingsGlyph glyph, const QRectF& box, const QColor& color);
void paintSettingsIconGlyph(QPainter* painter, const SettingsIconGlyph& glyph, const QRectF& box, const QColor& color);

// An icon of `glyph` in `color` (for buttons and dialog badges).
QIcon settingsGlyphIcon(SettingsGlyph glyph, const QColor& color);

// A glyph of `side` pixels in `color`.
class SettingsGlyphView : public QWidget {
    Q_OBJECT
public:
    SettingsGlyphView(const SettingsIconGlyph& glyph, int side, const QColor& color, QWidget* parent = nullptr);
    void setGlyph(const SettingsIconGlyph& glyph, const QColor& color);
    SettingsIconGlyph glyph() const { return m_glyph; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsIconGlyph m_glyph;
    QColor m_color;
};

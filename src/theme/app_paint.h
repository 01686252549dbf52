#pragma once

#include "theme/app_glyph.h"

#include <QPainterPath>

// Painting helpers shared by the kit: soft shadows and the vector glyphs the
// console draws itself (no image assets).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

// A soft shadow under a rounded box: `color` (with its alpha), moved by
// `offset`, spread by a blur of `blur` logical pixels.
void paintBoxShadow(QPainter* painter, const QRectF& box, qreal radius, const QColor& color,
                    const QPointF& offset, qreal blur);

// The frame that shows which control holds the keyboard focus, drawn just
// inside `box` (the control's rounded outline).
void paintFocusFrame(QPainter* painter, const QRectF& box, qreal radius);


// Paints `glyph` into the square centred in `box`, in `color`.
void paintGlyph(QPainter* painter, AppGlyph glyph, const QRectF& box, const QColor& color);

// An icon that paints `glyph` in `color` at any size.
QIcon glyphIcon(AppGlyph glyph, const QColor& color);
// An icon drawn at any size by `paint` into the box it is given.
QIcon paintedIcon(std::function<void(QPainter*, const QRectF&)> paint);

// The outline of `path` stroked `width` wide with round caps and joins.
QPainterPath roundStroke(const QPainterPath& path, qreal width);

// An icon of a button or a tile: one of the drawn glyphs, or a QIcon.
class AppIcon {
public:
    AppIcon() = default;
    AppIcon(AppGlyph glyph) : m_glyph(glyph) {}
    AppIcon(const QIcon& icon) : m_icon(icon) {}

    bool isNull() const { return m_glyph == glyph::None && m_icon.isNull(); }
    AppGlyph glyph() const { return m_glyph; }

    // Glyphs take `color`; a QIcon paints as it is.
    void paint(QPainter* painter, const QRectF& box, const QColor& color) const;

private:
    AppGlyph m_glyph = glyph::None;
    QIcon m_icon;
};

// Where a line may end: between words, else anywhere (a word wider than the
// line is split), or between words only (such a word is cut with an ellipsis
// and ends the text: a name reads "Cheesec…", never "Cheesec" / "ake").
enum class LineBreaks { wordsThenAnywhere, betweenWordsOnly };

// `text` broken into at most `maxLines` lines of `width`, the last one
// holding the rest cut with an ellipsis. Empty for an empty text.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines,
                         LineBreaks breaks = LineBreaks::wordsThenAnywhere);

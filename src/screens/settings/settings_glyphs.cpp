/*
 * Draws the settings-only glyphs as painter paths in the 24-unit grid that beginGlyphGrid sets up,
 * and exposes them three ways: as a direct paint, as an icon, and as a small fixed-size widget.
 * paintSettingsIconGlyph picks this painter or the kit's paintGlyph by the alternative the variant
 * holds.
 */
#include "screens/settings/settings_glyphs.h"

#include "theme/glyph_paint.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

void paintSettingsGlyph(QPainter* p, SettingsGlyph glyph, const QRectF& box, const QColor& color)
{
    beginGlyphGrid(p, box, color);
    // Paths below use grid units, not pixels.
    const auto fill = [&](const QPainterPath& path) { fillGlyphPath(p, path, color); };
    switch (glyph) {
    case SettingsGlyph::BellOff: {
        // The bell with a bar across it, the bar cut clear of the bell.
        static const std::pair<QPainterPath, QPainterPath> shape = [] {
            QPainterPath bar;
            bar.moveTo(3.5, 3.5);
            bar.lineTo(20.5, 20.5);
            QPainterPath parts;
            parts.addEllipse(QPointF(12, 19.6), 2.1, 2.1);
            parts.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
            // The body is cut by a 4.2-wide stroke of the bar and the bar is drawn 2.0 wide, which
            // leaves a clear gap of (4.2 - 2.0) / 2 = 1.1 units on each side of the bar.
            const QPainterPath body = glyphBellBody().united(parts).subtracted(roundStroke(bar, 4.2));
            return std::pair(body, roundStroke(bar, 2.0));
        }();
        fill(shape.first);
        fill(shape.second);
        break;
    }
    case SettingsGlyph::Speaker: {
        QPainterPath cone;
        cone.moveTo(3.5, 9);
        cone.lineTo(7.5, 9);
        cone.lineTo(12.5, 4.5);
        cone.lineTo(12.5, 19.5);
        cone.lineTo(7.5, 15);
        cone.lineTo(3.5, 15);
        cone.closeSubpath();
        // Uniting with a 1.2-wide round stroke rounds the corners and grows the outline by 0.6 all
        // around.
        fill(cone.united(roundStroke(cone, 1.2)));
        // Qt measures arc angles in sixteenths of a degree: each wave spans -55 to +55 degrees
        // around three o'clock, drawn with the painter's current pen.
        p->drawArc(QRectF(10.5, 8, 8, 8), -55 * 16, 110 * 16);
        p->drawArc(QRectF(9, 4.5, 13, 15), -55 * 16, 110 * 16);
        break;
    }
    case SettingsGlyph::Bullhorn: {
        // A megaphone opening to the right, with its handle below.
        QPainterPath horn;
        horn.moveTo(3.5, 9.5);
        horn.lineTo(8.5, 9.5);
        horn.lineTo(18.5, 4.5);
        horn.lineTo(18.5, 19.5);
        horn.lineTo(8.5, 14.5);
        horn.lineTo(3.5, 14.5);
        horn.closeSubpath();
        fill(horn.united(roundStroke(horn, 1.2)));
        // Stroked lines, not filled paths: the handle and a short line ahead of the mouth.
        p->drawLine(QPointF(7, 15), QPointF(8.5, 20));
        p->drawLine(QPointF(21, 10), QPointF(21, 14));
        break;
    }
    case SettingsGlyph::Send: {
        // A paper plane flying up and to the right.
        static const QPainterPath shape = [] {
            QPainterPath plane;
            plane.moveTo(3, 11);
            plane.lineTo(21, 3);
            plane.lineTo(14, 21);
            plane.lineTo(11, 13.5);
            plane.closeSubpath();
            QPainterPath crease;
            crease.moveTo(11, 13.5);
            crease.lineTo(21, 3);
            // The crease is cut out 1.4 wide from (11, 13.5) to the tip at (21, 3), splitting the
            // plane's fill.
            return plane.united(roundStroke(plane, 1.2)).subtracted(roundStroke(crease, 1.4));
        }();
        fill(shape);
        break;
    }
    }
    // Every case ends here, so this restore runs once for each paint.
    p->restore();
}

void paintSettingsIconGlyph(QPainter* painter, const SettingsIconGlyph& glyph, const QRectF& box, const QColor& color)
{
    // get_if gives null when the variant holds a kit glyph.
    if (const auto* own = std::get_if<SettingsGlyph>(&glyph))
        paintSettingsGlyph(painter, *own, box, color);
    else
        paintGlyph(painter, std::get<AppGlyph>(glyph), box, color);
}

QIcon settingsGlyphIcon(SettingsGlyph glyph, const QColor& color)
{
    // Glyph and colour are captured by value, so the icon can paint after this call returns.
    return paintedIcon(
        [glyph, color](QPainter* p, const QRectF& box) { paintSettingsGlyph(p, glyph, box, color); });
}

SettingsGlyphView::SettingsGlyphView(const SettingsIconGlyph& glyph, int side, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(color)
{
    setFixedSize(side, side);
    // Clicks pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsGlyphView::setGlyph(const SettingsIconGlyph& glyph, const QColor& color)
{
    // An unchanged glyph and colour skip the repaint.
    if (glyph == m_glyph && color == m_color)
        return;
    m_glyph = glyph;
    m_color = color;
    update();
}

void SettingsGlyphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSettingsIconGlyph(&p, m_glyph, QRectF(rect()), m_color);
}

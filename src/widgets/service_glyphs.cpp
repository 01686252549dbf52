/*
 * Draws the service glyphs as vector shapes and wraps them as QIcons. paintServiceGlyph() passes
 * five glyphs to the shared paintGlyph() under AppGlyph names. It draws every other glyph on a
 * 24-unit grid scaled to the largest centred square in the box, using a round-capped stroke or
 * filled paths. GlyphEngine keeps a glyph and colour and paints through the same function at
 * whatever size is asked for, so icons are drawn fresh at each size. Mode and state are ignored,
 * so disabled and selected icons look the same as normal ones.
 */
#include "widgets/service_glyphs.h"

#include "theme/app_paint.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(ServiceGlyph glyph, const QColor& color)
        : m_glyph(glyph)
        , m_color(color)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        paintServiceGlyph(painter, m_glyph, rect, m_color);
    }
    // Copies glyph and colour, which is how a QIcon holding this engine gets duplicated.
    QIconEngine* clone() const override { return new GlyphEngine(m_glyph, m_color); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // Filled transparent, so only the glyph's pixels are opaque.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    ServiceGlyph m_glyph;
    QColor m_color;
};

} // namespace

void paintServiceGlyph(QPainter* painter, ServiceGlyph glyph, const QRectF& box, const QColor& color)
{
    if (glyph == ServiceGlyph::Logout) {
        paintGlyph(painter, AppGlyph::Logout, box, color);
        return;
    }
    if (glyph == ServiceGlyph::ChevronRight) {
        paintGlyph(painter, AppGlyph::ChevronRight, box, color);
        return;
    }
    // These three reuse app glyphs under different names: Eye to Visibility, Printer to Print,
    // Retry to Refresh.
    if (glyph == ServiceGlyph::Eye || glyph == ServiceGlyph::Printer || glyph == ServiceGlyph::Retry) {
        const AppGlyph own = glyph == ServiceGlyph::Eye       ? AppGlyph::Visibility
                           : glyph == ServiceGlyph::Printer ? AppGlyph::Print
                                                            : AppGlyph::Refresh;
        paintGlyph(painter, own, box, color);
        return;
    }
    // Example: a 48×32 box centred at (24, 16) gives side 32, a shift to (8, 0) and a scale of
    // 32/24 ≈ 1.33, so the 24-unit grid fills a centred 32-pixel square.
    const qreal side = qMin(box.width(), box.height());
    // Saved here and restored after the switch, so the caller's painter keeps its transform, pen
    // and brush.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter->scale(side / 24.0, side / 24.0);
    // The width is in grid units and scales with the glyph: 2 units at side 48 draw 4 pixels.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Fills without an outline, then puts back the stroke pen and empty brush for later lines;
    // `pen` is captured by reference, so a width a case set earlier is what comes back.
    auto fill = [&](const QPainterPath& path) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPath(path);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
    };

    switch (glyph) {
    // Three filled bars whose bottoms all end at 20.5 units.
    case ServiceGlyph::ColumnChart: {
        QPainterPath bars;
        bars.addRoundedRect(QRectF(4, 12, 4, 8.5), 1.2, 1.2);
        bars.addRoundedRect(QRectF(10, 4.5, 4, 16), 1.2, 1.2);
        bars.addRoundedRect(QRectF(16, 8.5, 4, 12), 1.2, 1.2);
        fill(bars);
        break;
    }
    case ServiceGlyph::Bell: {
        QPainterPath bell;
        bell.moveTo(4.5, 17.2);
        bell.lineTo(19.5, 17.2);
        bell.lineTo(17.6, 14.8);
        bell.lineTo(17.6, 10.6);
        bell.cubicTo(17.6, 7.3, 15.2, 4.9, 12, 4.9);
        bell.cubicTo(8.8, 4.9, 6.4, 7.3, 6.4, 10.6);
        bell.lineTo(6.4, 14.8);
        bell.closeSubpath();
        fill(bell.united(roundStroke(bell, 1.2)));
        QPainterPath clapper;
        clapper.addEllipse(QPointF(12, 19.6), 2.1, 2.1);
        QPainterPath knob;
        knob.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
        fill(clapper.united(knob));
        break;
    }
    // Ten points alternate radius 9.6 and 4.3 every 36°, starting at −90°, which is straight up
    // since y grows downward. i=0 lands at (12, 3.2); i=1 at −54° lands at about (14.5, 9.3).
    case ServiceGlyph::Star: {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0) ? 9.6 : 4.3;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            const QPointF p(12 + r * qCos(a), 12.8 + r * qSin(a));
            if (i == 0)
                star.moveTo(p);
            else
                star.lineTo(p);
        }
        star.closeSubpath();
        fill(star.united(roundStroke(star, 1.6)));
        break;
    }
    case ServiceGlyph::Truck: {
        // `pen` is a local copy held by value in the painter, so each width change is set again
        // with setPen and lasts only for this glyph.
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath body;
        body.addRoundedRect(QRectF(6.5, 6, 9, 10), 1.2, 1.2);
        painter->drawPath(body);
        QPainterPath cab;
        cab.moveTo(15.5, 9.2);
        cab.lineTo(19, 9.2);
        cab.lineTo(21.5, 12.4);
        cab.lineTo(21.5, 16);
        cab.lineTo(15.5, 16);
        painter->drawPath(cab);
        // The white wheels cover the body and cab lines that pass under them.
        painter->setBrush(Qt::white);
        painter->drawEllipse(QPointF(9.6, 17.4), 1.9, 1.9);
        painter->drawEllipse(QPointF(18.2, 17.4), 1.9, 1.9);
        painter->setBrush(Qt::NoBrush);
        // Two short lines to the left of the body.
        painter->drawLine(QPointF(1.5, 9), QPointF(4.2, 9));
        painter->drawLine(QPointF(2.5, 12.5), QPointF(4.2, 12.5));
        break;
    }
    case ServiceGlyph::KnifeFork: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // fork
        painter->drawLine(QPointF(5.5, 3), QPointF(5.5, 8));
        painter->drawLine(QPointF(8, 3), QPointF(8, 8));
        painter->drawLine(QPointF(10.5, 3), QPointF(10.5, 8));
        QPainterPath neck;
        neck.moveTo(5.5, 8);
        neck.cubicTo(5.5, 10.2, 6.6, 11, 8, 11);
        neck.cubicTo(9.4, 11, 10.5, 10.2, 10.5, 8);
        painter->drawPath(neck);
        painter->drawLine(QPointF(8, 11), QPointF(8, 21));
        // knife
        QPainterPath blade;
        // An open path, stroked: the blade's back edge, a curved cutting edge and a short return.
        blade.moveTo(17.5, 21);
        blade.lineTo(17.5, 3);
        blade.cubicTo(15, 4.5, 14, 8, 14.2, 12.6);
        blade.lineTo(17.5, 13.4);
        painter->drawPath(blade);
        break;
    }
    case ServiceGlyph::PenSquare: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // The square's outline is left open at the top right, between (11, 4.5) and (19.5, 13),
        // where the pen is drawn.
        painter->drawPolyline(QPolygonF{QPointF(11, 4.5), QPointF(6, 4.5), QPointF(4.5, 6), QPointF(4.5, 18),
                                        QPointF(6, 19.5), QPointF(18, 19.5), QPointF(19.5, 18), QPointF(19.5, 13)});
        QPainterPath pen2;
        pen2.moveTo(17.6, 3.4);
        pen2.lineTo(20.6, 6.4);
        pen2.lineTo(12.4, 14.6);
        pen2.lineTo(8.8, 15.2);
        pen2.lineTo(9.4, 11.6);
        pen2.closeSubpath();
        painter->drawPath(pen2);
        break;
    }
    case ServiceGlyph::Gear: {
        QPainterPath gear;
        gear.addEllipse(QPointF(12, 12), 7.2, 7.2);
        // Each tooth starts at the top and is rotated i × 45° about the centre (12, 12). It
        // reaches from 1.6 to 6.6 units, so it overlaps the 7.2-radius disc, whose top is at 4.8.
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            tooth.addRoundedRect(QRectF(10.3, 1.6, 3.4, 5), 1, 1);
            QTransform t;
            t.translate(12, 12);
            t.rotate(i * 45.0);
            t.translate(-12, -12);
            gear = gear.united(t.map(tooth));
        }
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
        // The centre hole is cut out of the united shape, so it shows the background.
        fill(gear.subtracted(hole));
        break;
    }
    case ServiceGlyph::SystemUpdate: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(6, 2.5, 12, 19), 2.4, 2.4);
        painter->drawLine(QPointF(12, 7.2), QPointF(12, 15.2));
        painter->drawPolyline(QPolygonF{QPointF(8.8, 12.2), QPointF(12, 15.4), QPointF(15.2, 12.2)});
        painter->drawLine(QPointF(10.5, 18.6), QPointF(13.5, 18.6));
        break;
    }
    case ServiceGlyph::WifiOff: {
        pen.setWidthF(2.0);
        painter->setPen(pen);
        const QPointF c(12, 19.5);
        for (qreal r : {4.5, 9.0, 13.5}) {
            const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
            // Angles are in sixteenths of a degree: each arc runs from 45° to 135°, the upper
            // quarter around (12, 19.5).
            painter->drawArc(arc, 45 * 16, 90 * 16);
        }
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 19.3), 1.5, 1.5);
        fill(dot);
        // The diagonal slash is stroked across the arcs.
        painter->drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }
    case ServiceGlyph::Flame: {
        QPainterPath flame;
        flame.moveTo(12, 2.5);
        flame.cubicTo(13.5, 6.5, 18.5, 8.5, 18.5, 14);
        flame.cubicTo(18.5, 18, 15.5, 21, 12, 21);
        flame.cubicTo(8.5, 21, 5.5, 18, 5.5, 14.2);
        flame.cubicTo(5.5, 11, 7.5, 9.2, 8.6, 7.8);
        flame.cubicTo(9, 10, 10, 11, 11, 11.2);
        flame.cubicTo(10.6, 8, 11, 5, 12, 2.5);
        flame.closeSubpath();
        fill(flame);
        QPainterPath core;
        core.moveTo(12, 12.5);
        core.cubicTo(13, 14.2, 14.8, 15, 14.8, 17);
        core.cubicTo(14.8, 18.6, 13.5, 19.6, 12, 19.6);
        core.cubicTo(10.5, 19.6, 9.2, 18.6, 9.2, 17);
        core.cubicTo(9.2, 15, 11, 14.2, 12, 12.5);
        core.closeSubpath();
        painter->setPen(Qt::NoPen);
        // The inner flame is white at alpha 170 of 255, drawn over the filled flame so the colour
        // shows through it.
        painter->setBrush(QColor(255, 255, 255, 170));
        painter->drawPath(core);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pen);
        break;
    }
    case ServiceGlyph::DoubleCheck:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        // Two ticks, the second one to the right of the first.
        painter->drawPolyline(QPolygonF{QPointF(1.8, 12.8), QPointF(6.2, 17.2), QPointF(15.4, 7.2)});
        painter->drawPolyline(QPolygonF{QPointF(11.2, 16.2), QPointF(12.4, 17.2), QPointF(21.8, 7.2)});
        break;
    case ServiceGlyph::Ban:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.6, 8.6);
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        break;
    case ServiceGlyph::Receipt: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath paper;
        paper.moveTo(5.5, 2.8);
        paper.lineTo(18.5, 2.8);
        paper.lineTo(18.5, 21);
        paper.lineTo(16.3, 19.4);
        paper.lineTo(14.2, 21);
        paper.lineTo(12, 19.4);
        paper.lineTo(9.8, 21);
        paper.lineTo(7.7, 19.4);
        paper.lineTo(5.5, 21);
        paper.closeSubpath();
        painter->drawPath(paper);
        painter->drawLine(QPointF(8.8, 7.5), QPointF(15.2, 7.5));
        painter->drawLine(QPointF(8.8, 11.2), QPointF(15.2, 11.2));
        painter->drawLine(QPointF(8.8, 14.9), QPointF(12.8, 14.9));
        break;
    }
    case ServiceGlyph::Clock:
        pen.setWidthF(2.0);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        painter->drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12.4), QPointF(15.4, 14.4)});
        break;
    case ServiceGlyph::MapPin: {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(7.5, 16.5, 4.8, 13, 4.8, 9.4);
        pin.cubicTo(4.8, 5.4, 8, 2.2, 12, 2.2);
        pin.cubicTo(16, 2.2, 19.2, 5.4, 19.2, 9.4);
        pin.cubicTo(19.2, 13, 16.5, 16.5, 12, 22);
        pin.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 9.4), 2.8, 2.8);
        fill(pin.subtracted(hole));
        break;
    }
    case ServiceGlyph::PaymentCard: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.8, 5.2, 18.4, 13.6), 2.2, 2.2);
        QPainterPath stripe;
        stripe.addRect(QRectF(2.8, 8.4, 18.4, 2.8));
        fill(stripe);
        painter->drawLine(QPointF(6, 15.2), QPointF(10, 15.2));
        break;
    }
    case ServiceGlyph::Banknote:
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.4, 6, 19.2, 12), 1.8, 1.8);
        painter->drawEllipse(QPointF(12, 12), 2.8, 2.8);
        painter->drawLine(QPointF(5.6, 9.4), QPointF(5.6, 9.5));
        painter->drawLine(QPointF(18.4, 14.6), QPointF(18.4, 14.5));
        break;
    case ServiceGlyph::Picture: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(3, 4, 18, 16), 2.4, 2.4);
        QPainterPath hills;
        hills.moveTo(4, 18.5);
        hills.lineTo(9.5, 12.2);
        hills.lineTo(13.2, 16);
        hills.lineTo(15.6, 13.6);
        hills.lineTo(20, 18.5);
        hills.closeSubpath();
        fill(hills);
        QPainterPath sun;
        sun.addEllipse(QPointF(15.8, 8.6), 1.8, 1.8);
        fill(sun);
        break;
    }
    case ServiceGlyph::ArrowForward:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawLine(QPointF(4.5, 12), QPointF(19, 12));
        painter->drawPolyline(QPolygonF{QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)});
        break;
    case ServiceGlyph::CheckCircle:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        painter->drawPolyline(QPolygonF{QPointF(7.8, 12.3), QPointF(10.8, 15.2), QPointF(16.4, 9.2)});
        break;
    // These glyphs returned before the switch; here they do nothing.
    case ServiceGlyph::Logout:
    case ServiceGlyph::ChevronRight:
    case ServiceGlyph::Eye:
    case ServiceGlyph::Printer:
    case ServiceGlyph::Retry:
        break;
    }
    painter->restore();
}

// The QIcon takes ownership of the engine.
QIcon serviceGlyphIcon(ServiceGlyph glyph, const QColor& color) { return QIcon(new GlyphEngine(glyph, color)); }

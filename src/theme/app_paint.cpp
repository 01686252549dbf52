#include "theme/app_paint.h"

#include "theme/app_theme.h"

#include "theme/delivery_glyphs.h"
#include "theme/glyph_paint.h"
#include "theme/billing_glyphs.h"
#include "theme/dashboard_glyphs.h"
#include "theme/feature_glyphs.h"
#include "theme/order_glyphs.h"

#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmapCache>
#include <QTextLayout>
#include <QtMath>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// One pass of a box blur over an 8-bit alpha image, horizontally or vertically.
void boxBlurPass(QImage& img, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    std::vector<int> buf(len);
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> uchar& {
            return horizontal ? img.scanLine(line)[i] : img.scanLine(i)[line];
        };
        for (int i = 0; i < len; ++i)
            buf[i] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < len) ? buf[i] : 0;
        for (int i = 0; i < len; ++i) {
            at(i) = uchar(sum / window);
            const int add = i + radius + 1, drop = i - radius;
            sum += (add < len ? buf[add] : 0) - (drop >= 0 ? buf[drop] : 0);
        }
    }
}

} // namespace

namespace {

// The tinted, blurred shadow of a rounded box of `boxSize` (logical pixels),
// with `pad` logical pixels of blur around it; cached by its key.
QPixmap boxShadowImage(const QString& key, const QSizeF& boxSize, int pad, qreal radius, const QColor& color,
                       qreal blur, qreal dpr)
{
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    const QSize size(int(std::ceil(boxSize.width())) + 2 * pad, int(std::ceil(boxSize.height())) + 2 * pad);
    QImage mask(size * dpr, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.scale(dpr, dpr);
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
        mp.drawRoundedRect(QRectF(pad, pad, boxSize.width(), boxSize.height()), radius, radius);
    }
    // Three box passes approximate a gaussian with sigma ~ blur / 2.
    const int r = qMax(1, int(std::lround(blur * dpr / 3.0)));
    for (int i = 0; i < 3; ++i) {
        boxBlurPass(mask, r, true);
        boxBlurPass(mask, r, false);
    }
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tp(&tinted);
        tp.drawImage(0, 0, mask);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), color);
    }
    pm = QPixmap::fromImage(tinted);
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

QString boxShadowKey(const char* kind, const QSize& size, qreal radius, const QColor& color, qreal blur, qreal dpr)
{
    return QStringLiteral("ovl-%1:%2x%3:%4:%5:%6:%7")
        .arg(QLatin1String(kind))
        .arg(size.width())
        .arg(size.height())
        .arg(radius)
        .arg(color.rgba())
        .arg(blur)
        .arg(dpr);
}

} // namespace

void paintFocusFrame(QPainter* painter, const QRectF& box, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppColors::withAlpha(AppColors::primary, 0.55), 2));
    painter->setBrush(Qt::NoBrush);
    const qreal inner = qMax<qreal>(0, radius - 1);
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), inner, inner);
    painter->restore();
}

void paintBoxShadow(QPainter* painter, const QRectF& box, qreal radius, const QColor& color,
                    const QPointF& offset, qreal blur)
{
    if (box.isEmpty() || color.alpha() == 0)
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int pad = int(std::ceil(blur));
    // Past `edge` pixels in from a side, neither the corners' curve nor the
    // blur reaches: along that side every line of the shadow is the same. A
    // box with room for that is drawn in nine pieces from the shadow of a
    // small box (one cached image per look, whatever the card's size); a
    // smaller one is drawn whole.
    const int edge = int(std::ceil(radius + blur)) + 2;
    const int middle = 4;
    const int small = 2 * edge + middle;
    if (box.width() < small || box.height() < small) {
        const QSize size(int(std::ceil(box.width())), int(std::ceil(box.height())));
        const QPixmap pm = boxShadowImage(boxShadowKey("shadow", size, radius, color, blur, dpr), box.size(), pad,
                                          radius, color, blur, dpr);
        painter->drawPixmap(QPointF(box.left() - pad + offset.x(), box.top() - pad + offset.y()), pm);
        return;
    }
    const QPixmap pm = boxShadowImage(boxShadowKey("shadow9", QSize(small, small), radius, color, blur, dpr),
                                      QSizeF(small, small), pad, radius, color, blur, dpr);
    // Piece borders on whole device pixels, so neighbouring pieces neither
    // overlap nor leave a seam.
    const auto snap = [dpr](qreal v) { return std::round(v * dpr) / dpr; };
    const qreal corner = pad + edge;
    const qreal left = snap(box.left() - pad + offset.x());
    const qreal top = snap(box.top() - pad + offset.y());
    const qreal right = snap(box.right() + pad + offset.x());
    const qreal bottom = snap(box.bottom() + pad + offset.y());
    const qreal xs[4] = {left, left + corner, right - corner, right};
    const qreal ys[4] = {top, top + corner, bottom - corner, bottom};
    // In the image (device pixels): a corner, the middle's inner two pixels, a corner.
    const qreal image = (small + 2 * pad) * dpr;
    const qreal sxs[4] = {0, corner * dpr, image - corner * dpr, image};
    const qreal mid[2] = {(corner + 1) * dpr, (corner + middle - 1) * dpr};
    for (int row = 0; row < 3; ++row) {
        const qreal sy0 = row == 1 ? mid[0] : sxs[row], sy1 = row == 1 ? mid[1] : sxs[row + 1];
        for (int col = 0; col < 3; ++col) {
            const qreal sx0 = col == 1 ? mid[0] : sxs[col], sx1 = col == 1 ? mid[1] : sxs[col + 1];
            painter->drawPixmap(QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])), pm,
                                QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1)));
        }
    }
}

QPainterPath roundStroke(const QPainterPath& path, qreal width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(path);
}

namespace {

// A filled circle with a mark cut out of it.
QPainterPath badgeWithCut(const QPainterPath& outline, const QPainterPath& cut)
{
    return outline.subtracted(cut);
}

QPainterPath exclamation(qreal cx, qreal top, qreal stemBottom, qreal dotY)
{
    QPainterPath p;
    p.moveTo(cx, top);
    p.lineTo(cx, stemBottom);
    QPainterPath mark = roundStroke(p, 2.2);
    mark.addEllipse(QPointF(cx, dotY), 1.3, 1.3);
    return mark;
}

} // namespace

void paintGlyph(QPainter* painter, AppGlyph glyph, const QRectF& box, const QColor& color)
{
    if (glyph == AppGlyph::None)
        return;
    QPen pen = beginGlyphGrid(painter, box, color);

    auto fill = [&](const QPainterPath& path) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawPath(path);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
    };

    switch (glyph) {
    case AppGlyph::None:
        break;
    case AppGlyph::User:
    case AppGlyph::Phone:
    case AppGlyph::Call:
    case AppGlyph::WhatsApp:
    case AppGlyph::Note:
    case AppGlyph::House:
    case AppGlyph::Bag:
    case AppGlyph::Calculator:
    case AppGlyph::Tag:
    case AppGlyph::Map:
    case AppGlyph::Pdf:
        paintOrderGlyph(painter, glyph, color);
        break;
    case AppGlyph::PersonAdd:
    case AppGlyph::Unlink:
    case AppGlyph::History:
    case AppGlyph::Motorcycle:
    case AppGlyph::MyLocation:
    case AppGlyph::Route:
        paintDeliveryGlyph(painter, glyph, color);
        break;
    case AppGlyph::StarOutline:
    case AppGlyph::CancelOutline:
    case AppGlyph::CurrencyExchange:
    case AppGlyph::Trophy:
        paintDashboardGlyph(painter, glyph, color);
        break;
    case AppGlyph::Wallet:
    case AppGlyph::Bank:
    case AppGlyph::Percent:
    case AppGlyph::Sliders:
    case AppGlyph::Save:
    case AppGlyph::Coins:
        paintBillingGlyph(painter, glyph, color);
        break;
    case AppGlyph::BellOff:
    case AppGlyph::Speaker:
    case AppGlyph::Bullhorn:
    case AppGlyph::Send:
        paintFeatureGlyph(painter, glyph, color);
        break;
    case AppGlyph::Menu:
        painter->drawLine(QPointF(4, 7), QPointF(20, 7));
        painter->drawLine(QPointF(4, 12), QPointF(20, 12));
        painter->drawLine(QPointF(4, 17), QPointF(20, 17));
        break;
    case AppGlyph::ArrowBack:
        painter->drawLine(QPointF(19.5, 12), QPointF(5, 12));
        painter->drawPolyline(QPolygonF{QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5)});
        break;
    case AppGlyph::Close:
        painter->drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter->drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case AppGlyph::Info: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath stem;
        stem.moveTo(12, 11);
        stem.lineTo(12, 16.5);
        QPainterPath cut = roundStroke(stem, 2.2);
        cut.addEllipse(QPointF(12, 7.6), 1.35, 1.35);
        fill(badgeWithCut(circle, cut));
        break;
    }
    case AppGlyph::CheckCircle: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath check;
        check.moveTo(7.6, 12.3);
        check.lineTo(10.6, 15.2);
        check.lineTo(16.5, 9.2);
        fill(badgeWithCut(circle, roundStroke(check, 2.2)));
        break;
    }
    case AppGlyph::Error: {
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        fill(badgeWithCut(circle, exclamation(12, 7, 12.6, 16.4)));
        break;
    }
    case AppGlyph::Warning: {
        QPainterPath tri;
        tri.moveTo(12, 3.2);
        tri.lineTo(21.8, 20.2);
        tri.lineTo(2.2, 20.2);
        tri.closeSubpath();
        QPainterPath rounded = tri.united(roundStroke(tri, 2.4)); // soften the corners
        fill(badgeWithCut(rounded, exclamation(12, 9.4, 13.8, 17.2)));
        break;
    }
    case AppGlyph::Storefront: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        // awning
        QPainterPath awning;
        awning.moveTo(3.5, 9);
        awning.lineTo(5, 4);
        awning.lineTo(19, 4);
        awning.lineTo(20.5, 9);
        painter->drawPath(awning);
        painter->drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        for (qreal x : {8.0, 12.0, 16.0})
            painter->drawLine(QPointF(x + (x - 12) * 0.1, 4), QPointF(x, 9));
        // scallops under the awning
        QPainterPath scallop;
        scallop.moveTo(3.5, 9);
        for (int i = 0; i < 4; ++i) {
            const qreal x0 = 3.5 + i * 4.25;
            scallop.quadTo(x0 + 2.125, 12.2, x0 + 4.25, 9);
        }
        painter->drawPath(scallop);
        // walls and door
        painter->drawLine(QPointF(5, 11.5), QPointF(5, 20));
        painter->drawLine(QPointF(19, 11.5), QPointF(19, 20));
        painter->drawLine(QPointF(3.5, 20), QPointF(20.5, 20));
        painter->drawPolyline(QPolygonF{QPointF(9.5, 20), QPointF(9.5, 15), QPointF(14.5, 15), QPointF(14.5, 20)});
        break;
    }
    case AppGlyph::ChevronRight:
        painter->drawPolyline(QPolygonF{QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)});
        break;
    case AppGlyph::ChevronDown:
        painter->drawPolyline(QPolygonF{QPointF(6, 9.5), QPointF(12, 15.5), QPointF(18, 9.5)});
        break;
    case AppGlyph::ChevronUp:
        painter->drawPolyline(QPolygonF{QPointF(6, 14.5), QPointF(12, 8.5), QPointF(18, 14.5)});
        break;
    case AppGlyph::Swap:
        painter->drawLine(QPointF(5, 8.5), QPointF(18.5, 8.5));
        painter->drawPolyline(QPolygonF{QPointF(15, 5), QPointF(18.5, 8.5), QPointF(15, 12)});
        painter->drawLine(QPointF(19, 15.5), QPointF(5.5, 15.5));
        painter->drawPolyline(QPolygonF{QPointF(9, 12), QPointF(5.5, 15.5), QPointF(9, 19)});
        break;
    case AppGlyph::Logout:
        painter->drawPolyline(QPolygonF{QPointF(13, 4.5), QPointF(6, 4.5), QPointF(6, 19.5), QPointF(13, 19.5)});
        painter->drawLine(QPointF(10.5, 12), QPointF(20, 12));
        painter->drawPolyline(QPolygonF{QPointF(16.5, 8.5), QPointF(20, 12), QPointF(16.5, 15.5)});
        break;
    case AppGlyph::Refresh: {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        arc.arcTo(QRectF(5, 5, 14, 14), 60, 290);
        painter->drawPath(arc);
        painter->drawPolyline(QPolygonF{QPointF(15.2, 3.6), QPointF(15.6, 6.8), QPointF(12.4, 7.6)});
        break;
    }
    case AppGlyph::Add:
        painter->drawLine(QPointF(12, 5), QPointF(12, 19));
        painter->drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppGlyph::Trend:
        painter->drawPolyline(QPolygonF{QPointF(3.5, 17), QPointF(9, 11.5), QPointF(13, 15), QPointF(20.5, 7.5)});
        painter->drawPolyline(QPolygonF{QPointF(15.5, 7.5), QPointF(20.5, 7.5), QPointF(20.5, 12.5)});
        break;
    case AppGlyph::Restaurant: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        // fork: three tines joined above the handle
        for (qreal x : {5.5, 8.0, 10.5})
            painter->drawLine(QPointF(x, 3), QPointF(x, 8));
        QPainterPath fork;
        fork.moveTo(5.5, 8);
        fork.quadTo(5.5, 11.5, 8, 11.5);
        fork.quadTo(10.5, 11.5, 10.5, 8);
        painter->drawPath(fork);
        painter->drawLine(QPointF(8, 11.5), QPointF(8, 21));
        // knife: a blade rounded on its back, then the handle
        QPainterPath knife;
        knife.moveTo(17, 21);
        knife.lineTo(17, 3);
        knife.quadTo(13.2, 6, 13.8, 12.5);
        knife.lineTo(17, 12.5);
        painter->drawPath(knife);
        break;
    }
    case AppGlyph::Mail: {
        painter->drawRoundedRect(QRectF(3, 5.5, 18, 13), 2.2, 2.2);
        painter->drawPolyline(QPolygonF{QPointF(3.6, 7), QPointF(12, 13), QPointF(20.4, 7)});
        break;
    }
    case AppGlyph::Lock: {
        painter->drawRoundedRect(QRectF(5, 10.5, 14, 10), 2.2, 2.2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        painter->drawPath(shackle);
        painter->drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    }
    case AppGlyph::Visibility:
    case AppGlyph::VisibilityOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        painter->drawPath(eye);
        painter->drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (glyph == AppGlyph::VisibilityOff)
            painter->drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case AppGlyph::Print: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(7, 8), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8)});
        painter->drawPolyline(QPolygonF{QPointF(7, 17), QPointF(4.5, 17), QPointF(3.5, 16), QPointF(3.5, 9),
                                        QPointF(4.5, 8), QPointF(19.5, 8), QPointF(20.5, 9), QPointF(20.5, 16),
                                        QPointF(19.5, 17), QPointF(17, 17)});
        painter->drawRect(QRectF(7, 13.5, 10, 7));
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(QPointF(17.3, 11), 1.1, 1.1);
        break;
    }
    case AppGlyph::Printer: {
        QPainterPath body;
        body.addRoundedRect(QRectF(2.5, 7.5, 19, 10), 2.2, 2.2);
        QPainterPath slot;
        slot.addRect(QRectF(6, 12.5, 12, 9));
        QPainterPath lamp;
        lamp.addEllipse(QPointF(17.8, 10.4), 1.1, 1.1);
        QPainterPath shape = body.subtracted(slot.united(lamp));
        QPainterPath paperTop;
        paperTop.addRect(QRectF(6.5, 3, 11, 3.4));
        QPainterPath paperOut;
        paperOut.addRect(QRectF(7.5, 14, 9, 7));
        fill(shape.united(paperTop).united(paperOut));
        break;
    }
    case AppGlyph::Hourglass:
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        painter->drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        painter->drawPolyline(QPolygonF{QPointF(7.5, 3.5), QPointF(7.5, 6.5), QPointF(12, 12), QPointF(7.5, 17.5),
                                        QPointF(7.5, 20.5)});
        painter->drawPolyline(QPolygonF{QPointF(16.5, 3.5), QPointF(16.5, 6.5), QPointF(12, 12), QPointF(16.5, 17.5),
                                        QPointF(16.5, 20.5)});
        break;
    case AppGlyph::Edit: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15.5);
        pencil.lineTo(15.5, 5);
        pencil.lineTo(19, 8.5);
        pencil.lineTo(8.5, 19);
        pencil.closeSubpath();
        painter->drawPath(pencil);
        painter->drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case AppGlyph::Delete:
        pen.setWidthF(1.8);
        painter->setPen(pen);
        painter->drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter->drawPolyline(QPolygonF{QPointF(9, 6.5), QPointF(9, 3.8), QPointF(15, 3.8), QPointF(15, 6.5)});
        painter->drawPolyline(QPolygonF{QPointF(6, 6.5), QPointF(7, 20.2), QPointF(17, 20.2), QPointF(18, 6.5)});
        painter->drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        painter->drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case AppGlyph::Tick:
        pen.setWidthF(2.4);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(5, 12.5), QPointF(10, 17.2), QPointF(19, 7.2)});
        break;
    case AppGlyph::Flame: {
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
        painter->setBrush(QColor(255, 255, 255, 170));
        painter->drawPath(core);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(pen);
        break;
    }
    case AppGlyph::DoubleCheck:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        painter->drawPolyline(QPolygonF{QPointF(1.8, 12.8), QPointF(6.2, 17.2), QPointF(15.4, 7.2)});
        painter->drawPolyline(QPolygonF{QPointF(11.2, 16.2), QPointF(12.4, 17.2), QPointF(21.8, 7.2)});
        break;
    case AppGlyph::Ban:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.6, 8.6);
        painter->drawLine(QPointF(6, 6), QPointF(18, 18));
        break;
    case AppGlyph::Receipt: {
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
    case AppGlyph::Clock:
        pen.setWidthF(2.0);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        painter->drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12.4), QPointF(15.4, 14.4)});
        break;
    case AppGlyph::MapPin: {
        // The boolean path operations are the costly part of a glyph: the
        // shapes that use them are built once (cards paint them all the time).
        static const QPainterPath shape = [] {
            QPainterPath pin;
            pin.moveTo(12, 22);
            pin.cubicTo(7.5, 16.5, 4.8, 13, 4.8, 9.4);
            pin.cubicTo(4.8, 5.4, 8, 2.2, 12, 2.2);
            pin.cubicTo(16, 2.2, 19.2, 5.4, 19.2, 9.4);
            pin.cubicTo(19.2, 13, 16.5, 16.5, 12, 22);
            pin.closeSubpath();
            QPainterPath hole;
            hole.addEllipse(QPointF(12, 9.4), 2.8, 2.8);
            return pin.subtracted(hole);
        }();
        fill(shape);
        break;
    }
    case AppGlyph::PaymentCard: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.8, 5.2, 18.4, 13.6), 2.2, 2.2);
        QPainterPath stripe;
        stripe.addRect(QRectF(2.8, 8.4, 18.4, 2.8));
        fill(stripe);
        painter->drawLine(QPointF(6, 15.2), QPointF(10, 15.2));
        break;
    }
    case AppGlyph::Banknote:
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.4, 6, 19.2, 12), 1.8, 1.8);
        painter->drawEllipse(QPointF(12, 12), 2.8, 2.8);
        painter->drawLine(QPointF(5.6, 9.4), QPointF(5.6, 9.5));
        painter->drawLine(QPointF(18.4, 14.6), QPointF(18.4, 14.5));
        break;
    case AppGlyph::Picture: {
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
    case AppGlyph::ArrowForward:
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawLine(QPointF(4.5, 12), QPointF(19, 12));
        painter->drawPolyline(QPolygonF{QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)});
        break;
    case AppGlyph::CheckCircleOutline:
        pen.setWidthF(2.1);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 8.8, 8.8);
        painter->drawPolyline(QPolygonF{QPointF(7.8, 12.3), QPointF(10.8, 15.2), QPointF(16.4, 9.2)});
        break;
    case AppGlyph::CircleOutline:
        pen.setWidthF(2.0);
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 9, 9);
        break;
    case AppGlyph::ColumnChart: {
        QPainterPath bars;
        bars.addRoundedRect(QRectF(4, 12, 4, 8.5), 1.2, 1.2);
        bars.addRoundedRect(QRectF(10, 4.5, 4, 16), 1.2, 1.2);
        bars.addRoundedRect(QRectF(16, 8.5, 4, 12), 1.2, 1.2);
        fill(bars);
        break;
    }
    case AppGlyph::Bell: {
        static const std::pair<QPainterPath, QPainterPath> shape = [] {
            QPainterPath clapper;
            clapper.addEllipse(QPointF(12, 19.6), 2.1, 2.1);
            QPainterPath knob;
            knob.addEllipse(QPointF(12, 3.9), 1.4, 1.4);
            return std::pair(glyphBellBody(), clapper.united(knob));
        }();
        fill(shape.first);
        fill(shape.second);
        break;
    }
    case AppGlyph::Star: {
        static const QPainterPath shape = [] {
            const QPainterPath star = glyphStarPath(9.6, 4.3);
            return star.united(roundStroke(star, 1.6));
        }();
        fill(shape);
        break;
    }
    case AppGlyph::Truck: {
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
        painter->setBrush(Qt::white);
        painter->drawEllipse(QPointF(9.6, 17.4), 1.9, 1.9);
        painter->drawEllipse(QPointF(18.2, 17.4), 1.9, 1.9);
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QPointF(1.5, 9), QPointF(4.2, 9));
        painter->drawLine(QPointF(2.5, 12.5), QPointF(4.2, 12.5));
        break;
    }
    case AppGlyph::PenSquare: {
        pen.setWidthF(1.8);
        painter->setPen(pen);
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
    case AppGlyph::Gear: {
        static const QPainterPath shape = [] {
            QPainterPath gear;
            gear.addEllipse(QPointF(12, 12), 7.2, 7.2);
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
            return gear.subtracted(hole);
        }();
        fill(shape);
        break;
    }
    case AppGlyph::SystemUpdate: {
        pen.setWidthF(1.9);
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(6, 2.5, 12, 19), 2.4, 2.4);
        painter->drawLine(QPointF(12, 7.2), QPointF(12, 15.2));
        painter->drawPolyline(QPolygonF{QPointF(8.8, 12.2), QPointF(12, 15.4), QPointF(15.2, 12.2)});
        painter->drawLine(QPointF(10.5, 18.6), QPointF(13.5, 18.6));
        break;
    }
    case AppGlyph::WifiOff: {
        pen.setWidthF(2.0);
        painter->setPen(pen);
        const QPointF c(12, 19.5);
        for (qreal r : {4.5, 9.0, 13.5}) {
            const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
            painter->drawArc(arc, 45 * 16, 90 * 16);
        }
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 19.3), 1.5, 1.5);
        fill(dot);
        painter->drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    }
    }
    painter->restore();
}

namespace {

class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(std::function<void(QPainter*, const QRectF&)> paint)
        : m_paint(std::move(paint))
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override { m_paint(painter, rect); }
    QIconEngine* clone() const override { return new PaintedIconEngine(m_paint); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    std::function<void(QPainter*, const QRectF&)> m_paint;
};

} // namespace

QIcon paintedIcon(std::function<void(QPainter*, const QRectF&)> paint)
{
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

QIcon glyphIcon(AppGlyph glyph, const QColor& color)
{
    return paintedIcon([glyph, color](QPainter* p, const QRectF& box) { paintGlyph(p, glyph, box, color); });
}

void AppIcon::paint(QPainter* painter, const QRectF& box, const QColor& color) const
{
    if (m_glyph != AppGlyph::None) {
        paintGlyph(painter, m_glyph, box, color);
        return;
    }
    if (!m_icon.isNull())
        m_icon.paint(painter, box.toAlignedRect());
}

QStringList wrappedLines(const QString& whole, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (maxLines <= 0)
        return lines;
    // No more than the lines can hold is laid out: a text of megabytes costs
    // what a few lines cost (a line holds at most width / 2 characters of any font).
    const qsizetype most = qsizetype(maxLines) * qsizetype(qMax<qreal>(8, width) / 2 + 8);
    const QString text = whole.size() > most ? whole.left(most) : whole;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // Everything left goes on the last line.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

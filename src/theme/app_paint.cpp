#include "theme/app_paint.h"

#include "theme/glyph_painters.h"

#include "theme/app_theme.h"

#include "theme/glyph_paint.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/billing_glyphs.h"
#include "theme/glyphs/dashboard_glyphs.h"
#include "theme/glyphs/delivery_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/kit_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"
#include "theme/glyphs/nav_glyphs.h"
#include "theme/glyphs/settings_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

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
    // A dark ring with a white line inside it: whatever the control's own
    // fill (white, yellow, green, red) and the page beside it, one of the two
    // stands out from it by far more than 3:1.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(AppColors::text, 2));
    const qreal outer = qMax<qreal>(0, radius - 1);
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), outer, outer);
    painter->setPen(QPen(Qt::white, 1.5));
    const qreal inner = qMax<qreal>(0, radius - 2.75);
    painter->drawRoundedRect(box.adjusted(2.75, 2.75, -2.75, -2.75), inner, inner);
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

GlyphPainter glyphPainterOf(AppGlyph glyph)
{
    switch (glyph::familyOf(glyph)) {
    case 1: // actions
        return paintActionsGlyph;
    case 2: // messages
        return paintMessagesGlyph;
    case 3: // kit
        return paintKitGlyph;
    case 4: // nav
        return paintNavGlyph;
    case 5: // stages
        return paintStagesGlyph;
    case 6: // details
        return paintOrderGlyph;
    case 7: // delivery
        return paintDeliveryGlyph;
    case 8: // dashboard
        return paintDashboardGlyph;
    case 9: // billing
        return paintBillingGlyph;
    case 10: // settings
        return paintFeatureGlyph;
    default:
        return nullptr;
    }
}

void paintGlyph(QPainter* painter, AppGlyph glyph, const QRectF& box, const QColor& color)
{
    const GlyphPainter paint = glyphPainterOf(glyph);
    if (!paint)
        return;
    beginGlyphGrid(painter, box, color);
    paint(painter, glyph, color);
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
    if (m_glyph != glyph::None) {
        paintGlyph(painter, m_glyph, box, color);
        return;
    }
    if (!m_icon.isNull())
        m_icon.paint(painter, box.toAlignedRect());
}

QStringList wrappedLines(const QString& whole, const QFont& font, qreal width, int maxLines, LineBreaks breaks)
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
    option.setWrapMode(breaks == LineBreaks::betweenWordsOnly ? QTextOption::WordWrap
                                                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // A word wider than the line: this line is the last, cut where it must be.
        const bool overlong = breaks == LineBreaks::betweenWordsOnly && line.naturalTextWidth() > width + 0.5;
        if (lines.size() == maxLines - 1 || overlong) {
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

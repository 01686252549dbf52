/*
 * Draws box trees into PDF documents. Each box measures the size it needs for a maximum width
 * against a paint device, and paints itself at a top-left point with a given width. Containers
 * measure their children again while painting to place them, so a box must measure the same way
 * each time. Document measures on a writer that is never drawn on and renders with a fresh writer,
 * both at one unit per point. A tall content made of parts can be rendered as pages of limited
 * height, cut between parts where possible.
 */
#include "platform/pdf_layout.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pdf_layout {

namespace {

constexpr int kResolution = 72; // one device unit is one point

QFont fontFor(const TextStyle& style)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(style.size);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setStrikeOut(style.strikeOut);
    // Outline metrics without hinting, so measuring and drawing agree at any size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

class TextBox final : public Box {
public:
    TextBox(const QString& text, TextStyle style, Qt::Alignment align)
        : m_style(style)
        , m_align(align)
    {
        // QTextLayout breaks lines only at Unicode line separators.
        m_text = text;
        // Done before the next replacement, so a CR LF pair gives one break with no carriage
        // return left in the text.
        m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_font = fontFor(style);
    }

    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        // Rows and centered boxes measure the same child several times at the same width, so the
        // last result is kept per width and device. Measuring at another width or on another
        // device lays the text out again.
        if (maxWidth == m_cachedWidth && ctx.device == m_cachedDevice)
            return m_cachedSize;
        QTextLayout layout(m_text, m_font, ctx.device);
        const QSizeF size = layOut(layout, maxWidth);
        m_cachedWidth = maxWidth;
        m_cachedDevice = ctx.device;
        m_cachedSize = size;
        return size;
    }

    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        // Laid out afresh at the given width rather than reusing the measured layout, which may
        // belong to another width or device.
        QTextLayout layout(m_text, m_font, ctx.device);
        layOut(layout, width);
        painter.save();
        painter.setPen(m_style.color);
        layout.draw(&painter, topLeft);
        painter.restore();
    }

private:
    QSizeF layOut(QTextLayout& layout, qreal width) const
    {
        QTextOption option(m_align);
        // Breaks at word boundaries, and inside a word only when the word alone is wider than the
        // line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        qreal y = 0;
        qreal natural = 0;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max<qreal>(width, 0));
            line.setPosition(QPointF(0, y));
            y += line.height();
            // The widest line, so the box reports the width its text really needs, which rows and
            // centered boxes use to place it.
            natural = std::max(natural, line.naturalTextWidth());
        }
        layout.endLayout();
        // A hair of slack, so that laying the text out again at this width
        // never wraps it differently.
        return {std::min(width, natural + 0.01), y};
    }

    QString m_text;
    TextStyle m_style;
    Qt::Alignment m_align;
    QFont m_font;
    mutable qreal m_cachedWidth = -1;
    mutable const QPaintDevice* m_cachedDevice = nullptr;
    mutable QSizeF m_cachedSize;
};

class ColumnBox final : public Box {
public:
    explicit ColumnBox(std::vector<BoxPtr> children)
        : m_children(std::move(children))
    {
    }
    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        qreal width = 0;
        qreal height = 0;
        for (const auto& child : m_children) {
            const QSizeF s = child->measure(maxWidth, ctx);
            // An expanded child claims the whole width even if its content is narrower.
            width = std::max(width, child->isExpanded() ? maxWidth : s.width());
            height += s.height();
        }
        return {std::min(width, maxWidth), height};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        qreal y = topLeft.y();
        for (const auto& child : m_children) {
            // Measured again at the painting width so y advances by the height measure reported
            // for that width.
            const QSizeF s = child->measure(width, ctx);
            child->paint(painter, QPointF(topLeft.x(), y), width, ctx);
            y += s.height();
        }
    }

private:
    std::vector<BoxPtr> m_children;
};

class FixedWidthBox final : public Box {
public:
    FixedWidthBox(qreal width, BoxPtr child)
        : m_width(width)
        , m_child(std::move(child))
    {
    }
    QSizeF measure(qreal, const Context& ctx) const override
    {
        // The offered width is ignored: the box always reports its own width, even beyond
        // maxWidth; rows clamp their total.
        return {m_width, m_child->measure(m_width, ctx).height()};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal, const Context& ctx) const override
    {
        m_child->paint(painter, topLeft, m_width, ctx);
    }
    qreal width() const { return m_width; }

private:
    qreal m_width;
    BoxPtr m_child;
};

class RowBox final : public Box {
public:
    RowBox(std::vector<BoxPtr> children, CrossAlign align)
        : m_children(std::move(children))
        , m_align(align)
    {
    }
    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        const std::vector<qreal> widths = childWidths(maxWidth, ctx);
        qreal total = 0;
        qreal height = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            total += widths[i];
            height = std::max(height, m_children[i]->measure(widths[i], ctx).height());
        }
        return {std::min(total, maxWidth), height};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        const std::vector<qreal> widths = childWidths(width, ctx);
        // The row is as tall as its tallest child; with center alignment a 20-point child in a
        // 30-point row is moved down by 5.
        const qreal height = measure(width, ctx).height();
        qreal x = topLeft.x();
        for (size_t i = 0; i < m_children.size(); ++i) {
            const qreal childHeight = m_children[i]->measure(widths[i], ctx).height();
            const qreal dy = m_align == CrossAlign::center ? (height - childHeight) / 2 : 0;
            m_children[i]->paint(painter, QPointF(x, topLeft.y() + dy), widths[i], ctx);
            x += widths[i];
        }
    }

private:
    // Three passes: fixed-width children take their widths first, then every other non-expanded
    // child is measured in order against what is left, so earlier children get more room, and
    // expanded children share the rest equally. Example: maxWidth 300, a 50-point fixed child, a
    // text 100 points wide and two expanded children give widths 50, 100, 75 and 75.
    std::vector<qreal> childWidths(qreal maxWidth, const Context& ctx) const
    {
        std::vector<qreal> widths(m_children.size(), 0);
        qreal used = 0;
        int expandedCount = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            // Only a FixedWidthBox in the row itself counts as fixed; one wrapped in another box
            // is measured like any other child.
            if (auto fixed = dynamic_cast<const FixedWidthBox*>(m_children[i].get())) {
                widths[i] = fixed->width();
                used += widths[i];
            }
        }
        for (size_t i = 0; i < m_children.size(); ++i) {
            const Box& child = *m_children[i];
            if (child.isExpanded()) {
                ++expandedCount;
            } else if (!dynamic_cast<const FixedWidthBox*>(&child)) {
                widths[i] = child.measure(std::max<qreal>(maxWidth - used, 0), ctx).width();
                used += widths[i];
            }
        }
        if (expandedCount > 0) {
            // Once the others use up the width, each expanded child gets 0.
            const qreal share = std::max<qreal>(maxWidth - used, 0) / expandedCount;
            for (size_t i = 0; i < m_children.size(); ++i) {
                if (m_children[i]->isExpanded())
                    widths[i] = share;
            }
        }
        return widths;
    }

    std::vector<BoxPtr> m_children;
    CrossAlign m_align;
};

class ExpandedBox final : public Box {
public:
    explicit ExpandedBox(BoxPtr child)
        : m_child(std::move(child))
    {
    }
    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        return {maxWidth, m_child->measure(maxWidth, ctx).height()};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        m_child->paint(painter, topLeft, width, ctx);
    }
    bool isExpanded() const override { return true; }

private:
    BoxPtr m_child;
};

class PaddingBox final : public Box {
public:
    PaddingBox(QMarginsF margins, BoxPtr child)
        : m_margins(margins)
        , m_child(std::move(child))
    {
    }
    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        // Margins wider than the offer leave the child a width of 0, not a negative one.
        const qreal inner = std::max<qreal>(maxWidth - m_margins.left() - m_margins.right(), 0);
        const QSizeF s = m_child->measure(inner, ctx);
        // The width is clamped to the offer; the margins always add to the height.
        return {std::min(maxWidth, s.width() + m_margins.left() + m_margins.right()),
                s.height() + m_margins.top() + m_margins.bottom()};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        const qreal inner = std::max<qreal>(width - m_margins.left() - m_margins.right(), 0);
        m_child->paint(painter, topLeft + QPointF(m_margins.left(), m_margins.top()), inner, ctx);
    }
    // Padding around an expanded child is itself expanded, so a row still gives it a share of the
    // leftover width.
    bool isExpanded() const override { return m_child->isExpanded(); }

private:
    QMarginsF m_margins;
    BoxPtr m_child;
};

class SpacingBox final : public Box {
public:
    explicit SpacingBox(qreal height)
        : m_height(height)
    {
    }
    // Zero width, so spacing never widens a column or takes room in a row.
    QSizeF measure(qreal, const Context&) const override { return {0, m_height}; }
    void paint(QPainter&, QPointF, qreal, const Context&) const override {}

private:
    qreal m_height;
};

class CenteredBox final : public Box {
public:
    explicit CenteredBox(BoxPtr child)
        : m_child(std::move(child))
    {
    }
    QSizeF measure(qreal maxWidth, const Context& ctx) const override
    {
        const qreal w = childWidth(maxWidth, ctx);
        // Reports the whole offered width so the box fills its line, while the child gets only the
        // width it needs.
        return {maxWidth, m_child->measure(w, ctx).height()};
    }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const override
    {
        const qreal w = childWidth(width, ctx);
        // Offset by half the leftover: a 120-point child in 200 points starts 40 points in.
        m_child->paint(painter, topLeft + QPointF((width - w) / 2, 0), w, ctx);
    }

private:
    qreal childWidth(qreal maxWidth, const Context& ctx) const
    {
        return std::min(maxWidth, m_child->measure(maxWidth, ctx).width());
    }
    BoxPtr m_child;
};

class BarBox final : public Box {
public:
    BarBox(qreal height, QColor color)
        : m_height(height)
        , m_color(color)
    {
    }
    QSizeF measure(qreal maxWidth, const Context&) const override { return {maxWidth, m_height}; }
    void paint(QPainter& painter, QPointF topLeft, qreal width, const Context&) const override
    {
        painter.fillRect(QRectF(topLeft, QSizeF(width, m_height)), m_color);
    }

private:
    qreal m_height;
    QColor m_color;
};

} // namespace

BoxPtr text(const QString& content, TextStyle style, Qt::Alignment align)
{
    return std::make_shared<TextBox>(content, style, align);
}
BoxPtr column(std::vector<BoxPtr> children) { return std::make_shared<ColumnBox>(std::move(children)); }
BoxPtr row(std::vector<BoxPtr> children, CrossAlign align)
{
    return std::make_shared<RowBox>(std::move(children), align);
}
BoxPtr fixedWidth(qreal width, BoxPtr child) { return std::make_shared<FixedWidthBox>(width, std::move(child)); }
BoxPtr expanded(BoxPtr child) { return std::make_shared<ExpandedBox>(std::move(child)); }
BoxPtr padding(QMarginsF margins, BoxPtr child) { return std::make_shared<PaddingBox>(margins, std::move(child)); }
BoxPtr spacing(qreal height) { return std::make_shared<SpacingBox>(height); }
BoxPtr centered(BoxPtr child) { return std::make_shared<CenteredBox>(std::move(child)); }
BoxPtr bar(qreal height, QColor color) { return std::make_shared<BarBox>(height, color); }

namespace {

// The tops of the slices a page `height` whole points tall is cut into, then
// its foot: slices of at most `maxSlice` points, cut at the whole point above
// the top of a part (`tops`, ascending) where one is within reach, else
// through a part.
std::vector<int> sliceCuts(const std::vector<qreal>& tops, int height, int maxSlice)
{
    // Example: tops 10, 300 and 700 on a 1000-point page with slices of 500. Reaching 700 pushes
    // the cut 300, the last part top seen, and reaching the foot pushes 700, giving 0, 300, 700,
    // 1000. With no part top within reach, as for one part from 0 on a 1200-point page, cuts fall
    // every 500 points: 0, 500, 1000, 1200.
    std::vector<int> cuts{0};
    int between = 0; // the last cut between parts within reach of the slice's top
    auto reach = [&](int to) {
        // Cuts at the last part top when it lies beyond the current cut, else a full slice
        // further, through a part.
        while (to - cuts.back() > maxSlice)
            cuts.push_back(between > cuts.back() ? between : cuts.back() + maxSlice);
    };
    for (const qreal top : tops) {
        // Rounding down puts the cut at or above the part's top, so a part starting at 10.6 is not
        // clipped by a cut at 11.
        const int at = int(std::floor(top));
        if (at <= cuts.back() || at >= height)
            continue;
        reach(at);
        between = at;
    }
    reach(height);
    cuts.push_back(height);
    return cuts;
}

// Starts `painter` on `writer` with the console's PDF settings, `first` the
// first page's format.
void beginPdf(QPdfWriter& writer, QPainter& painter, const QPageLayout& first)
{
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("Ovenlark Admin"));
    if (!writer.setPageLayout(first))
        throw std::runtime_error("The PDF page format was refused.");
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF document could not be started.");
    painter.setRenderHint(QPainter::Antialiasing);
}

} // namespace

QPageLayout pageLayoutInPoints(QSizeF size, QMarginsF margins)
{
    // A PDF page of QPageSize is a whole number of points; round up so the
    // content always fits.
    const QSizeF whole(std::ceil(size.width()), std::ceil(size.height()));
    // ExactMatch keeps the exact size instead of snapping it to a close standard paper size.
    // Example: 226.8 by 500.3 points becomes a 227 by 501 point page.
    const QPageSize pageSize(whole, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, QPageLayout::Portrait, margins, QPageLayout::Point);
}

struct Document::Private {
    // A writer that is never drawn on: its metrics measure the content.
    QBuffer measureBuffer;
    std::unique_ptr<QPdfWriter> measureWriter;
};

Document::Document()
    : d(std::make_unique<Private>())
{
    d->measureBuffer.open(QIODevice::WriteOnly);
    d->measureWriter = std::make_unique<QPdfWriter>(&d->measureBuffer);
    // Same resolution as beginPdf gives the writers it renders with, so measured sizes are in the
    // same points.
    d->measureWriter->setResolution(kResolution);
}

Document::~Document() = default;

qreal Document::measureHeight(const Box& content, qreal width) const
{
    // Measuring and rendering use different devices, so a text box's cached size from here is not
    // reused when painting.
    const Context ctx{d->measureWriter.get()};
    return content.measure(width, ctx).height();
}

QByteArray Document::render(const QPageLayout& layout, const Box& content)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter;
        beginPdf(writer, painter, layout);
        const Context ctx{&writer};
        // The width inside the margins; the writer's painter has its origin at the top-left of
        // that area, so content starts at 0, 0.
        const qreal width = layout.paintRect(QPageLayout::Point).width();
        content.paint(painter, QPointF(0, 0), width, ctx);
        // Ending the painter finishes the document; the writer goes out of scope before the
        // buffer's bytes are taken.
        if (!painter.end())
            throw std::runtime_error("The PDF document could not be finished.");
    }
    return buffer.data();
}

std::vector<qreal> Document::measureParts(const Parts& parts, qreal width) const
{
    const Context ctx{d->measureWriter.get()};
    std::vector<qreal> heights;
    heights.reserve(size_t(std::max(0, parts.count)));
    for (int i = 0; i < parts.count; ++i)
        heights.push_back(parts.make(i)->measure(width, ctx).height());
    return heights;
}

QByteArray Document::renderSlices(const QPageLayout& layout, const Parts& parts, const std::vector<qreal>& heights,
                                  qreal maxSliceHeight)
{
    const QRectF page = layout.fullRect(QPageLayout::Point);
    const QRectF area = layout.paintRect(QPageLayout::Point);
    // Only parts with both a maker and a measured height are placed.
    const size_t count = std::min(heights.size(), size_t(std::max(0, parts.count)));
    // Where each part's top is on the page, added up as a column adds them.
    std::vector<qreal> tops(count);
    qreal y = 0;
    for (size_t i = 0; i < count; ++i) {
        // Example: a paint area starting 36 points down and heights 100 and 50 give tops 36 and
        // 136.
        tops[i] = area.top() + y;
        y += heights[i];
    }
    const std::vector<int> cuts
        = sliceCuts(tops, int(std::ceil(page.height())), std::max(1, int(std::floor(maxSliceHeight))));
    auto sliceLayout = [&](size_t slice) {
        // Each slice is a page of the full page width, its own height and no margins, so parts are
        // placed with the original area's left offset.
        return pageLayoutInPoints(QSizeF(page.width(), cuts[slice + 1] - cuts[slice]), QMarginsF(0, 0, 0, 0));
    };

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter;
        beginPdf(writer, painter, sliceLayout(0));
        const Context ctx{&writer};
        size_t first = 0; // the first part not above the slice
        for (size_t slice = 0; slice + 1 < cuts.size(); ++slice) {
            // The layout is set before the new page starts, so that page takes the slice's size.
            if (slice > 0 && (!writer.setPageLayout(sliceLayout(slice)) || !writer.newPage()))
                throw std::runtime_error("The PDF document could not be continued.");
            const qreal top = cuts[slice];
            const qreal bottom = cuts[slice + 1];
            // A part ending exactly at the slice's top belongs to earlier slices only.
            while (first < count && tops[first] + heights[first] <= top)
                ++first;
            for (size_t i = first; i < count && tops[i] < bottom; ++i)
                parts.make(int(i))->paint(painter, QPointF(area.left(), tops[i] - top), area.width(), ctx);
        }
        if (!painter.end())
            throw std::runtime_error("The PDF document could not be finished.");
    }
    return buffer.data();
}

} // namespace pdf_layout

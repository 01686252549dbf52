#pragma once

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

// A small layout layer over QPdfWriter for documents such as receipts. A
// document is a tree of boxes laid out top to bottom in points (the writer
// runs at 72 dpi, so one device unit is one point). Texts are measured with
// the writer's own font metrics, so the height of the content is known before
// anything is drawn, and they are drawn as plain text, never as rich text.
//
// Every text uses DejaVu Sans Bold (installed with fonts-dejavu-core), so a
// document measures and looks the same on every machine.
namespace pdf_layout {

struct TextStyle {
    qreal size = 10;  // in points
    bool bold = true;
    bool strikeOut = false;
    QColor color = Qt::black;
};

enum class CrossAlign { start, center };

class Box;
using BoxPtr = std::shared_ptr<const Box>;

// Measuring and painting context: the device whose font metrics are used.
struct Context {
    QPaintDevice* device = nullptr;
};

// One element of the layout. A box is laid out within a maximum width and
// reports the size it takes; painting draws it with its top-left corner at a
// point and the width it was given.
class Box {
public:
    virtual ~Box() = default;
    // The size taken when at most `maxWidth` is available.
    virtual QSizeF measure(qreal maxWidth, const Context& ctx) const = 0;
    // Draws the box at `topLeft` within `width` (as measured with that width).
    virtual void paint(QPainter& painter, QPointF topLeft, qreal width, const Context& ctx) const = 0;
    // A box that shares the remaining width of a row.
    virtual bool isExpanded() const { return false; }
};

// A text at its size and weight, wrapped within its width (at word
// boundaries, inside a word only when one word does not fit). Line feeds
// start new lines.
BoxPtr text(const QString& text, TextStyle style = {}, Qt::Alignment align = Qt::AlignLeft);
// Children stacked from the top, each given the full width, aligned left.
BoxPtr column(std::vector<BoxPtr> children);
// Children side by side: fixed-width boxes get their width, expanded boxes
// share what remains, others take their natural width. The row is as tall as
// its tallest child; `align` places the shorter ones.
BoxPtr row(std::vector<BoxPtr> children, CrossAlign align = CrossAlign::start);
// The child at exactly `width`.
BoxPtr fixedWidth(qreal width, BoxPtr child);
// The child takes the remaining width of its row (in a column: the full width).
BoxPtr expanded(BoxPtr child);
BoxPtr padding(QMarginsF margins, BoxPtr child);
// Fixed vertical space.
BoxPtr spacing(qreal height);
// The child at its natural width, centred horizontally.
BoxPtr centered(BoxPtr child);
// A filled bar across the full width.
BoxPtr bar(qreal height, QColor color = Qt::black);

// A page format in points: `size` (rounded up to whole points, as PDF pages
// of QPageSize are) with `margins` on every side, portrait, and a page size
// that keeps exactly that size (no snapping to a standard paper).
QPageLayout pageLayoutInPoints(QSizeF size, QMarginsF margins);

// The largest page a PDF document may have, in points (200 inches): what
// readers and printers are bound to take.
inline constexpr qreal maxPageHeight = 14400;

// The boxes of a column too long to be held laid out at once: `count` boxes,
// each made when it is needed by `make` (and dropped once measured or drawn),
// stacked from the top, each given the full width, as column() stacks them.
struct Parts {
    int count = 0;
    std::function<BoxPtr(int index)> make;
};

// Builds one-page PDF documents in memory.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The height of `content` laid out within `width` points.
    qreal measureHeight(const Box& content, qreal width) const;

    // Draws `content` at the top-left of the page's printable area of
    // `layout` (a page in points) and returns the document's bytes.
    // Raises std::runtime_error when the writer cannot draw.
    QByteArray render(const QPageLayout& layout, const Box& content);

    // The heights of `parts` laid out within `width` points, in order: their
    // sum is the height of the column of them all.
    std::vector<qreal> measureParts(const Parts& parts, qreal width) const;
    // Draws `parts` (of `heights`, from measureParts) as render() draws their
    // column on the page of `layout`, but that page cut across into slices of
    // at most `maxSliceHeight` whole points, one page each, top to bottom: as
    // wide as the page, together as tall, the cuts between parts where one
    // fits. A part the cut runs through is drawn on both slices, each showing
    // its own side. Only the parts of one slice are made at a time, and each
    // slice is written out before the next, so neither the layout of the
    // whole column nor the drawing of the whole page is held at once.
    // Raises std::runtime_error when the writer cannot draw.
    QByteArray renderSlices(const QPageLayout& layout, const Parts& parts, const std::vector<qreal>& heights,
                            qreal maxSliceHeight = maxPageHeight);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pdf_layout

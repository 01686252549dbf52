/*
 * Keeps a label's full text apart from the text it shows. relayout() flattens the full text, wraps
 * it to the current width through wrappedLines, shows the joined lines and records their count.
 * The size hints report the height of that count, while heightForWidth lets a layout ask the
 * height for a width before giving it. Width changes from resizeEvent and changes of text or line
 * breaks start a new layout.
 */
#include "widgets/elided_label.h"

#include "theme/app_paint.h"

#include <QResizeEvent>

namespace ui {

namespace {

// Line breaks inside the text read as spaces: the label breaks lines itself.
QString flattened(const QString& text)
{
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat;
}

} // namespace

ElidedLabel::ElidedLabel(const QString& text, const AppTextStyle& style, int maxLines, QWidget* parent)
    : ElidedLabel(style.font(), style.color, maxLines, parent)
{
    setFullText(text);
}

// maxLines is clamped to at least 1, so 0 or a negative count means one line.
ElidedLabel::ElidedLabel(const QFont& font, const QColor& color, int maxLines, QWidget* parent)
    : PlainLabel(parent)
    , m_maxLines(qMax(1, maxLines))
{
    setFont(font);
    ::setTextColor(this, color);
    // Ignored width lets the layout shrink the label below its text; Fixed height takes the height
    // from sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    relayout();
}

void ElidedLabel::setFullText(const QString& text)
{
    // A null m_full never counts as equal, so the first call lays out even for an empty string.
    if (text == m_full && !m_full.isNull())
        return;
    m_full = text;
    if (m_fullTextTip)
        setToolTip(plainToolTip(m_full));
    updateGeometry();
    relayout();
}

void ElidedLabel::setTextColor(const QColor& color) { ::setTextColor(this, color); }

void ElidedLabel::setFullTextTip(bool on)
{
    m_fullTextTip = on;
    setToolTip(on ? plainToolTip(m_full) : QString());
}

void ElidedLabel::setFixedBoxHeight(int height)
{
    m_boxHeight = qMax(0, height);
    updateGeometry();
}

void ElidedLabel::setLineBreaks(LineBreaks breaks)
{
    m_breaks = breaks;
    updateGeometry();
    relayout();
}

QStringList ElidedLabel::linesFor(int width) const
{
    if (width <= 0)
        return {};
    return wrappedLines(flattened(m_full), font(), width, m_maxLines, m_breaks);
}

int ElidedLabel::heightOfLines(int count) const
{
    if (m_boxHeight > 0)
        return m_boxHeight;
    // Example: with a line spacing of 17 and three lines the height is 17 * 3 + 2 = 53; a count of
    // 0 counts as one line.
    return QFontMetrics(font()).lineSpacing() * qMax(1, count) + 2;
}

// Only a label that can wrap and has no fixed box changes height with width.
bool ElidedLabel::hasHeightForWidth() const { return m_maxLines > 1 && m_boxHeight == 0; }

int ElidedLabel::heightForWidth(int width) const { return heightOfLines(int(linesFor(width).size())); }

QSize ElidedLabel::sizeHint() const
{
    // The width hint is the whole text on one line plus 2, while the height uses the count from
    // the last layout.
    const int w = QFontMetrics(font()).horizontalAdvance(flattened(m_full)) + 2;
    return QSize(w, heightOfLines(m_lineCount));
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, heightOfLines(1)); }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    PlainLabel::resizeEvent(event);
    // Only width affects wrapping, so height-only resizes skip relayout.
    if (event->oldSize().width() != event->size().width())
        relayout();
}

void ElidedLabel::relayout()
{
    // A zero width is raised to 1 so linesFor does not return its empty list for a label not yet
    // sized.
    const QStringList lines = linesFor(qMax(1, width()));
    setText(lines.join(QLatin1Char('\n')));
    const int count = qMax(1, int(lines.size()));
    // The parent layout is asked again only when the height hint really changes.
    if (m_lineCount != count) {
        m_lineCount = count;
        updateGeometry();
    }
}

} // namespace ui

#include "widgets/elided_label.h"

#include <QResizeEvent>
#include <QTextLayout>

namespace ui {

ElidedLabel::ElidedLabel(const QString& text, const AppTextStyle& style, int maxLines, QWidget* parent)
    : PlainLabel(parent)
    , m_full(text)
    , m_maxLines(qMax(1, maxLines))
{
    setFont(style.font());
    setTextColor(this, style.color);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    relayout();
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    relayout();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(1, lines);
    updateGeometry();
    relayout();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_full), fm.lineSpacing() * qMax(1, m_lineCount) + 2);
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    PlainLabel::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        relayout();
        updateGeometry();
    }
}

void ElidedLabel::relayout()
{
    const QFontMetrics fm(font());
    const int w = qMax(1, width());
    if (m_maxLines == 1) {
        setText(fm.elidedText(m_full, Qt::ElideRight, w));
        m_lineCount = 1;
        return;
    }
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < m_maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        if (i == m_maxLines - 1)
            lines << fm.elidedText(m_full.mid(line.textStart()).simplified(), Qt::ElideRight, w);
        else
            lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    setText(lines.join(QLatin1Char('\n')));
    if (m_lineCount != lines.size()) {
        m_lineCount = int(lines.size());
        updateGeometry();
    }
}

} // namespace ui

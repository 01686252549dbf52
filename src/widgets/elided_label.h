#pragma once

// The one label for text that may not fit: plain text, in one font and colour,
// broken into at most a number of lines (one by default) at the width its
// layout gives it, the last line cut with an ellipsis. It asks for the height
// of the lines it shows, never for the width of its whole text.

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/plain_label.h"

namespace ui {

class ElidedLabel : public PlainLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const AppTextStyle& style, int maxLines = 1, QWidget* parent = nullptr);
    ElidedLabel(const QFont& font, const QColor& color, int maxLines = 1, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    int maxLines() const { return m_maxLines; }
    void setTextColor(const QColor& color);
    // The whole text as the tooltip (off by default).
    void setFullTextTip(bool on);
    // Keeps this height whatever the number of lines (0: the lines' own).
    void setFixedBoxHeight(int height);
    // Where lines may end (between words, else anywhere, by default).
    void setLineBreaks(LineBreaks breaks);

    // The lines shown at `width`: none for an empty text.
    QStringList linesFor(int width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    int heightOfLines(int count) const;

    QString m_full;
    int m_maxLines = 1;
    int m_lineCount = 1;
    int m_boxHeight = 0;
    bool m_fullTextTip = false;
    LineBreaks m_breaks = LineBreaks::wordsThenAnywhere;
};

} // namespace ui

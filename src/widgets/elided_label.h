#pragma once

// A plain-text label that cuts long text with an ellipsis after a number of
// lines (one by default). It takes the width its layout gives it.

#include "theme/app_theme.h"
#include "widgets/plain_label.h"

namespace ui {

// Plain text cut with an ellipsis after `maxLines` lines.
class ElidedLabel : public PlainLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const AppTextStyle& style, int maxLines = 1, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    void setMaxLines(int lines);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QString m_full;
    int m_maxLines = 1;
    int m_lineCount = 1;
};

} // namespace ui

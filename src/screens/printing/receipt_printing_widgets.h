#pragma once

// Small pieces shared by the receipt print page and the printer management page.

#include "theme/app_paint.h"
#include "widgets/app_buttons.h"
#include "widgets/glyph_tile.h"
#include "widgets/wrap_layout.h"

#include <QColor>
#include <QFrame>
#include <QLayout>
#include <QList>
#include <QWidget>

// A one-line text that ends with an ellipsis when it does not fit; plain text only.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setMaximumTextWidth(int width) { m_maxTextWidth = width; updateGeometry(); }
    // The text as painted at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    int m_maxTextWidth = 0; // 0: no limit
};

// A rounded square with a glyph, tinted by `color`: a light fill and border of
// the same colour.
GlyphTile* glyphBadge(AppGlyph glyph, const QColor& color, int size = 44, QWidget* parent = nullptr);

// The one neutral look of the outlined buttons on these pages: white face,
// dark bold text, grey border, grey text when disabled, 16 px side insets.
AppButtonStyle printerNeutralOutlinedStyle(qreal radius = 16);

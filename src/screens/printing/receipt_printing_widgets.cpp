#include "screens/printing/receipt_printing_widgets.h"

#include "theme/app_theme.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(AppColors::text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setTextFont(const QFont& font)
{
    setFont(font);
    updateGeometry();
}

void ElidedLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    int w = fontMetrics().horizontalAdvance(m_text) + 2;
    if (m_maxTextWidth > 0)
        w = qMin(w, m_maxTextWidth);
    return QSize(w, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(qMin(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("W…"))), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
}

GlyphTile* glyphBadge(AppGlyph glyph, const QColor& color, int size, QWidget* parent)
{
    auto* tile = new GlyphTile(glyph, size, AppColors::withAlpha(color, 0.12), color, size * 0.3, parent);
    tile->setBorder(AppColors::withAlpha(color, 0.28));
    tile->setGlyphSize(size * 0.52);
    return tile;
}

AppButtonStyle printerNeutralOutlinedStyle(qreal radius)
{
    AppButtonStyle s;
    s.background = Qt::white;
    s.foreground = AppColors::text;
    s.disabledBackground = Qt::white;
    s.disabledForeground = AppColors::iconGrey;
    s.borderColor = QColor(0xD1, 0xD5, 0xDB);
    s.radius = radius;
    s.padding = QMargins(16, 0, 16, 0);
    s.fontWeight = 800;
    return s;
}

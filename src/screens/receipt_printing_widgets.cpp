/*
 * Small painted widgets and styles. ElidedLabel is a single-line label that cuts its text with an
 * ellipsis at paint time to fit its current width. GlyphBadge is a square badge with a tinted
 * rounded box and a centred glyph in one colour. printingCard is a white, bordered, rounded frame,
 * and printerNeutralOutlinedStyle is a white outlined button style.
 */
#include "screens/receipt_printing_widgets.h"

#include "theme/app_theme.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(AppColors::text)
{
    // The height is fixed at the font's line height, set by sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    // The preferred width depends on the text, so the layout must ask again.
    updateGeometry();
    update();
}

void ElidedLabel::setTextFont(const QFont& font)
{
    setFont(font);
    // A new font changes both the width and the height of the hint.
    updateGeometry();
}

void ElidedLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

QString ElidedLabel::displayedText() const
{
    // Elided against the current width, so a wide text shown in a narrow label ends in "…".
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    // Two pixels of slack on the text width. A positive m_maxTextWidth caps the preferred width.
    int w = fontMetrics().horizontalAdvance(m_text) + 2;
    if (m_maxTextWidth > 0)
        w = qMin(w, m_maxTextWidth);
    return QSize(w, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The label can shrink to the width of "W…", or to the text's own width if that is smaller.
    return QSize(qMin(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("W…"))), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
}

GlyphBadge::GlyphBadge(AppGlyph glyph, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(color)
    , m_size(size)
{
    setFixedSize(size, size);
}

void GlyphBadge::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void GlyphBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset puts the one-pixel border on pixel centres so it draws sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::withAlpha(m_color, 0.28), 1));
    p.setBrush(AppColors::withAlpha(m_color, 0.12));
    // Corners are 30% of the size and the glyph box 52%, centred: a 40-pixel badge gets radius 12
    // and a 20.8-pixel glyph.
    p.drawRoundedRect(box, m_size * 0.3, m_size * 0.3);
    const qreal glyph = m_size * 0.52;
    paintGlyph(&p, m_glyph, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), m_color);
}

QFrame* printingCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("printingCard"));
    // Needed so the style sheet's background and border are painted. The object-name selector
    // keeps child widgets unstyled.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#printingCard { background: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 18px; }"));
    return card;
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
    // Only horizontal padding; the height comes from the button's own sizing.
    s.padding = QMargins(16, 0, 16, 0);
    s.fontWeight = 800;
    return s;
}

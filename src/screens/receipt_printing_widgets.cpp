#include "screens/receipt_printing_widgets.h"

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
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::withAlpha(m_color, 0.28), 1));
    p.setBrush(AppColors::withAlpha(m_color, 0.12));
    p.drawRoundedRect(box, m_size * 0.3, m_size * 0.3);
    const qreal glyph = m_size * 0.52;
    paintGlyph(&p, m_glyph, QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph), m_color);
}

QFrame* printingCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("printingCard"));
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
    s.padding = QMargins(16, 0, 16, 0);
    s.fontWeight = 800;
    return s;
}

WrapLayout::WrapLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize WrapLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : m_items) {
        w += item->sizeHint().width() + (w > 0 ? m_gap : 0);
        h = qMax(h, item->sizeHint().height());
    }
    return QSize(w, h);
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

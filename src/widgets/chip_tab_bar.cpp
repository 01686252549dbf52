#include "widgets/chip_tab_bar.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/wrap_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kLabelPx = 13.5;
constexpr qreal kCountPx = 12;
constexpr int kHeight = 44;
QFont labelFont() { return appFont(kLabelPx, 800); }
QFont countFont() { return appFont(kCountPx, 900); }
qreal badgeWidth(int count) { return qMax<qreal>(24, QFontMetricsF(countFont()).horizontalAdvance(QString::number(count)) + 14); }
} // namespace

ChipTab::ChipTab(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("chipTab:") + text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipTab::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void ChipTab::setCount(std::optional<int> count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

void ChipTab::setGlyph(AppGlyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    updateGeometry();
    update();
}

QSize ChipTab::sizeHint() const
{
    qreal w = 18 + QFontMetricsF(labelFont()).horizontalAdvance(text()) + 18;
    if (m_glyph != AppGlyph::None)
        w += 20;
    if (m_count)
        w += badgeWidth(*m_count) - 8;
    return {int(std::ceil(w)) + 4, kHeight};
}

void ChipTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 3, -2, -5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_selected) {
        paintBoxShadow(&p, r, r.height() / 2, QColor(0, 0, 0, 30), QPointF(0, 2), 6);
        p.fillPath(path, AppColors::secondary);
    } else {
        p.fillPath(path, AppColors::surface);
        p.setPen(QPen(underMouse() ? AppColors::iconGrey : AppColors::border, 1));
        p.drawPath(path);
    }
    if (hasFocus()) {
        p.setPen(QPen(AppColors::primary, 1.5));
        p.drawPath(path);
    }
    p.setFont(labelFont());
    p.setPen(m_selected ? QColor(Qt::black) : AppColors::text);
    const qreal labelW = QFontMetricsF(labelFont()).horizontalAdvance(text());
    qreal labelX = r.left() + 16;
    if (m_glyph != AppGlyph::None) {
        paintGlyph(&p, m_glyph, QRectF(labelX - 2, r.center().y() - 8, 16, 16),
                   m_selected ? QColor(Qt::black) : AppColors::amberAccent);
        labelX += 18;
    }
    p.drawText(QRectF(labelX, r.top(), labelW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_count) {
        const QString count = QString::number(*m_count);
        const qreal bw = badgeWidth(*m_count);
        const QRectF badge(r.right() - 8 - bw, r.center().y() - 12, bw, 24);
        QPainterPath bp;
        bp.addRoundedRect(badge, 12, 12);
        p.fillPath(bp, m_selected ? QColor(Qt::black) : AppColors::skeleton);
        p.setFont(countFont());
        p.setPen(m_selected ? QColor(Qt::white) : AppColors::text);
        p.drawText(badge, Qt::AlignCenter, count);
    }
}

ChipTabBar::ChipTabBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChipTabBar"));
    new WrapLayout(this, 8);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void ChipTabBar::setTabs(const QStringList& labels)
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new ChipTab(labels.at(i), this);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { setCurrentIndex(int(m_chips.indexOf(chip))); });
        layout()->addWidget(chip);
        m_chips.append(chip);
    }
    m_current = m_chips.isEmpty() ? -1 : 0;
    if (!m_chips.isEmpty())
        m_chips.first()->setSelected(true);
    updateGeometry();
}

QStringList ChipTabBar::tabs() const
{
    QStringList out;
    for (const ChipTab* c : m_chips)
        out << c->text();
    return out;
}

void ChipTabBar::setCount(int index, std::optional<int> count)
{
    if (ChipTab* c = chip(index))
        c->setCount(count);
}

void ChipTabBar::setGlyph(int index, AppGlyph glyph)
{
    if (ChipTab* c = chip(index))
        c->setGlyph(glyph);
}

void ChipTabBar::setCurrentIndex(int index)
{
    if (index < -1 || index >= m_chips.size() || index == m_current)
        return;
    m_current = index;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(i == index);
    emit currentChanged(index);
}

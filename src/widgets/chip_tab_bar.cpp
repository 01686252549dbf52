#include "widgets/chip_tab_bar.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/wrap_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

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

// ---- a row of chips that scrolls sideways --------------------------------------------

namespace {

// One end of a ChipRowScroll: the row fading into the page, with a chevron
// pointing to what lies beyond. Clicks pass through to the chips below.
class ChipRowEndMark : public QWidget {
public:
    ChipRowEndMark(bool atStart, QWidget* parent)
        : QWidget(parent)
        , m_atStart(atStart)
        , m_fade(AppColors::background)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(atStart ? QStringLiteral("chipRowMoreBefore") : QStringLiteral("chipRowMoreAfter"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient fade(r.topLeft(), r.topRight());
        if (m_fade.alpha() > 0) {
            QColor clear = m_fade;
            clear.setAlpha(0);
            fade.setColorAt(m_atStart ? 0.0 : 1.0, m_fade);
            fade.setColorAt(0.45, AppColors::withAlpha(m_fade, 0.85));
            fade.setColorAt(m_atStart ? 1.0 : 0.0, clear);
            p.fillRect(r, fade);
        }
        // A chevron in a small round badge at the very edge.
        const qreal d = 22;
        const QRectF badge(m_atStart ? r.left() + 2 : r.right() - d - 2, r.center().y() - d / 2, d, d);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(badge);
        const QPointF c = badge.center();
        const qreal s = 4;
        const qreal dir = m_atStart ? -1 : 1;
        QPainterPath chevron;
        chevron.moveTo(c.x() - dir * s / 2, c.y() - s);
        chevron.lineTo(c.x() + dir * s / 2, c.y());
        chevron.lineTo(c.x() - dir * s / 2, c.y() + s);
        p.setPen(QPen(AppColors::text, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }

public:
    void setFade(const QColor& color)
    {
        m_fade = color;
        update();
    }

private:
    bool m_atStart;
    QColor m_fade;
};

constexpr int chipRowMarkWidth = 44;

} // namespace

ChipRowScroll::ChipRowScroll(QWidget* row, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    if (row)
        setWidget(row);
    m_startMark = new ChipRowEndMark(true, this);
    m_endMark = new ChipRowEndMark(false, this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ChipRowScroll::syncMarks);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ChipRowScroll::syncMarks);
}

void ChipRowScroll::setFadeColor(const QColor& color)
{
    static_cast<ChipRowEndMark*>(m_startMark)->setFade(color);
    static_cast<ChipRowEndMark*>(m_endMark)->setFade(color);
}

bool ChipRowScroll::moreBefore() const
{
    return horizontalScrollBar()->value() > horizontalScrollBar()->minimum();
}

bool ChipRowScroll::moreAfter() const
{
    return horizontalScrollBar()->value() < horizontalScrollBar()->maximum();
}

void ChipRowScroll::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    // Sideways when the wheel (or the touchpad) says so, else the usual up
    // and down of a wheel: down and right move on along the row.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int move = 0;
    if (!pixels.isNull())
        move = -(std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y());
    else
        move = -(std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * wheelStepPx / 120;
    const int before = bar->value();
    if (move != 0)
        bar->setValue(before + move);
    if (bar->value() == before) {
        // Nothing left to scroll this way: the page around takes the wheel.
        event->ignore();
        return;
    }
    event->accept();
}

void ChipRowScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    syncMarks();
}

void ChipRowScroll::syncMarks()
{
    const QRect view = viewport()->geometry();
    const int w = qMin(chipRowMarkWidth, view.width() / 3);
    m_startMark->setGeometry(view.left(), view.top(), w, view.height());
    m_endMark->setGeometry(view.right() + 1 - w, view.top(), w, view.height());
    m_startMark->setVisible(moreBefore());
    m_endMark->setVisible(moreAfter());
    m_startMark->raise();
    m_endMark->raise();
}

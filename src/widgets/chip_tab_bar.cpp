/*
 * Implements pill-shaped tab chips, a bar that holds them, and a sideways-scrolling row with faded
 * ends. Each ChipTab paints itself from a ChipTabLook: a fill blended from unselected to selected
 * by m_fill, an optional glyph, the label and an optional count badge, with setSelected and
 * setCount animating m_fill and m_countIn when the look gives durations. ChipTabBar owns its
 * chips, keeps one current index and emits currentChanged on clicks and on setCurrentIndex, and
 * fitTo switches every chip to a compact look when their full widths overflow. ChipRowScroll hosts
 * a row in a scroll area, turns wheel motion into horizontal scrolling and shows end marks while
 * more lies beyond either edge.
 */
#include "widgets/chip_tab_bar.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/fade_slide_effect.h"
#include "widgets/wrap_layout.h"
#include "theme/app_glyph.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

// Linear blend per channel, alpha included: t = 0 gives a, t = 1 gives b and 0.5 the midpoint.
QColor chipMix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The count's text width in the heavy count font plus 14 px, never below look.badgeMin: with
// badgeMin 20, an 8 px digit gives 22.
qreal badgeWidth(const ChipTabLook& look, int count)
{
    return qMax<qreal>(look.badgeMin,
        QFontMetricsF(appFont(look.countPx, 900)).horizontalAdvance(QString::number(count)) + 14);
}

} // namespace

ChipTab::ChipTab(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click does not give it the focus (a press takes the
    // keyboard focus away), so its ring follows the keyboard, never a click.
    setFocusPolicy(Qt::TabFocus);
    // The object name carries the label, so a chip can be found by its text.
    setObjectName(QStringLiteral("chipTab:") + text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipTab::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // m_fill is the 0 to 1 selection progress that painting reads.
    const double target = selected ? 1.0 : 0.0;
    if (m_fillAnim) {
        m_fillAnim->stop();
        // Animates only with an animation from the look and while shown, starting from the current
        // m_fill so a reversal mid-run continues smoothly; otherwise it jumps to the target.
        if (isVisible()) {
            m_fillAnim->setStartValue(m_fill);
            m_fillAnim->setEndValue(target);
            m_fillAnim->start();
            update();
            return;
        }
    }
    m_fill = target;
    update();
}

void ChipTab::setCount(std::optional<int> count)
{
    // Compares optionals, so the same count, or two unset ones, is a no-op.
    if (count == m_count)
        return;
    m_count = count;
    // The width depends on whether a badge shows and on how many digits it holds.
    updateGeometry();
    if (m_countAnim && isVisible()) {
        m_countAnim->stop();
        // The badge text restarts at progress 0 so the new number grows in; with no animation, or
        // while hidden, progress is left as it is.
        m_countIn = 0;
        m_countAnim->start();
    }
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

void ChipTab::setAccent(const QColor& tint, const QColor& glyph)
{
    m_accent = tint;
    // An invalid glyph colour falls back to the tint.
    m_glyphColor = glyph.isValid() ? glyph : tint;
    update();
}

void ChipTab::setLook(const ChipTabLook& look)
{
    m_look = look;
    // Animations are made once, the first time a look gives a duration; a later look with 0 keeps
    // the existing animation and its earlier duration.
    if (look.fillMs > 0 && !m_fillAnim) {
        m_fillAnim = progressMotion(this, look.fillMs, QEasingCurve::InOutCubic);
        connect(m_fillAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_fill = v.toDouble();
            update();
        });
    }
    if (look.countMs > 0 && !m_countAnim) {
        m_countAnim = progressMotion(this, look.countMs, QEasingCurve::OutCubic);
        connect(m_countAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_countIn = v.toDouble();
            update();
        });
    }
    if (m_fillAnim && look.fillMs > 0)
        m_fillAnim->setDuration(look.fillMs);
    if (m_countAnim && look.countMs > 0)
        m_countAnim->setDuration(look.countMs);
    updateGeometry();
    update();
}

int ChipTab::widthFor(const ChipTabLook& look) const
{
    // Sums the insets, the glyph block or the plain label start, the label at weight 800, and the
    // badge block or the end padding.
    qreal w = look.inset.left() + look.inset.right();
    w += m_glyph != glyph::None ? look.glyphStart + look.glyphBox + look.glyphGap : look.labelStart;
    w += QFontMetricsF(appFont(look.labelPx, 800)).horizontalAdvance(text());
    w += m_count ? look.badgeGap + badgeWidth(look, *m_count) + look.badgeEnd : look.endWithoutBadge;
    // Rounded up before the slack is added: 87.3 becomes 88 plus slack.
    return int(std::ceil(w)) + look.slack;
}

QSize ChipTab::sizeHint() const { return {widthFor(m_look), m_look.height}; }

void ChipTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ChipTabLook& look = m_look;
    const QRectF r = QRectF(rect()).marginsRemoved(look.inset);
    // A radius of half the height rounds the ends into a full pill.
    const qreal radius = r.height() / 2;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // The shadow's alpha scales with m_fill, so it grows in during selection; an unselected chip
    // has none.
    if (m_fill > 0)
        paintBoxShadow(&p, r, radius, QColor(0, 0, 0, int(look.shadowAlpha * m_fill)), look.shadowOffset, look.shadowBlur);
    p.fillPath(path, chipMix(look.fill, look.selectedFill, m_fill));
    // The border fades out as the fill nears 1; it turns icon grey only when the look enables a
    // hover border and the mouse is over the chip.
    if (m_fill < 1) {
        const QColor border = look.hoverBorder && underMouse() ? AppColors::iconGrey : AppColors::border;
        p.setPen(QPen(AppColors::withAlpha(border, 1 - m_fill), 1));
        p.drawPath(path);
    }
    if (hasFocus()) {
        paintFocusFrame(&p, r, radius);
    }
    qreal labelX = r.left() + look.labelStart;
    // Moves labelX past the glyph box when there is one; otherwise the label starts at labelStart.
    paintGlyphPart(&p, r, &labelX);
    const QFont font = appFont(look.labelPx, 800);
    p.setFont(font);
    p.setPen(m_selected ? QColor(Qt::black) : AppColors::text);
    const qreal labelW = QFontMetricsF(font).horizontalAdvance(text());
    p.drawText(QRectF(labelX, r.top(), labelW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintBadge(&p, r);
}

void ChipTab::paintGlyphPart(QPainter* p, const QRectF& r, qreal* labelX) const
{
    if (m_glyph == glyph::None)
        return;
    const ChipTabLook& look = m_look;
    const QRectF box(r.left() + look.glyphStart, r.center().y() - look.glyphBox / 2, look.glyphBox, look.glyphBox);
    // The square behind the glyph is drawn only with a positive radius. Selected: white at 0.55,
    // then accent at 0.22 on top; unselected: accent at 0.14 and a transparent second fill.
    if (look.glyphSquareRadius > 0) {
        QPainterPath square;
        square.addRoundedRect(box, look.glyphSquareRadius, look.glyphSquareRadius);
        p->fillPath(square, AppColors::withAlpha(m_selected ? QColor(Qt::white) : m_accent, m_selected ? 0.55 : 0.14));
        p->fillPath(square, AppColors::withAlpha(m_accent, m_selected ? 0.22 : 0.0));
    }
    const qreal in = look.glyphInset;
    paintGlyph(p, m_glyph, box.adjusted(in, in, -in, -in), m_selected ? QColor(Qt::black) : m_glyphColor);
    *labelX = box.right() + look.glyphGap;
}

void ChipTab::paintBadge(QPainter* p, const QRectF& r) const
{
    if (!m_count)
        return;
    const ChipTabLook& look = m_look;
    const QString count = QString::number(*m_count);
    const qreal bw = badgeWidth(look, *m_count);
    const qreal bh = look.badgeHeight;
    // Right-aligned badgeEnd from the chip's right edge and vertically centred, matching the badge
    // term in widthFor.
    const QRectF badge(r.right() - look.badgeEnd - bw, r.center().y() - bh / 2, bw, bh);
    QPainterPath bp;
    bp.addRoundedRect(badge, bh / 2, bh / 2);
    p->fillPath(bp, m_selected ? QColor(Qt::black) : look.badgeFill);
    p->setFont(appFont(look.countPx, 900));
    p->setPen(m_selected ? QColor(Qt::white) : AppColors::text);
    if (m_countIn < 1) {
        // A new count scales up from the badge's centre while it fades in.
        p->save();
        // At m_countIn 0.5 the number is drawn at half size about the badge centre with half
        // opacity.
        p->setOpacity(m_countIn);
        p->translate(badge.center());
        p->scale(m_countIn, m_countIn);
        p->translate(-badge.center());
        p->drawText(badge, Qt::AlignCenter, count);
        p->restore();
    } else {
        p->drawText(badge, Qt::AlignCenter, count);
    }
}

ChipTabBar::ChipTabBar(QWidget* parent)
    : ChipTabBar(Flow::wrap, 8, parent)
{
}

ChipTabBar::ChipTabBar(Flow flow, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
{
    setObjectName(QStringLiteral("ChipTabBar"));
    if (flow == Flow::wrap) {
        // A wrap flow uses WrapLayout on this widget; the row flow ends in a stretch that packs
        // chips to the start.
        new WrapLayout(this, spacing);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setSpacing(spacing);
        // setTabs inserts each chip at index i, ahead of this stretch.
        row->addStretch(1);
    }
    layout()->setContentsMargins(0, 0, 0, 0);
}

void ChipTabBar::setTabs(const QStringList& labels)
{
    // Every old chip is deleted, so counts and glyphs must be set again; the first chip becomes
    // current without emitting currentChanged.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new ChipTab(labels.at(i), this);
        // The compact look applies only while the bar is compact and a compact look is set.
        chip->setLook(m_compact && m_compactLook ? *m_compactLook : m_look);
        // The index is looked up at click time, so it stays right after any change to m_chips.
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { setCurrentIndex(int(m_chips.indexOf(chip))); });
        if (m_flow == Flow::wrap)
            layout()->addWidget(chip);
        else
            static_cast<QHBoxLayout*>(layout())->insertWidget(i, chip);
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

void ChipTabBar::setLook(const ChipTabLook& look)
{
    m_look = look;
    // While compact, chips keep the compact look; the new look reaches them when fitTo leaves
    // compact mode.
    if (!m_compact || !m_compactLook) {
        for (ChipTab* c : std::as_const(m_chips))
            c->setLook(look);
    }
}

// Not applied to existing chips; it takes effect at the next fitTo or setTabs.
void ChipTabBar::setCompactLook(const ChipTabLook& look) { m_compactLook = look; }

void ChipTabBar::fitTo(int width)
{
    if (!m_compactLook)
        return;
    const int spacing = layout()->spacing();
    // Starting at -spacing removes the one gap too many: three 100 px chips with 8 px spacing give
    // -8 + 3*108 = 316.
    int full = -spacing;
    for (const ChipTab* c : std::as_const(m_chips))
        full += c->widthFor(m_look) + spacing;
    // A width of 0 or less never compacts.
    const bool compact = width > 0 && full > width;
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (ChipTab* c : std::as_const(m_chips))
        c->setLook(compact ? *m_compactLook : m_look);
}

void ChipTabBar::setCurrentIndex(int index)
{
    // -1 is allowed and clears the selection; an index out of range or the current one is ignored
    // without a signal.
    if (index < -1 || index >= m_chips.size() || index == m_current)
        return;
    m_current = index;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(i == index);
    // Also emitted for programmatic changes; BranchTabs blocks signals around its own.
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
        // Transparent for the mouse, so clicks reach the chips beneath.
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
        // A fade colour with zero alpha skips the gradient and leaves only the chevron badge.
        if (m_fade.alpha() > 0) {
            QColor clear = m_fade;
            clear.setAlpha(0);
            // Opaque at the outer edge, 85 % at 45 % of the width, clear at the inner edge.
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
        // dir flips the chevron: its tip is at c.x + dir*s/2, so the start mark points left and
        // the end mark right.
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
    // A resizable widget lets the row take at least the viewport's width.
    setWidgetResizable(true);
    // The chips are the stops; the row itself would take the focus and show none.
    setFocusPolicy(Qt::NoFocus);
    // The viewport is not filled, so the page background shows through.
    viewport()->setAutoFillBackground(false);
    if (row)
        setWidget(row);
    m_startMark = new ChipRowEndMark(true, this);
    m_endMark = new ChipRowEndMark(false, this);
    // Both signals are needed: the range changes when the row or viewport resizes, and the value
    // changes on scrolling.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ChipRowScroll::syncMarks);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ChipRowScroll::syncMarks);
}

void ChipRowScroll::setFadeColor(const QColor& color)
{
    // The casts hold because the constructor makes both marks as ChipRowEndMark.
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
    // Pixel deltas come from touchpads; otherwise the angle delta's 120 per notch is scaled to
    // wheelStepPx, and the larger axis wins. One notch down gives angle.y = -120, so move =
    // wheelStepPx to the right.
    if (!pixels.isNull())
        move = -(std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y());
    else
        move = -(std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * wheelStepPx / 120;
    const int before = bar->value();
    if (move != 0)
        bar->setValue(before + move);
    // Also true when move is 0 or the bar is already at its limit.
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
    // The marks are 44 px wide but at most a third of the viewport: a 90 px viewport gives 30.
    const int w = qMin(chipRowMarkWidth, view.width() / 3);
    m_startMark->setGeometry(view.left(), view.top(), w, view.height());
    // right() + 1 because QRect::right is one less than left plus width.
    m_endMark->setGeometry(view.right() + 1 - w, view.top(), w, view.height());
    m_startMark->setVisible(moreBefore());
    m_endMark->setVisible(moreAfter());
    // Raised so the marks stay above the viewport.
    m_startMark->raise();
    m_endMark->raise();
}

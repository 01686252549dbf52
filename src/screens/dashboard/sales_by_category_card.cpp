/*
 * Draws the sales-by-category ring and its legend, and keeps both in step through one shared
 * SalesByCategoryState. The ring reads revenues from the state's result and maps pointer positions
 * to slices. It writes the touched index back to the state, and legend rows write it too when
 * clicked. When the touched index changes, the ring animates the newly picked slice outward and
 * the previous one back in over 150 ms. The card's refresh shows either the ring or the empty box,
 * updates the pick line and marks the picked legend row. It rebuilds the legend only when the
 * result differs from the one the legend was built for.
 */
#include "screens/dashboard/sales_by_category_card.h"

#include "screens/dashboard/dashboard_values.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/labels.h"
#include "helpers/money_format.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QtMath>

// ---- CategoryRing ------------------------------------------------------------------------

namespace {

// Base sizes in pixels before scaling: the hole radius, the thickness of a plain slice and the
// thickness of the picked slice; scale() shrinks all three by the same factor.
struct RingRadii {
    qreal hole;
    qreal thickness;
    qreal pickedThickness;
};

// The desktop ring reaches 52 + 58 = 110 px to a picked slice's outer edge, the mobile one 62 + 72
// = 134 px; scale() fits these sums into the widget.
RingRadii ringRadii(bool desktop) { return desktop ? RingRadii{52, 52, 58} : RingRadii{62, 64, 72}; }

} // namespace

CategoryRing::CategoryRing(SalesByCategoryState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("categoryRing"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Matches m_desktop's default of true; setDesktop later switches the height between 198 and
    // 240.
    setFixedHeight(198);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(150);
    m_anim->setEasingCurve(QEasingCurve::Linear);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    // Each animation tick only repaints; paintEvent reads the current value through pickProgress.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Only a change of the touched index moves m_picked and m_previous; other state changes fall
    // through. A hidden ring never starts the animation, and pickProgress treats a stopped
    // animation as finished, so the ring shows the final look at once.
    connect(m_state, &DashboardCardState::changed, this, [this] {
        if (m_state->touchedIndex() == m_picked)
            return;
        m_previous = m_picked;
        m_picked = m_state->touchedIndex();
        m_anim->stop();
        if (isVisible())
            m_anim->start();
        update();
    });
}

// Returns t for the new pick, 1 - t for the previous pick and 0 for every other slice; t is 1
// unless the animation runs. For example, 60 ms into the 150 ms linear run t = 0.4, so the picked
// slice is 0.4 of the way out and the previous one 0.6.
qreal CategoryRing::pickProgress(int index) const
{
    const bool running = m_anim->state() == QAbstractAnimation::Running;
    const qreal t = running ? m_anim->currentValue().toReal() : 1.0;
    if (index == m_picked)
        return t;
    if (index == m_previous)
        return 1.0 - t;
    return 0.0;
}

void CategoryRing::setDesktop(bool desktop)
{
    m_desktop = desktop;
    setFixedHeight(desktop ? 198 : 240);
    update();
}

QList<qint64> CategoryRing::revenues() const
{
    // Empty when the state has no result; the order follows the result rows, so indices here match
    // row and palette indices.
    QList<qint64> values;
    if (const auto& result = m_state->result()) {
        for (const CategoryRow& row : result->rows)
            values << row.revenue;
    }
    return values;
}

qreal CategoryRing::scale() const
{
    const RingRadii r = ringRadii(m_desktop);
    // Half the smaller side, less a 2 px margin. Example: a 300x198 desktop widget gives room 97
    // and scale 97 / 110 ≈ 0.88; the ring is never scaled above 1.
    const qreal room = qMin(width(), height()) / 2.0 - 2;
    return qMin<qreal>(1.0, room / (r.hole + r.pickedThickness));
}

qreal CategoryRing::holeRadius() const { return ringRadii(m_desktop).hole * scale(); }

qreal CategoryRing::outerRadius(bool picked) const
{
    const RingRadii r = ringRadii(m_desktop);
    return (r.hole + (picked ? r.pickedThickness : r.thickness)) * scale();
}

int CategoryRing::sliceAt(const QPointF& pos) const
{
    // Walks the same cumulative sweeps as paintEvent, so hit testing matches the drawing. A point
    // inside a painted gap still counts for the slice it lies between.
    const QList<qint64> values = revenues();
    qint64 total = 0;
    for (qint64 v : values)
        total += v;
    if (values.isEmpty() || total <= 0)
        return -1;
    const QPointF c = QRectF(rect()).center();
    const QPointF d = pos - c;
    const qreal distance = std::hypot(d.x(), d.y());
    if (distance < holeRadius())
        return -1;
    // Degrees clockwise from the top.
    const qreal angle = std::fmod(qRadiansToDegrees(std::atan2(d.y(), d.x())) + 90 + 360, 360);
    qreal start = 0;
    for (int i = 0; i < values.size(); ++i) {
        const qreal sweep = 360.0 * double(values[i]) / double(total);
        if (angle >= start && angle < start + sweep)
            return distance <= outerRadius(i == m_state->touchedIndex()) ? i : -1;
        start += sweep;
    }
    return -1;
}

QPointF CategoryRing::sliceCentre(int index) const
{
    const QList<qint64> values = revenues();
    qint64 total = 0;
    for (qint64 v : values)
        total += v;
    // Returns the default point (0, 0) for an index out of range or a non-positive total.
    if (index < 0 || index >= values.size() || total <= 0)
        return {};
    qreal start = 0;
    for (int i = 0; i < index; ++i)
        start += 360.0 * double(values[i]) / double(total);
    // Start of the slice plus half its sweep. Example: with two equal slices, index 1 has mid 270,
    // and subtracting 90 gives 180 degrees in Qt's frame, a point left of centre.
    const qreal mid = start + 180.0 * double(values[index]) / double(total);
    // Halfway between the hole and the plain outer edge, so the point stays inside the slice even
    // when it is not picked.
    const qreal radius = (holeRadius() + outerRadius(false)) / 2;
    const qreal rad = qDegreesToRadians(mid - 90);
    return QRectF(rect()).center() + QPointF(radius * std::cos(rad), radius * std::sin(rad));
}

void CategoryRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<qint64> values = revenues();
    qint64 total = 0;
    for (qint64 v : values)
        total += v;
    if (values.isEmpty() || total <= 0)
        return;
    const QPointF c = QRectF(rect()).center();
    const qreal inner = holeRadius();
    qreal start = 0; // degrees clockwise from the top
    for (int i = 0; i < values.size(); ++i) {
        const qreal sweep = 360.0 * double(values[i]) / double(total);
        // Interpolates between the plain and picked outer radius by pickProgress, so the slice
        // grows or shrinks over the animation.
        const qreal outer = outerRadius(false) + (outerRadius(true) - outerRadius(false)) * pickProgress(i);
        // 2 px between slices, measured at the hole's edge.
        const qreal gap = values.size() > 1 ? qMin(sweep / 2, qRadiansToDegrees(2.0 / inner)) : 0;
        const qreal from = start + gap / 2;
        const qreal length = sweep - gap;
        QPainterPath slice;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerBox(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
        // Qt counts angles counter-clockwise from three o'clock.
        slice.arcMoveTo(outerBox, 90 - from);
        // A negative sweep runs clockwise along the outer edge. The next arcTo draws a straight
        // line to the inner circle and runs back counter-clockwise, and closeSubpath joins it to
        // the start.
        slice.arcTo(outerBox, 90 - from, -length);
        slice.arcTo(innerBox, 90 - from - length, length);
        slice.closeSubpath();
        // Colour by index, the same palette index the legend row i uses.
        p.fillPath(slice, dashboard::paletteColor(i));
        start += sweep;
    }
    // The total in a small white box in the hole.
    const QFont caption = appFont(11, 700);
    const QFont amount = appFont(12, 900);
    const QString money = money::plain(total);
    // The box is the total's width plus 16 px, 44 px tall and centred on the ring's centre.
    const qreal boxWidth = QFontMetricsF(amount).horizontalAdvance(money) + 16;
    const QRectF box(c.x() - boxWidth / 2, c.y() - 22, boxWidth, 44);
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 10, 10);
    p.setPen(AppColors::textMuted);
    p.setFont(caption);
    p.drawText(QRectF(box.left(), box.top() + 4, box.width(), 16), Qt::AlignCenter, QStringLiteral("Total"));
    p.setPen(AppColors::text);
    p.setFont(amount);
    p.drawText(QRectF(box.left() + 4, box.top() + 20, box.width() - 8, 20), Qt::AlignCenter,
        QFontMetricsF(amount).elidedText(money, Qt::ElideRight, box.width() - 8));
}

// Hover and press both pick the slice under the pointer; -1 from the hole or the outside clears
// the pick, as leaving the widget does.
void CategoryRing::mouseMoveEvent(QMouseEvent* event) { m_state->setTouchedIndex(sliceAt(event->position())); }

void CategoryRing::mousePressEvent(QMouseEvent* event) { m_state->setTouchedIndex(sliceAt(event->position())); }

void CategoryRing::leaveEvent(QEvent*) { m_state->setTouchedIndex(-1); }

// ---- CategoryLegendRow --------------------------------------------------------------------

CategoryLegendRow::CategoryLegendRow(const CategoryRow& row, const QColor& color, const QString& share, QWidget* parent)
    : QAbstractButton(parent)
    , m_row(row)
    , m_color(color)
    , m_share(share)
{
    setObjectName(QStringLiteral("categoryLegendRow"));
    setCursor(Qt::PointingHandCursor);
    // The full name goes in the tooltip and accessible name because paintEvent may elide it.
    setToolTip(plainToolTip(row.name));
    setAccessibleName(row.name);
}

void CategoryLegendRow::setPicked(bool picked)
{
    if (picked == m_picked)
        return;
    m_picked = picked;
    update();
}

QSize CategoryLegendRow::sizeHint() const { return {240, 40}; }

void CategoryLegendRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::border, 1));
    // A picked row is filled with the skeleton colour instead of white.
    p.setBrush(m_picked ? AppColors::skeleton : QColor(Qt::white));
    p.drawRoundedRect(r, 10, 10);
    if (hasFocus())
        paintFocusFrame(&p, r, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QPointF(r.left() + 16, r.center().y()), 5, 5);

    const QString amount = money::plain(m_row.revenue) + QStringLiteral(" • ")
        + QString::number(m_row.units) + QLatin1Char('u');
    const QFont nameFont = appFont(13, 800);
    const QFont shareFont = appFont(12, 800);
    const QFont amountFont = appFont(12, 600);
    const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(amount) + 4;
    // Sized to "100%" rather than this row's share, so the share column lines up across rows.
    const qreal shareWidth = QFontMetricsF(shareFont).horizontalAdvance(QStringLiteral("100%")) + 4;
    // Laid out from the right: the amount ends 12 px from the edge, the share sits 10 px to its
    // left, and the name starts at 30 px, past the dot at 16 px. The name takes what remains,
    // clamped to zero.
    const qreal right = r.right() - 12;
    const QRectF amountBox(right - amountWidth, r.top(), amountWidth, r.height());
    const QRectF shareBox(amountBox.left() - 10 - shareWidth, r.top(), shareWidth, r.height());
    const QRectF nameBox(r.left() + 30, r.top(), qMax<qreal>(0, shareBox.left() - 8 - (r.left() + 30)), r.height());
    p.setPen(AppColors::text);
    p.setFont(nameFont);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(nameFont).elidedText(m_row.name, Qt::ElideRight, nameBox.width()));
    p.setFont(shareFont);
    p.drawText(shareBox, Qt::AlignRight | Qt::AlignVCenter, m_share);
    p.setPen(AppColors::textMuted);
    p.setFont(amountFont);
    p.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, amount);
}

// ---- SalesByCategoryCard -------------------------------------------------------------------

QString SalesByCategoryCard::rangeLine(SalesRange range)
{
    switch (range) {
    case RevenueRange::today:
        return QStringLiteral("Today's category split.");
    case RevenueRange::week:
        return QStringLiteral("Last 7 days category split.");
    case RevenueRange::month:
        return QStringLiteral("Last 30 days category split.");
    }
    // Empty for a range value outside the three cases.
    return {};
}

SalesByCategoryCard::SalesByCategoryCard(const std::optional<QString>& branchId, QWidget* parent)
    : DashboardRangeCard(parent)
    , m_state(new SalesByCategoryState(this))
{
    setObjectName(QStringLiteral("SalesByCategoryCard"));
    m_state->setBranchId(branchId);
    AppFeedback::follow(this, m_state);

    QVBoxLayout* column = buildContent(
        m_state, ui::label(QStringLiteral("Sales by Category"), ui::cardTitleStyle()), QStringLiteral("sales"));
    m_rangeLine = ui::label(QString(), ui::mutedStyle());
    column->addWidget(m_rangeLine);
    m_ring = new CategoryRing(m_state);
    column->addWidget(m_ring);
    m_empty = dashboard::emptyBox(QStringLiteral("No revenue for this range."), 176);
    m_empty->setObjectName(QStringLiteral("salesEmpty"));
    column->addWidget(m_empty);
    m_pick = ui::wrappedLabel(QString(), ui::mutedStyle());
    m_pick->setObjectName(QStringLiteral("salesPickLine"));
    m_pick->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pick);
    m_legend = new QVBoxLayout;
    m_legend->setSpacing(6);
    column->addLayout(m_legend);
    m_refreshing = ui::label(QStringLiteral("Refreshing latest data..."), ui::captionStyle());
    column->addWidget(m_refreshing);
    column->addStretch(1);
    // Runs last because widthChanged ends in refresh, which touches every member created above.
    widthChanged();
}

// Closes the state in the destructor body, which runs before Qt deletes the card's children.
SalesByCategoryCard::~SalesByCategoryCard() { m_state->close(); }

void SalesByCategoryCard::widthChanged()
{
    // Returns early while hasContent() is false.
    if (!hasContent())
        return;
    const bool desktop = isDesktop();
    // Title, pills, the line, the ring's area, then the legend's rows.
    QWidget* skeleton = dashboard::cardSkeleton(1, desktop ? 198 : 240);
    auto* column = static_cast<QVBoxLayout*>(skeleton->layout());
    for (int i = 0; i < (desktop ? 2 : 3); ++i)
        column->addWidget(new AppSkeleton(std::nullopt, 40, AppSkeleton::Shape::Rectangle, 10));
    column->addStretch(1);
    setSkeleton(skeleton);
    m_ring->setDesktop(desktop);
    // The empty box follows the same desktop and mobile split as the ring: 176 or 220 against 198
    // or 240.
    m_empty->setFixedHeight(desktop ? 176 : 220);
    refresh();
}

QString SalesByCategoryCard::pickText() const
{
    const auto& result = m_state->result();
    const int picked = m_state->touchedIndex();
    // Falls back to the prompt when there is no result or the touched index is not a valid row,
    // including -1.
    if (!result || picked < 0 || picked >= result->rows.size())
        return QStringLiteral("Tap a slice to see category revenue.");
    const CategoryRow& row = result->rows.at(picked);
    return row.name + QStringLiteral(": ") + money::plain(row.revenue) + QStringLiteral(" (")
        + dashboard::shareText(row.revenue, result->total) + QStringLiteral(")");
}

void SalesByCategoryCard::rebuildLegend()
{
    const auto& result = m_state->result();
    // Compares the whole optional result, so refreshes that only change the pick keep the existing
    // row widgets.
    if (m_legendOf == result)
        return;
    m_legendOf = result;
    for (CategoryLegendRow* row : m_legendRows)
        row->deleteLater();
    m_legendRows.clear();
    // No rows when the result is missing or its total is not positive, the same case in which the
    // empty box shows.
    if (!result || result->total <= 0)
        return;
    for (int i = 0; i < result->rows.size(); ++i) {
        const CategoryRow& row = result->rows.at(i);
        auto* legendRow
            = new CategoryLegendRow(row, dashboard::paletteColor(i), dashboard::shareText(row.revenue, result->total));
        // Captures i by value, so each row picks its own index.
        connect(legendRow, &QAbstractButton::clicked, this, [this, i] { m_state->setTouchedIndex(i); });
        m_legend->addWidget(legendRow);
        m_legendRows << legendRow;
    }
}

void SalesByCategoryCard::refresh()
{
    showState();
    m_rangeLine->setText(rangeLine(m_state->range()));
    const auto& result = m_state->result();
    // The ring needs rows and a positive total; otherwise the empty box takes its place.
    const bool chart = result && !result->rows.isEmpty() && result->total > 0;
    m_ring->setVisible(chart);
    m_empty->setVisible(!chart);
    m_pick->setVisible(chart);
    m_pick->setText(pickText());
    // The pick line turns to the normal text colour once something is picked and stays muted
    // otherwise.
    setTextColor(m_pick, m_state->touchedIndex() >= 0 ? AppColors::text : AppColors::textMuted);
    rebuildLegend();
    for (int i = 0; i < m_legendRows.size(); ++i)
        m_legendRows[i]->setPicked(i == m_state->touchedIndex());
    m_refreshing->setVisible(m_state->isLoading());
    m_ring->update();
}

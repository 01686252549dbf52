/*
 * Paints the branch's revenue curve and hosts it in a card that shows the chart, an empty box or a
 * failure view. The card's refresh reads RevenueHeatMapState's range and result and hands the
 * points to RevenueChart::setSeries. placeChart, which also runs on every resize, then sizes the
 * chart inside a sideways scroll area. The chart maps points into plotRect and animates them from
 * the heights drawn before. It keeps a touched index for its tooltip. While the tooltip shows, the
 * chart filters the Move events of every ancestor, so a scroll under a still pointer moves or
 * drops the tooltip.
 */
#include "screens/dashboard/revenue_heat_map_card.h"

#include "screens/dashboard/dashboard_values.h"
#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/glyph_tile.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "helpers/async.h"
#include "helpers/money_format.h"
#include "theme/glyphs/dashboard_glyphs.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

// ---- RevenueChart -------------------------------------------------------------------------

RevenueChart::RevenueChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("revenueChart"));
    // Tracking makes moves without a pressed button update the tooltip.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // One 0-to-1 animation drives the blend in shownY; each of its steps only repaints.
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(150);
    m_anim->setEasingCurve(QEasingCurve::Linear);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

double RevenueChart::shownY(int index) const
{
    // While the animation runs, the height blends from the one drawn before to the new one. Points
    // without an earlier height start at 0, so extra points grow up from the baseline.
    const double target = m_points.at(index).y;
    if (m_anim->state() != QAbstractAnimation::Running)
        return target;
    const double t = m_anim->currentValue().toDouble();
    const double from = m_fromY.value(index, 0.0);
    return from + (target - from) * t;
}

void RevenueChart::setSeries(const QList<RevenuePoint>& points, RevenueRange range)
{
    // An equal series and range leave the tooltip and any running animation alone.
    if (points == m_points && range == m_range)
        return;
    // The heights on screen now, mid-animation ones included, become the starting heights, so a
    // series replaced mid-way does not jump.
    QList<double> from;
    for (int i = 0; i < m_points.size(); ++i)
        from << shownY(i);
    m_fromY = from;
    m_points = points;
    m_range = range;
    // Indices into the old series mean nothing in the new one, so the tooltip goes.
    setTouched(std::nullopt);
    m_anim->stop();
    // The first series, and any series set while the chart is hidden, appear at once.
    if (!m_fromY.isEmpty() && isVisible())
        m_anim->start();
    update();
}

QStringList RevenueChart::tooltipLines() const
{
    // An index past the end of the series gives no tooltip.
    if (!m_touched || *m_touched >= m_points.size())
        return {};
    const RevenuePoint& p = m_points.at(*m_touched);
    return {p.label, money::plain(std::llround(p.y))};
}

QRectF RevenueChart::plotRect() const
{
    // Reserves leftReserved for value labels, 10 at the top, 14 at the right and bottomReserved
    // below. qMax keeps the width and height at least 1, so later divisions by them stay defined.
    return QRectF(leftReserved, 10, qMax(1, width() - leftReserved - 14), qMax(1, height() - 10 - bottomReserved()));
}

QPointF RevenueChart::pointPosition(int index) const
{
    const QRectF plot = plotRect();
    const RevenuePoint& p = m_points.at(index);
    const double x = plot.left() + p.x / dashboard::axisMaxX(m_points) * plot.width();
    // x is scaled by axisMaxX and y by axisMaxY. Negative heights are drawn on the zero line.
    const double y = plot.bottom() - qMax(0.0, shownY(index)) / dashboard::axisMaxY(m_points) * plot.height();
    return {x, y};
}

QPainterPath RevenueChart::curvePath() const
{
    QPainterPath path;
    const int n = int(m_points.size());
    if (n == 0)
        return path;
    QList<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts << pointPosition(i);
    path.moveTo(pts.first());
    // One point gives a path with no segment; paintEvent draws a dot for it instead.
    if (n == 1)
        return path;
    // Monotone cubic (Fritsch-Carlson): between two points the curve stays
    // within their values, so it never overshoots below the zero line.
    QList<double> slopes(n - 1), tangents(n);
    // Slopes are in pixels. Widget y grows downward, so a rise in revenue has a negative slope.
    for (int i = 0; i < n - 1; ++i)
        slopes[i] = (pts[i + 1].y() - pts[i].y()) / (pts[i + 1].x() - pts[i].x());
    tangents[0] = slopes[0];
    tangents[n - 1] = slopes[n - 2];
    // The tangent is 0 at a peak or valley (neighbouring slopes of opposite sign, or a flat one),
    // else the mean of both slopes.
    for (int i = 1; i < n - 1; ++i)
        tangents[i] = slopes[i - 1] * slopes[i] <= 0 ? 0.0 : (slopes[i - 1] + slopes[i]) / 2;
    for (int i = 0; i < n - 1; ++i) {
        // A flat segment gets flat ends, so it stays a straight line.
        if (slopes[i] == 0) {
            tangents[i] = tangents[i + 1] = 0;
            continue;
        }
        const double a = tangents[i] / slopes[i];
        const double b = tangents[i + 1] / slopes[i];
        const double s = a * a + b * b;
        // Tangents with a squared length over 9 are scaled back onto radius 3, which keeps the
        // segment monotone. For example, a = b = 3 gives s = 18, t ≈ 0.707 and new a ≈ 2.12.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            tangents[i] = t * a * slopes[i];
            tangents[i + 1] = t * b * slopes[i];
        }
    }
    for (int i = 0; i < n - 1; ++i) {
        // Hermite to Bezier: the control points sit a third of the way along x, offset by the
        // tangent times that third.
        const double h = (pts[i + 1].x() - pts[i].x()) / 3;
        path.cubicTo(QPointF(pts[i].x() + h, pts[i].y() + tangents[i] * h),
            QPointF(pts[i + 1].x() - h, pts[i + 1].y() - tangents[i + 1] * h), pts[i + 1]);
    }
    return path;
}

namespace {

const QFont& axisLabelFont()
{
    // Built once and shared by measuring and painting, so the measured labels match the drawn
    // ones.
    static const QFont font = appFont(11, 600);
    return font;
}

// About 34 degrees, counterclockwise on screen because Qt's y grows downward.
constexpr double hourLabelTurn = -0.6; // radians

} // namespace

int RevenueChart::bottomLabelStep() const
{
    const int n = int(m_points.size());
    if (n < 2)
        return 1;
    const QFontMetricsF fm(axisLabelFont());
    const double perPoint = plotRect().width() / dashboard::axisMaxX(m_points);
    // Turned labels lie side by side: their lines must be a text's height
    // (and a little air) apart across the slant. Upright ones need their
    // width and a gap.
    double needed = 0;
    if (m_range == RevenueRange::today) {
        // Turned labels need (height + 2) / sin(0.6) along the axis. A 15 px line needs about 30
        // px per label.
        needed = (fm.height() + 2) / std::sin(-hourLabelTurn);
    } else {
        for (const RevenuePoint& point : m_points)
            needed = qMax(needed, fm.horizontalAdvance(point.label) + 8);
    }
    // Points per label, rounded up. The 1e-9 keeps an exact fit such as 2.0000000001 at 2 rather
    // than 3.
    int step = qMax(1, int(std::ceil(needed / perPoint - 1e-9)));
    // When the range's own rule rejects a step of 1 for this count, at least every second label
    // shows.
    if (!dashboard::showsBottomLabel(m_range, n, 1))
        step = qMax(step, 2);
    // Steps that divide a day or a month's pairs evenly read best.
    for (int even : {1, 2, 3, 4, 6, 8, 12})
        if (step <= even)
            return even;
    return step;
}

bool RevenueChart::showsBottomLabel(int index) const
{
    // Labels show on multiples of the step, starting at index 0.
    return index >= 0 && index < m_points.size() && index % bottomLabelStep() == 0;
}

QTransform RevenueChart::labelTransform(int index) const
{
    const QPointF at = pointPosition(index);
    QTransform t;
    if (m_range == RevenueRange::today) {
        // Turned, ending at the hour's line.
        t.translate(at.x(), plotRect().bottom() + 10);
        t.rotateRadians(hourLabelTurn);
    } else {
        // Upright labels hang 6 px under the plot, centred on the point by labelBox.
        t.translate(at.x(), plotRect().bottom() + 6);
    }
    return t;
}

QRectF RevenueChart::labelBox(int index) const
{
    const QFontMetricsF fm(axisLabelFont());
    // 2 px wider than the text.
    const double w = fm.horizontalAdvance(m_points.at(index).label) + 2;
    if (m_range == RevenueRange::today)
        return QRectF(-w, -fm.height() / 2, w, fm.height());
    return QRectF(-w / 2, 0, w, fm.height());
}

QList<QPolygonF> RevenueChart::bottomLabelShapes() const
{
    QList<QPolygonF> shapes;
    // Uses the same transform and box as paintEvent, so the shapes are those of the drawn labels.
    for (int i = 0; i < m_points.size(); ++i)
        if (showsBottomLabel(i))
            shapes << labelTransform(i).map(QPolygonF(labelBox(i)));
    return shapes;
}

void RevenueChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const double top = dashboard::axisMaxY(m_points);
    const double step = dashboard::gridStepY(m_points);
    const QColor gridColor = AppColors::border;
    p.setFont(axisLabelFont());

    // Horizontal grid lines and the left labels.
    for (double v = 0; v <= top + 1e-9 && step > 0; v += step) {
        const double y = plot.bottom() - v / top * plot.height();
        p.setPen(QPen(gridColor, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // Only whole values get a label; fractional steps leave their lines bare.
        if (std::fabs(v - std::round(v)) < 0.001) {
            p.setPen(AppColors::textMuted);
            p.drawText(QRectF(0, y - 8, leftReserved - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                QString::number(qint64(std::llround(v))));
        }
    }
    // Vertical lines at the points, and their labels.
    const int n = int(m_points.size());
    // Every point gets a vertical line; only every step-th gets a label.
    for (int i = 0; i < n; ++i) {
        const QPointF at = pointPosition(i);
        p.setPen(QPen(gridColor, 1));
        p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
        if (!showsBottomLabel(i))
            continue;
        p.setPen(AppColors::textMuted);
        p.save();
        // Passing true combines the label's transform with the painter's own.
        p.setTransform(labelTransform(i), true);
        p.drawText(labelBox(i), Qt::AlignCenter, m_points.at(i).label);
        p.restore();
    }
    p.setPen(QPen(AppColors::withAlpha(AppColors::textMuted, 0.35), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    if (n == 0)
        return;
    const QPainterPath curve = curvePath();
    // Two or more points: the curve is closed down to the plot's bottom and filled with a yellow
    // fade, 35% at the top and 6% at the bottom, then stroked.
    if (n >= 2) {
        QPainterPath area = curve;
        area.lineTo(pointPosition(n - 1).x(), plot.bottom());
        area.lineTo(pointPosition(0).x(), plot.bottom());
        area.closeSubpath();
        QLinearGradient fade(plot.topLeft(), plot.bottomLeft());
        fade.setColorAt(0, AppColors::withAlpha(dashboard::yellow, 0.35));
        fade.setColorAt(1, AppColors::withAlpha(dashboard::yellow, 0.06));
        p.fillPath(area, fade);
        p.setPen(QPen(dashboard::yellow, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(curve);
    } else {
        // A single point is drawn as a dot.
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(dashboard::yellow);
        p.drawEllipse(pointPosition(0), 5, 5);
    }

    // The tooltip of the touched point.
    const QStringList lines = tooltipLines();
    if (lines.isEmpty())
        return;
    // Non-empty lines mean m_touched is set and in range.
    const QPointF spot = pointPosition(*m_touched);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(dashboard::yellow);
    p.drawEllipse(spot, 5, 5);
    const QFont tipFont = appFont(12, 800);
    const QFontMetricsF fm(tipFont);
    const double textWidth = qMax(fm.horizontalAdvance(lines[0]), fm.horizontalAdvance(lines[1]));
    // The box is at most 120 wide; longer lines are elided below.
    const double boxWidth = qMin(120.0, textWidth + 20);
    const double boxHeight = fm.height() * 2 + 14;
    QRectF box(spot.x() - boxWidth / 2, spot.y() - boxHeight - 10, boxWidth, boxHeight);
    // The box sits above the point, and moves below it when it would leave the top.
    if (box.top() < 0)
        box.moveTop(spot.y() + 10);
    // Kept within the widget's width.
    box.moveLeft(qBound(0.0, box.left(), width() - boxWidth));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x11, 0x18, 0x27));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(Qt::white);
    p.setFont(tipFont);
    const QRectF inner = box.adjusted(6, 7, -6, -7);
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), fm.height()), Qt::AlignCenter,
        fm.elidedText(lines[0], Qt::ElideRight, inner.width()));
    p.drawText(QRectF(inner.left(), inner.top() + fm.height(), inner.width(), fm.height()), Qt::AlignCenter,
        fm.elidedText(lines[1], Qt::ElideRight, inner.width()));
}

void RevenueChart::touchAt(const QPointF& pos)
{
    std::optional<int> next;
    if (!m_points.isEmpty()) {
        const QRectF plot = plotRect();
        // Turns the pointer's x into axis units and asks dashboard::nearestPoint for the point
        // there. An empty series clears the tooltip.
        const double perUnit = plot.width() / dashboard::axisMaxX(m_points);
        const double x = (pos.x() - plot.left()) / perUnit;
        next = dashboard::nearestPoint(m_points, x, perUnit, 10);
    }
    setTouched(next);
}

void RevenueChart::setTouched(std::optional<int> index)
{
    if (index == m_touched)
        return;
    const bool wasShown = m_touched.has_value();
    m_touched = index;
    // Ancestors are watched only while a tooltip shows: the filters are installed when one appears
    // and removed when it goes.
    if (wasShown != m_touched.has_value())
        watchAncestors(m_touched.has_value());
    update();
}

void RevenueChart::followPointer()
{
    if (!m_touched)
        return;
    const QPoint global = QCursor::pos();
    // Hit-tests the window at the cursor. When the chart or one of its children is under it, the
    // tooltip moves to the point there; otherwise it goes.
    QWidget* top = window();
    QWidget* under = top->childAt(top->mapFromGlobal(global));
    if (under == this || (under && isAncestorOf(under)))
        touchAt(mapFromGlobal(global));
    else
        setTouched(std::nullopt);
}

void RevenueChart::watchAncestors(bool watch)
{
    // Removes every filter installed before. QPointer skips ancestors already destroyed.
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    if (!watch)
        return;
    // Each ancestor up to the window gets a filter, so a move anywhere above the chart reaches
    // eventFilter.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

bool RevenueChart::eventFilter(QObject* watched, QEvent* event)
{
    // Only Move events matter, and only with a tooltip. Every event still passes on.
    if (event->type() == QEvent::Move && m_touched)
        followPointer();
    return QWidget::eventFilter(watched, event);
}

void RevenueChart::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The chart's own moves, such as its strip scrolling, follow the pointer too.
    followPointer();
}

void RevenueChart::mouseMoveEvent(QMouseEvent* event) { touchAt(event->position()); }

void RevenueChart::mousePressEvent(QMouseEvent* event) { touchAt(event->position()); }

void RevenueChart::leaveEvent(QEvent*) { setTouched(std::nullopt); }

// ---- RevenueHeatMapCard -----------------------------------------------------------------------

QString RevenueHeatMapCard::explanation(RevenueRange range)
{
    switch (range) {
    case RevenueRange::today:
        return QStringLiteral("Hourly revenue for today.");
    case RevenueRange::week:
        return QStringLiteral("Daily revenue from week start to today.");
    case RevenueRange::month:
        return QStringLiteral("Daily revenue from month start to today.");
    }
    // A value outside the three gives an empty text.
    return {};
}

RevenueHeatMapCard::RevenueHeatMapCard(const std::optional<QString>& branchId, QWidget* parent)
    : DashboardRangeCard(parent)
    , m_state(new RevenueHeatMapState(this))
{
    setObjectName(QStringLiteral("RevenueHeatMapCard"));
    m_state->setBranchId(branchId);
    AppFeedback::follow(this, m_state);

    // Everything below goes into the column buildContent returns, in display order.
    QVBoxLayout* column = buildContent(
        m_state, ui::label(QStringLiteral("Revenue Heat Map"), ui::cardTitleStyle()), QStringLiteral("revenue"));
    m_explanation = ui::label(QString(), ui::mutedStyle());
    m_explanation->setObjectName(QStringLiteral("revenueExplanation"));
    column->addWidget(m_explanation);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("revenueChartScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Not resizable: placeChart fixes the chart's size, and a chart wider than the viewport
    // scrolls sideways.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_chart = new RevenueChart;
    m_scroll->setWidget(m_chart);
    m_chart->setAutoFillBackground(false); // setWidget turns it on
    column->addWidget(m_scroll);
    // The empty box and the failure view take the chart's height.
    m_empty = dashboard::emptyBox(QStringLiteral("No revenue data available for this range."), chartHeight());
    m_empty->setObjectName(QStringLiteral("revenueEmpty"));
    column->addWidget(m_empty);
    m_loadError = new LoadFailureView(m_state);
    m_loadError->setObjectName(QStringLiteral("revenueLoadError"));
    m_loadError->setMinimumHeight(chartHeight());
    column->addWidget(m_loadError);

    m_hint = ui::label(QString(), ui::captionStyle());
    m_hint->setObjectName(QStringLiteral("revenueHint"));
    column->addWidget(m_hint);

    // The total: a box at the right from 768 px, a full-width row below.
    m_totalWide = new QWidget;
    auto* wideRow = new QHBoxLayout(m_totalWide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->addStretch(1);
    auto* box = new CardPanel(CardPanel::Tone::muted);
    box->setObjectName(QStringLiteral("revenueTotalBox"));
    box->setRadius(14);
    box->setPadding(QMargins(12, 10, 14, 10));
    auto* boxRow = new QHBoxLayout;
    boxRow->setSpacing(12);
    boxRow->addWidget(new GlyphTile(glyph::CurrencyExchange, 38, AppColors::withAlpha(dashboard::yellow, 0.35),
        AppColors::text, 10));
    auto* boxText = new QVBoxLayout;
    boxText->setSpacing(2);
    m_totalWideLabel = ui::label(QString(), ui::captionStyle());
    m_totalWideAmount = ui::label(QString(), ui::cardTitleStyle().withSize(18));
    m_totalWideAmount->setObjectName(QStringLiteral("revenueTotalAmount"));
    boxText->addWidget(m_totalWideLabel);
    boxText->addWidget(m_totalWideAmount);
    boxRow->addLayout(boxText, 1);
    box->bodyLayout()->addLayout(boxRow);
    wideRow->addWidget(box, 1);
    column->addWidget(m_totalWide);

    // The narrow form of the total; refresh shows either this or the box, by width.
    m_totalRow = new QWidget;
    auto* row = new QHBoxLayout(m_totalRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_totalRowLabel = ui::label(QString(), ui::mutedStyle());
    m_totalRowAmount = ui::label(QString(), ui::strongStyle().withSize(16));
    m_totalRowAmount->setObjectName(QStringLiteral("revenueTotalAmount"));
    row->addWidget(m_totalRowLabel);
    row->addStretch(1);
    row->addWidget(m_totalRowAmount);
    column->addWidget(m_totalRow);
    // Builds the skeleton and sets the sizes for the starting width.
    widthChanged();
}

// Closes the state before the card goes.
RevenueHeatMapCard::~RevenueHeatMapCard() { m_state->close(); }

void RevenueHeatMapCard::widthChanged()
{
    if (!hasContent())
        return;
    // Title, pills, the line, the chart's block, the hint and the total.
    QWidget* skeleton = dashboard::cardSkeleton(1, chartHeight());
    // The skeleton's layout is used as a column; the hint and total skeletons go under its blocks.
    auto* column = static_cast<QVBoxLayout*>(skeleton->layout());
    column->addWidget(new AppSkeleton(180, 12, AppSkeleton::Shape::Rectangle, 6));
    column->addWidget(new AppSkeleton(std::nullopt, 56, AppSkeleton::Shape::Rectangle, 14));
    setSkeleton(skeleton);
    const double w = windowWidth();
    // The total box may be 390 wide from 1180 px, otherwise 340.
    m_totalWide->findChild<CardPanel*>(QStringLiteral("revenueTotalBox"))->setMaximumWidth(w >= 1180 ? 390 : 340);
    // chartHeight changes with the desktop threshold, so the heights follow it.
    m_empty->setFixedHeight(chartHeight());
    m_loadError->setMinimumHeight(chartHeight());
    // Re-lays everything for the new width.
    refresh();
}

void RevenueHeatMapCard::resizeEvent(QResizeEvent* event)
{
    DashboardCardShell::resizeEvent(event);
    // The chart's width follows the card's.
    placeChart();
}

void RevenueHeatMapCard::placeChart()
{
    const QMargins pad = padding();
    // The width inside the card's padding.
    const double available = width() - pad.left() - pad.right();
    const int count = int(m_chart->points().size());
    // chartWidthFor gives the width that the range and point count ask for.
    int chartWidth = int(dashboard::chartWidthFor(m_state->range(), count, available));
    // From tablet widths the chart fits the card: its columns narrow and the
    // labels thin out rather than the strip scrolling sideways. Narrower
    // windows keep the scrolling strip.
    if (windowWidth() >= 768)
        chartWidth = qMax(1, qMin(chartWidth, int(std::floor(available))));
    m_chart->setFixedSize(chartWidth, chartHeight());
    const bool scrolls = chartWidth > available;
    // The scroll area grows by the scrollbar's height only when the chart is wider than the
    // viewport.
    m_scroll->setFixedHeight(chartHeight() + (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0));
}

void RevenueHeatMapCard::refresh()
{
    showState();
    const RevenueRange range = m_state->range();
    m_explanation->setText(explanation(range));
    // A result of another range never stands under this range's pill.
    const bool failed = m_state->loadFailed();
    // On failure, a kept result is treated as absent.
    const auto& result = failed ? std::optional<RevenueResult>() : m_state->result();
    const bool hasPoints = result && !result->points.isEmpty();
    // Without a result, an empty series clears the chart.
    m_chart->setSeries(result ? result->points : QList<RevenuePoint>(), range);
    // Without a failure, either the chart or the empty box shows; a failure hides both, and the
    // hint and totals too.
    m_scroll->setVisible(!failed && hasPoints);
    m_empty->setVisible(!failed && !hasPoints);
    m_hint->setVisible(!failed);
    m_hint->setText(m_state->isLoading() ? QStringLiteral("Refreshing latest data...")
                                         : QStringLiteral("Tap chart to inspect values."));
    // Without a result, the label reads "Total" and the amount 0.
    const QString label = result ? result->label : QStringLiteral("Total");
    const QString amount = money::plain(result ? result->total : 0);
    m_totalWideLabel->setText(label);
    m_totalWideAmount->setText(amount);
    m_totalRowLabel->setText(label);
    m_totalRowAmount->setText(amount);
    const bool wide = windowWidth() >= 768;
    m_totalWide->setVisible(!failed && wide);
    m_totalRow->setVisible(!failed && !wide);
    // Runs after setSeries, because placeChart sizes the chart by its point count.
    placeChart();
}

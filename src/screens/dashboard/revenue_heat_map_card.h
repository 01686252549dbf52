#pragma once

// The revenue heat map card: the branch's revenue by hour for today, or by
// day from the start of the week or the month, as a curve with a filled area,
// the range's total under it and a tooltip for the point under the pointer.

#include "screens/dashboard/dashboard_card_shell.h"
#include "screens/dashboard/dashboard_card_state.h"
#include "widgets/load_failure_view.h"

#include <QPointer>
#include <QVariantAnimation>

#include <optional>

class ChipTabBar;
class PlainLabel;
class QScrollArea;
class QStackedWidget;

// The painted chart: grid, axis labels, the curve (monotone between points,
// so it never dips below 0) and the tooltip of the touched point.
class RevenueChart : public QWidget {
    Q_OBJECT
public:
    explicit RevenueChart(QWidget* parent = nullptr);

    void setSeries(const QList<RevenuePoint>& points, RevenueRange range);
    const QList<RevenuePoint>& points() const { return m_points; }
    // The point whose tooltip shows; none when none does.
    std::optional<int> touchedIndex() const { return m_touched; }
    // The tooltip's two lines ("2PM", "PKR 1200"); empty without one.
    QStringList tooltipLines() const;

    // Geometry, in this widget's coordinates.
    QRectF plotRect() const;
    QPointF pointPosition(int index) const;
    // The curve through the points (for tests: it stays within the plot).
    QPainterPath curvePath() const;
    // Every how many points a bottom label shows: 1 while the labels have
    // room, more when the chart is narrow for its points (the month shows
    // every second label from 15 days).
    int bottomLabelStep() const;
    // The outlines of the bottom labels drawn, left to right (turned for
    // today's hours), in this widget's coordinates.
    QList<QPolygonF> bottomLabelShapes() const;

    static constexpr int leftReserved = 52;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void touchAt(const QPointF& pos);
    void setTouched(std::optional<int> index);
    // The chart moved under a pointer that did not (the page or the chart's
    // own strip scrolled): the tooltip follows the pointer or goes.
    void followPointer();
    void watchAncestors(bool watch);
    int bottomReserved() const { return m_range == RevenueRange::today ? 52 : 34; }
    bool showsBottomLabel(int index) const;
    // Where the label of `index` is drawn: the painter's transform and the
    // text's box in it.
    QTransform labelTransform(int index) const;
    QRectF labelBox(int index) const;

    double shownY(int index) const;

    QList<RevenuePoint> m_points;
    RevenueRange m_range = RevenueRange::today;
    std::optional<int> m_touched;
    // While a tooltip shows: the widgets whose moves carry the chart.
    QList<QPointer<QWidget>> m_watched;
    // A new series moves from the values drawn before over 150 ms.
    QList<double> m_fromY;
    QVariantAnimation* m_anim;
};

class RevenueHeatMapCard : public DashboardRangeCard {
    Q_OBJECT
public:
    explicit RevenueHeatMapCard(const std::optional<QString>& branchId = std::nullopt, QWidget* parent = nullptr);
    ~RevenueHeatMapCard() override;

    RevenueHeatMapState* state() const { return m_state; }
    RevenueChart* chart() const { return m_chart; }
    // In place of the chart and the total while the chosen range could not be loaded.
    LoadFailureView* loadError() const { return m_loadError; }

    static inline const QString& loadFailedText = RevenueHeatMapState::loadFailedText;

    static QString explanation(RevenueRange range);
    int chartHeight() const { return isDesktop() ? 196 : 250; }

protected:
    void widthChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh() override;
    void placeChart();

    RevenueHeatMapState* m_state;
    PlainLabel* m_explanation;
    QScrollArea* m_scroll;
    RevenueChart* m_chart;
    CardPanel* m_empty;
    LoadFailureView* m_loadError;
    PlainLabel* m_hint;
    QWidget* m_totalWide;
    PlainLabel* m_totalWideLabel;
    PlainLabel* m_totalWideAmount;
    QWidget* m_totalRow;
    PlainLabel* m_totalRowLabel;
    PlainLabel* m_totalRowAmount;
};

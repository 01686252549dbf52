#pragma once

// The dashboard: today's four summary tiles of the branch (revenue, orders,
// satisfaction, cancellations) refreshed every 20 seconds, the revenue heat
// map under them, and the sales by category and top sellers cards. The logic
// lives in DashboardState and the cards' states.

#include <QWidget>

class AppSkeleton;
class DashboardState;
class LoadFailureView;
class MetricCard;
class QBoxLayout;
class QGridLayout;
class RevenueHeatMapCard;
class SalesByCategoryCard;
class ScreenBody;
class TopSellersLiveCard;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget* parent = nullptr);
    ~DashboardScreen() override;

    DashboardState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    RevenueHeatMapCard* revenueCard() const { return m_revenue; }
    SalesByCategoryCard* salesCard() const { return m_sales; }
    TopSellersLiveCard* sellersCard() const { return m_sellers; }
    QList<MetricCard*> metricCards() const { return m_tiles; }
    QList<AppSkeleton*> metricSkeletons() const { return m_skeletons; }
    QGridLayout* metricGrid() const { return m_grid; }
    // Under the tiles when no figures could be loaded.
    LoadFailureView* failureView() const { return m_failure; }
    QBoxLayout* insights() const { return m_insights; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();

    DashboardState* m_state;
    ScreenBody* m_body;
    LoadFailureView* m_failure = nullptr;
    QGridLayout* m_grid;
    QList<MetricCard*> m_tiles;
    QList<AppSkeleton*> m_skeletons;
    RevenueHeatMapCard* m_revenue;
    QBoxLayout* m_insights;
    SalesByCategoryCard* m_sales;
    TopSellersLiveCard* m_sellers;
    bool m_started = false;
    int m_layoutClass = -1;
};

/*
 * Builds the dashboard page and mirrors DashboardState onto it. Four metric tiles, each paired
 * with a skeleton in the same grid cell, sit above a failure view, the revenue heat-map card, and
 * the sales and top-seller cards in one box. The state's changed signal calls refresh, which
 * copies the subtitle and figures into the tiles and shows either tiles or skeletons.
 * branchChanged passes the branch on to each card's state. Loading starts at the first show, and
 * later shows only recheck the branch. relayout places the tiles and sets the box's direction from
 * the window width, rebuilding only when the width class changes.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/dashboard_values.h"
#include "screens/dashboard/revenue_heat_map_card.h"
#include "screens/dashboard/sales_by_category_card.h"
#include "screens/dashboard/top_sellers_live_card.h"
#include "theme/app_theme.h"
#include "helpers/async.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_feedback.h"
#include "widgets/app_skeleton.h"
#include "widgets/app_top_bar.h"
#include "widgets/load_failure_view.h"
#include "widgets/metric_card.h"
#include "widgets/screen_body.h"
#include "theme/glyphs/dashboard_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// One tile's fixed title, glyph and accent colour. refresh pairs tiles with
// DashboardState::metrics by index, so kTileLooks keeps the metrics' order.
struct TileLook {
    const char* title;
    AppGlyph glyph;
    QColor color;
};

// Banknote green, shopping bag amber, star outline orange, cancel outline red.
const TileLook kTileLooks[4] = {
    {"Total Revenue", glyph::Banknote, QColor(0x16, 0xA3, 0x4A)},
    {"Orders Today", glyph::Bag, QColor(0xF5, 0x9E, 0x0B)},
    {"Satisfaction", glyph::StarOutline, QColor(0xFF, 0x57, 0x22)},
    {"Cancelled", glyph::CancelOutline, QColor(0xDC, 0x26, 0x26)},
};

} // namespace

DashboardScreen::DashboardScreen(QWidget* parent)
    : QWidget(parent)
    , m_state(new DashboardState(this))
{
    setObjectName(QStringLiteral("DashboardScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new ScreenBody(QStringLiteral("Dashboard"), DrawerDest::dashboard);
    m_body->scaffold()->setResizeToAvoidBottomInset(false);
    outer->addWidget(m_body);
    AppFeedback::follow(this, m_state);

    QVBoxLayout* content = m_body->contentLayout();
    content->setSpacing(12);
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("dashboardMetricGrid"));
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        const TileLook look = kTileLooks[i];
        // The tile's background is its accent at 12% alpha. Value and badge start empty until
        // refresh fills them.
        auto* tile = new MetricCard(look.glyph, AppColors::withAlpha(look.color, 0.12), look.color,
            QString::fromLatin1(look.title), QString(), QString(), dashboard::grey);
        tile->setObjectName(QStringLiteral("dashboardMetric%1").arg(i));
        m_tiles << tile;
        // Each skeleton later shares its tile's grid cell, and refresh shows exactly one of the
        // two.
        auto* skeleton = new AppSkeleton(std::nullopt, 112, AppSkeleton::Shape::Rectangle, 18);
        skeleton->setObjectName(QStringLiteral("dashboardMetricSkeleton"));
        m_skeletons << skeleton;
    }
    // The tiles and skeletons enter m_grid only in relayout, which the constructor calls below.
    content->addWidget(grid);
    m_failure = new LoadFailureView(m_state);
    m_failure->setObjectName(QStringLiteral("dashboardLoadError"));
    content->addWidget(m_failure);

    // The cards take the branch known now. Later branches reach them through the branchChanged
    // connection below.
    m_revenue = new RevenueHeatMapCard(m_state->branchId());
    content->addWidget(m_revenue);

    auto* insights = new QWidget;
    insights->setObjectName(QStringLiteral("dashboardInsights"));
    m_insights = new QBoxLayout(QBoxLayout::LeftToRight, insights);
    m_insights->setContentsMargins(0, 0, 0, 0);
    m_insights->setSpacing(12);
    m_sales = new SalesByCategoryCard(m_state->branchId());
    m_sellers = new TopSellersLiveCard(m_state->branchId());
    m_insights->addWidget(m_sales, 1, Qt::AlignTop);
    m_insights->addWidget(m_sellers, 1, Qt::AlignTop);
    content->addWidget(insights);

    connect(m_state, &DashboardState::changed, this, &DashboardScreen::refresh);
    // The chart's figures change only on a choice, except after its chosen
    // range failed to load: the page's refresh tries that range again.
    RevenueHeatMapState* revenue = m_revenue->state();
    connect(m_state->refreshTimer(), &ClockTimer::timeout, revenue, [revenue] { spawnDetached(revenue->retryLoad()); });
    connect(m_state, &DashboardState::branchChanged, this, [this](const std::optional<QString>& id) {
        m_revenue->state()->setBranchId(id);
        m_sales->state()->setBranchId(id);
        m_sellers->state()->setBranchId(id);
    });
    // Places the tiles for the current width, then fills them from the state before the first
    // show.
    relayout();
    refresh();
}

DashboardScreen::~DashboardScreen()
{
    // Stops the state's refresh timer and branch selection, so no further load starts once the
    // screen goes.
    m_state->close();
}

void DashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
    // After the first show, a show only asks the selection to settle its branch again. The states
    // are never started twice.
    if (m_started) {
        m_state->recheckBranch();
        return;
    }
    m_started = true;
    // Started once shown: the first summary load goes out after this frame.
    m_state->start();
    // The cards' states start together with the page's own.
    m_revenue->state()->start();
    m_sales->state()->start();
    m_sellers->state()->start();
}

void DashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DashboardScreen::relayout()
{
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    const dashboard::MetricGridLayout grid = dashboard::metricGridLayout(w);
    const int layoutClass = grid.rowHeight; // one per width class
    // Resizes within the same width class leave the grid untouched.
    if (layoutClass == m_layoutClass)
        return;
    m_layoutClass = layoutClass;
    m_grid->setHorizontalSpacing(grid.gap);
    m_grid->setVerticalSpacing(grid.gap);
    for (int i = 0; i < 4; ++i) {
        // Tile i goes to row i / columns: with 2 columns, tiles 0 and 1 fill row 0 and tiles 2 and
        // 3 fill row 1.
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        // Removing before adding keeps each widget in only its new cell.
        m_grid->removeWidget(m_tiles[i]);
        m_grid->removeWidget(m_skeletons[i]);
        m_grid->addWidget(m_tiles[i], row, column);
        m_grid->addWidget(m_skeletons[i], row, column);
        m_tiles[i]->setFixedHeight(grid.rowHeight);
        m_skeletons[i]->setFixedHeight(grid.rowHeight);
    }
    // Columns past the current count get no stretch, so columns left empty by a wider class take
    // no space.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < grid.columns ? 1 : 0);
    m_insights->setDirection(
        dashboard::insightsSideBySide(w) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DashboardScreen::refresh()
{
    m_body->topBar()->setSubtitle(m_state->subtitle());
    const bool skeleton = m_state->showsSkeleton();
    const QList<DashboardState::Metric> metrics = m_state->metrics();
    // metrics() returns four entries in both of its cases. The values are set even while hidden,
    // so they are ready when the skeletons go.
    for (int i = 0; i < 4; ++i) {
        m_skeletons[i]->setVisible(skeleton);
        m_tiles[i]->setVisible(!skeleton);
        const DashboardState::Metric& m = metrics.at(i);
        m_tiles[i]->setValue(m.value);
        m_tiles[i]->setBadge(m.badge);
        m_tiles[i]->setBadgeColor(m.badgeColor);
    }
}

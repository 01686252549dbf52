/*
 * Sends the dashboard summary and the three period-based figure lists to AdminApiService and
 * returns its tasks unchanged. The heatmap, top sellers and sales by category each take one
 * DashboardPeriodQuery holding a branch id and a period wire name, while the summary takes the
 * branch id alone.
 */
#include "client/dashboard_api_handler.h"

#include "client/admin_api_service.h"
#include "client/dashboard_requests.h"

DashboardApiHandler& DashboardApiHandler::instance()
{
    static DashboardApiHandler handler;
    return handler;
}

QCoro::Task<Json> DashboardApiHandler::fetchDashboardSummary(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchDashboardSummary(std::move(accessToken), std::move(branchId));
}

QCoro::Task<QList<Json>> DashboardApiHandler::fetchRevenueHeatmap(QString accessToken, DashboardPeriodQuery query)
{
    return AdminApiService::instance().fetchRevenueHeatmap(std::move(accessToken), std::move(query));
}

QCoro::Task<QList<Json>> DashboardApiHandler::fetchTopSellers(QString accessToken, DashboardPeriodQuery query)
{
    return AdminApiService::instance().fetchTopSellers(std::move(accessToken), std::move(query));
}

QCoro::Task<QList<Json>> DashboardApiHandler::fetchSalesByCategory(QString accessToken, DashboardPeriodQuery query)
{
    return AdminApiService::instance().fetchSalesByCategory(std::move(accessToken), std::move(query));
}

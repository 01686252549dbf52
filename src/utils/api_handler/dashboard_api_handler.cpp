/*
 * Each dashboard method returns the AdminApiService task of the same name directly, without
 * awaiting it, so the results and errors are the service's own. instance() creates the handler on
 * first use.
 */
#include "utils/api_handler/dashboard_api_handler.h"

DashboardApiHandler& DashboardApiHandler::instance()
{
    static DashboardApiHandler handler;
    return handler;
}

QCoro::Task<Json> DashboardApiHandler::fetchDashboardSummary(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchDashboardSummary(std::move(accessToken), std::move(branchId));
}

// branchId and period keep the service's order. Swapping these two QStrings would still compile.
QCoro::Task<QList<Json>> DashboardApiHandler::fetchRevenueHeatmap(QString accessToken, QString branchId, QString period)
{
    return AdminApiService::instance().fetchRevenueHeatmap(
        std::move(accessToken), std::move(branchId), std::move(period));
}

QCoro::Task<QList<Json>> DashboardApiHandler::fetchTopSellers(QString accessToken, QString branchId, QString period)
{
    return AdminApiService::instance().fetchTopSellers(std::move(accessToken), std::move(branchId), std::move(period));
}

QCoro::Task<QList<Json>> DashboardApiHandler::fetchSalesByCategory(
    QString accessToken, QString branchId, QString period)
{
    return AdminApiService::instance().fetchSalesByCategory(
        std::move(accessToken), std::move(branchId), std::move(period));
}

#pragma once

#include "client/dashboard_requests.h"

// The dashboard figures.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class DashboardApiHandler {
public:
    static DashboardApiHandler& instance();

    QCoro::Task<Json> fetchDashboardSummary(QString accessToken, QString branchId);
    QCoro::Task<QList<Json>> fetchRevenueHeatmap(QString accessToken, DashboardPeriodQuery query);
    QCoro::Task<QList<Json>> fetchTopSellers(QString accessToken, DashboardPeriodQuery query);
    QCoro::Task<QList<Json>> fetchSalesByCategory(QString accessToken, DashboardPeriodQuery query);

private:
    DashboardApiHandler() = default;
};

#pragma once

// Parameters of the dashboard operations.

#include "client/api_operation.h"

struct DashboardPeriodQuery {
    QString branchId;
    QString period; // the period's wire name ("TODAY", "WEEK", ...)
};

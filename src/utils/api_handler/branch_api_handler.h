/*
 * Callers reach the single handler only through instance(), because the default constructor is
 * private.
 */
#pragma once

#include "services/admin_api_service.h"

// Branch calls, forwarded unchanged to AdminApiService.
class BranchApiHandler {
public:
    static BranchApiHandler& instance();

    QCoro::Task<QList<Json>> fetchBranches(QString accessToken);
    QCoro::Task<QList<Json>> fetchAccessibleBranches(QString accessToken);

private:
    BranchApiHandler() = default;
};

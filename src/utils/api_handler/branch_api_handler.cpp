/*
 * Each method returns the matching AdminApiService task directly, without awaiting it. instance()
 * builds the handler on its first call as a function-local static.
 */
#include "utils/api_handler/branch_api_handler.h"

BranchApiHandler& BranchApiHandler::instance()
{
    static BranchApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> BranchApiHandler::fetchBranches(QString accessToken)
{
    return AdminApiService::instance().fetchBranches(std::move(accessToken));
}

QCoro::Task<QList<Json>> BranchApiHandler::fetchAccessibleBranches(QString accessToken)
{
    return AdminApiService::instance().fetchAccessibleBranches(std::move(accessToken));
}

/*
 * Forwards the branch calls (the branch lists, branch activity, delivery settings and opening
 * slots) to AdminApiService; each method is a plain pass-through that returns the service's task
 * unchanged. The handler holds no data of its own, so the service singleton is the only state in
 * play; instance() creates the handler once, on first use. Arguments taken by value are moved into
 * the service call.
 */
#include "client/branch_api_handler.h"

#include "client/admin_api_service.h"
#include "client/branch_requests.h"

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

QCoro::Task<Json> BranchApiHandler::fetchDeliverySettings(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchDeliverySettings(std::move(accessToken), std::move(branchId));
}

QCoro::Task<Json> BranchApiHandler::updateDeliverySettings(QString accessToken, DeliverySettingsUpdate settings)
{
    // The branch id travels inside DeliverySettingsUpdate here, not as a separate argument.
    return AdminApiService::instance().updateDeliverySettings(std::move(accessToken), std::move(settings));
}

QCoro::Task<Json> BranchApiHandler::fetchOpeningSlots(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchOpeningSlots(std::move(accessToken), std::move(branchId));
}

QCoro::Task<Json> BranchApiHandler::updateOpeningSlots(
    QString accessToken, QString branchId, const QList<Json>& openingSlots)
{
    return AdminApiService::instance().updateOpeningSlots(std::move(accessToken), std::move(branchId), openingSlots);
}

QCoro::Task<Json> BranchApiHandler::updateBranchActive(QString accessToken, QString branchId, bool isActive)
{
    // isActive is a plain bool and goes on as given.
    return AdminApiService::instance().updateBranchActive(std::move(accessToken), std::move(branchId), isActive);
}

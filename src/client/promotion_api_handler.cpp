/*
 * Implements the branch banner calls as plain forwards: each method moves its by-value arguments
 * into the same-named operation of the AdminApiService singleton and returns that operation's task
 * without awaiting it. Awaiting, and any error it raises, happens at the caller, and no state is
 * kept here.
 */
#include "client/promotion_api_handler.h"

#include "client/admin_api_service.h"
#include "client/promotion_requests.h"

// A function-local static is built on the first call and reused for the life of the process.
PromotionApiHandler& PromotionApiHandler::instance()
{
    static PromotionApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> PromotionApiHandler::fetchManageBranchBanners(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchManageBranchBanners(std::move(accessToken), std::move(branchId));
}

// The payload is passed on by const reference; the other arguments are moved.
QCoro::Task<Json> PromotionApiHandler::createBranchBannerMultipart(
    QString accessToken, QString branchId, const Json& payload, QByteArray pngBytes)
{
    return AdminApiService::instance().createBranchBannerMultipart(
        std::move(accessToken), std::move(branchId), payload, std::move(pngBytes));
}

QCoro::Task<Json> PromotionApiHandler::updateBranchBannerMultipart(QString accessToken, BranchBannerUpdate update)
{
    return AdminApiService::instance().updateBranchBannerMultipart(std::move(accessToken), std::move(update));
}

QCoro::Task<void> PromotionApiHandler::deleteBranchBanner(QString accessToken, BranchBannerRef banner)
{
    return AdminApiService::instance().deleteBranchBanner(std::move(accessToken), std::move(banner));
}

// The banner ids come before the branch id here, the same order the service takes them in.
QCoro::Task<QList<Json>> PromotionApiHandler::bulkUpdateBranchBannerDisplayOrder(
    QString accessToken, QStringList bannerIds, QString branchId)
{
    return AdminApiService::instance().bulkUpdateBranchBannerDisplayOrder(
        std::move(accessToken), std::move(bannerIds), std::move(branchId));
}

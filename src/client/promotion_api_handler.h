#pragma once

#include "client/promotion_requests.h"

// The promotion banner calls of a branch.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class PromotionApiHandler {
public:
    static PromotionApiHandler& instance();

    QCoro::Task<QList<Json>> fetchManageBranchBanners(QString accessToken, QString branchId);
    QCoro::Task<Json> createBranchBannerMultipart(
        QString accessToken, QString branchId, const Json& payload, QByteArray pngBytes);
    QCoro::Task<Json> updateBranchBannerMultipart(QString accessToken, BranchBannerUpdate update);
    QCoro::Task<void> deleteBranchBanner(QString accessToken, BranchBannerRef banner);
    QCoro::Task<QList<Json>> bulkUpdateBranchBannerDisplayOrder(
        QString accessToken, QStringList bannerIds, QString branchId);

private:
    PromotionApiHandler() = default;
};

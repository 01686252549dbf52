#pragma once

#include "client/branch_requests.h"

// The branch list, activity, delivery settings and opening slots.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class BranchApiHandler {
public:
    static BranchApiHandler& instance();

    QCoro::Task<QList<Json>> fetchBranches(QString accessToken);
    QCoro::Task<QList<Json>> fetchAccessibleBranches(QString accessToken);
    QCoro::Task<Json> fetchDeliverySettings(QString accessToken, QString branchId);
    QCoro::Task<Json> updateDeliverySettings(QString accessToken, DeliverySettingsUpdate settings);
    QCoro::Task<Json> fetchOpeningSlots(QString accessToken, QString branchId);
    QCoro::Task<Json> updateOpeningSlots(QString accessToken, QString branchId, const QList<Json>& openingSlots);
    QCoro::Task<Json> updateBranchActive(QString accessToken, QString branchId, bool isActive);

private:
    BranchApiHandler() = default;
};

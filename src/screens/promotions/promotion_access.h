#pragma once

// What every promotions backend step needs first: a usable access token and
// the branch selected in the console (its UUID), in that order.

#include <QCoro/QCoroTask>
#include <QString>

struct PromotionAccess {
    QString accessToken;
    QString branchId;

    static inline const QString selectBranchMessage = QStringLiteral("Select a branch first.");

    // Raises AdminApiException "Session expired. Please login again." (kind
    // sessionExpired) without a token, before the branch is read, and
    // "Select a branch first." (kind invalidRequest) without a branch.
    static QCoro::Task<PromotionAccess> require();
};

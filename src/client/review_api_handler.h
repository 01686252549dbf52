#pragma once

#include "client/api_operation.h"

// The reviews of a branch.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class ReviewApiHandler {
public:
    static ReviewApiHandler& instance();

    QCoro::Task<QList<Json>> fetchAdminReviews(QString accessToken, QString branchId);

private:
    ReviewApiHandler() = default;
};

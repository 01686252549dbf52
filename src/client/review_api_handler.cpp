/*
 * Forwards the branch review listing to AdminApiService, moving the token and branch id and
 * returning its task unawaited.
 */
#include "client/review_api_handler.h"

#include "client/admin_api_service.h"

ReviewApiHandler& ReviewApiHandler::instance()
{
    static ReviewApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> ReviewApiHandler::fetchAdminReviews(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchAdminReviews(std::move(accessToken), std::move(branchId));
}

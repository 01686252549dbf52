/*
 * Gets the access token and then the selected branch that the promotion calls need, and throws
 * before any backend call when the branch is missing.
 */
#include "screens/promotions/promotion_access.h"

#include "client/admin_api_exception.h"
#include "services/admin_session.h"
#include "services/branch_service.h"

QCoro::Task<PromotionAccess> PromotionAccess::require()
{
    const QString token = co_await AdminSession::instance().requireAccessToken();
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    // An absent id or one made only of whitespace trims to empty and counts as no branch.
    const QString branchId = BranchService::instance().selectedBranchIdForApi().value_or(QString()).trimmed();
    if (branchId.isEmpty())
        throw AdminApiException(selectBranchMessage, AdminApiException::Kind::invalidRequest);
    PromotionAccess access{token, branchId};
    co_return access;
}

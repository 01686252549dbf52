// The session's calls to the backend: token refresh, sign-in and the server
// logout. (The backend client is not part of this build yet.)

#include "services/admin_session.h"

#include "services/admin_push_notification_service.h"
#include "services/restaurant_info.h"

AdminSession::AdminSession() = default;

QCoro::Task<AdminSession::RefreshOutcome> AdminSession::refreshAccessToken(QString refreshToken)
{
    Q_UNUSED(refreshToken);
    co_return RefreshOutcome::unavailable;
}

QCoro::Task<void> AdminSession::completeRemoteLogout(QString accessToken, std::optional<QString> refreshToken,
                                                     std::optional<QString> tenantId)
{
    Q_UNUSED(refreshToken);
    Q_UNUSED(accessToken);
    Q_UNUSED(tenantId);
    co_return;
}

QCoro::Task<void> AdminSession::selectFirstUuidBranch(QString accessToken)
{
    Q_UNUSED(accessToken);
    co_return;
}

QCoro::Task<void> RestaurantInfo::loadNameFromBackend() { co_return; }

/*
 * Hands a broadcast notification, its title and message bundled in BroadcastMessage, to
 * AdminApiService and returns its task unchanged.
 */
#include "client/notification_api_handler.h"

#include "client/admin_api_service.h"
#include "client/notification_requests.h"

NotificationApiHandler& NotificationApiHandler::instance()
{
    static NotificationApiHandler handler;
    return handler;
}

QCoro::Task<void> NotificationApiHandler::broadcastNotification(QString accessToken, BroadcastMessage notification)
{
    return AdminApiService::instance().broadcastNotification(std::move(accessToken), std::move(notification));
}

/*
 * The broadcast returns the service's task unawaited, with message before title as the service
 * takes them. instance() is a function-local static.
 */
#include "utils/api_handler/notification_api_handler.h"

NotificationApiHandler& NotificationApiHandler::instance()
{
    static NotificationApiHandler handler;
    return handler;
}

QCoro::Task<void> NotificationApiHandler::broadcastNotification(QString accessToken, QString message, QString title)
{
    return AdminApiService::instance().broadcastNotification(
        std::move(accessToken), std::move(message), std::move(title));
}

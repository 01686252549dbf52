/*
 * A single shared handler; its private constructor leaves instance() as the only way in.
 */
#pragma once

#include "services/admin_api_service.h"

// Notification calls, forwarded unchanged to AdminApiService.
class NotificationApiHandler {
public:
    static NotificationApiHandler& instance();

    QCoro::Task<void> broadcastNotification(QString accessToken, QString message, QString title);

private:
    NotificationApiHandler() = default;
};

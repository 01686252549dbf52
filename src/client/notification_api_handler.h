#pragma once

#include "client/notification_requests.h"

// The broadcast notification.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class NotificationApiHandler {
public:
    static NotificationApiHandler& instance();

    QCoro::Task<void> broadcastNotification(QString accessToken, BroadcastMessage notification);

private:
    NotificationApiHandler() = default;
};

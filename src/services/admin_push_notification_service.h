#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Registration for order push messages. The desktop has no push messaging
// client, so subscribing and unsubscribing do nothing; the effective alert
// switch is still recorded.
class AdminPushNotificationService {
public:
    static inline const QString alertsEnabledKey = QStringLiteral("admin_order_alerts_enabled");

    static AdminPushNotificationService& instance();

    QCoro::Task<void> setOrderAlertsEnabled(bool enabled);
    QCoro::Task<void> subscribeToOrders(QString roleName);
    QCoro::Task<void> unsubscribe();

private:
    AdminPushNotificationService() = default;
    // The push messaging client; none on the desktop.
    void* messagingOrNull() const { return nullptr; }
};

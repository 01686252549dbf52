/*
 * Handles order push registration where no messaging client exists. Only the alert switch is
 * stored, as a preference under alertsEnabledKey. The subscribe and unsubscribe calls return at
 * once, because messagingOrNull returns null here.
 */
#include "services/admin_push_notification_service.h"

#include "platform/preference_store.h"
#include "services/preference_write.h"

AdminPushNotificationService& AdminPushNotificationService::instance()
{
    static AdminPushNotificationService service;
    return service;
}

QCoro::Task<void> AdminPushNotificationService::setOrderAlertsEnabled(bool enabled)
{
    // The write result is handed to requirePreferenceWritten.
    requirePreferenceWritten(PreferenceStore::instance().setBool(alertsEnabledKey, enabled));
    co_return;
}

QCoro::Task<void> AdminPushNotificationService::subscribeToOrders(QString roleName)
{
    Q_UNUSED(roleName);
    // roleName is unused because the method returns before any subscription step.
    if (!messagingOrNull())
        co_return;
}

QCoro::Task<void> AdminPushNotificationService::unsubscribe()
{
    if (!messagingOrNull())
        co_return;
}

/*
 * Checks a broadcast message locally, gets the session token, and passes the title and text to the
 * notification API handler. Every refusal is thrown before any request is sent.
 */
#include "services/broadcast_notification_service.h"

#include "client/admin_api_exception.h"
#include "services/admin_session.h"
#include "client/notification_api_handler.h"

BroadcastNotificationService& BroadcastNotificationService::instance()
{
    // One instance per process, created on first use.
    static BroadcastNotificationService service;
    return service;
}

QCoro::Task<void> BroadcastNotificationService::sendMessage(QString message, std::optional<QString> title)
{
    // Length is measured after trimming, so a 198-character message padded with spaces still
    // passes.
    const QString text = message.trimmed();
    if (text.isEmpty())
        throw AdminApiException(QStringLiteral("Message is required."), AdminApiException::Kind::invalidRequest);
    if (text.size() > maxMessageLength)
        throw AdminApiException(QStringLiteral("Message is too long."), AdminApiException::Kind::invalidRequest);
    const auto token = co_await AdminSession::instance().getValidAccessToken();
    if (!token || token->trimmed().isEmpty())
        throw AdminApiException(QStringLiteral("Please sign in first."), AdminApiException::Kind::sessionExpired);
    QString heading = title.value_or(QString()).trimmed();
    if (heading.isEmpty())
        heading = QStringLiteral("Notification");
    BroadcastMessage notification{.title = heading, .message = text};
    co_await NotificationApiHandler::instance().broadcastNotification(*token, std::move(notification));
}

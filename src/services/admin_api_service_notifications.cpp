// Notification endpoints of the backend client.

#include "services/admin_api_service.h"

// Title and text are trimmed before they go into the JSON body. Both 200 and 204 are accepted, and
// no response body is read.
QCoro::Task<void> AdminApiService::broadcastNotification(QString accessToken, QString message, QString title)
{
    Json body = Json::object();
    body["title"] = json::toStd(title.trimmed());
    body["text"] = json::toStd(message.trimmed());
    ApiCall call = ApiCall::post(QStringLiteral("/api/v1/admin/notifications/broadcast"), accessToken)
                       .withBody(std::move(body))
                       .accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

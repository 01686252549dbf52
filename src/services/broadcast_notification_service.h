#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Sends a message from the restaurant to its customers through the backend.
class BroadcastNotificationService {
public:
    static inline const int maxMessageLength = 200; // UTF-16 code units, after trimming

    static BroadcastNotificationService& instance();

    // Refuses, before any request, an empty message ("Message is required."),
    // one longer than 200 ("Message is too long.") and a call without a
    // session ("Please sign in first."); a blank title is sent as "Notification".
    QCoro::Task<void> sendMessage(QString message, std::optional<QString> title = std::nullopt);

private:
    BroadcastNotificationService() = default;
};

#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The error of the backend client: the text shown to the user, what kind of
// failure it was and, when the failure came from a response, its HTTP status.
// Decisions (the service-unavailable dialog, keeping or clearing a session)
// read the kind and the status, never the text.
class AdminApiException : public std::runtime_error {
public:
    enum class Kind {
        http,               // the backend answered with a failing status
        network,            // the backend could not be reached or the answer broke off
        timeout,            // no answer within the time limit
        invalidResponse,    // an answer that could not be read
        accessDenied,       // the signed-in member may not do this
        sessionExpired,     // no usable session: sign in again
        serviceUnavailable, // the backend (or its gateway) is down
        invalidRequest,     // a check before sending refused the request (nothing was sent)
    };

    // Without a kind: a failing status is `http` (`serviceUnavailable` for 502),
    // no status is `network`.
    explicit AdminApiException(QString message, std::optional<int> statusCode = std::nullopt,
                               std::optional<Kind> kind = std::nullopt)
        : std::runtime_error(textForm(message, statusCode).toStdString())
        , m_message(std::move(message))
        , m_statusCode(statusCode)
        , m_kind(kind ? *kind : defaultKind(statusCode))
    {
    }
    AdminApiException(QString message, Kind kind, std::optional<int> statusCode = std::nullopt)
        : AdminApiException(std::move(message), statusCode, kind)
    {
    }

    static inline const QString sessionExpiredMessage = QStringLiteral("Session expired. Please login again.");
    static inline const QString unexpectedFormatMessage = QStringLiteral("Unexpected server response format.");
    // A session that needed renewing while the backend could not be reached:
    // the session is kept, only this attempt failed.
    static inline const QString backendUnreachableMessage = QStringLiteral("Could not reach the backend.");

    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    Kind kind() const { return m_kind; }
    // The backend could not be reached or did not answer in time (a bad
    // gateway included): trying again later may work, and a session is kept.
    bool isUnreachable() const
    {
        return m_kind == Kind::network || m_kind == Kind::timeout || m_kind == Kind::serviceUnavailable;
    }

    static Kind defaultKind(std::optional<int> statusCode)
    {
        if (!statusCode)
            return Kind::network;
        return *statusCode == 502 ? Kind::serviceUnavailable : Kind::http;
    }

    // "[404] Item not found", or the message alone without a status.
    QString toString() const { return textForm(m_message, m_statusCode); }

    static QString textForm(const QString& message, std::optional<int> statusCode)
    {
        if (statusCode)
            return QStringLiteral("[%1] %2").arg(*statusCode).arg(message);
        return message;
    }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    Kind m_kind;
};

#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The error of the backend client: the text shown to the user and, when the
// failure came from a response, its HTTP status.
class AdminApiException : public std::runtime_error {
public:
    explicit AdminApiException(QString message, std::optional<int> statusCode = std::nullopt)
        : std::runtime_error(textForm(message, statusCode).toStdString())
        , m_message(std::move(message))
        , m_statusCode(statusCode)
    {
    }

    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }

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
};

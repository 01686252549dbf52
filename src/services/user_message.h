#pragma once

// The one way a screen's state or a service reports something to the user:
// a text, its tone, and the failure behind it when there is one. The view
// shows it through AppFeedback, which decides a bad gateway by the error's
// kind and status (then the shared dialog opens instead of the text).

#include "services/user_feedback.h"

#include <QMetaType>
#include <QString>

#include <exception>

struct UserMessage {
    // The sentence shown for a failure whose own text says nothing to staff.
    static inline const QString genericFailureText = QStringLiteral("Something went wrong. Please try again.");

    QString text;
    AppToastType type = AppToastType::info;
    // The caught failure, when the message reports one; empty otherwise.
    std::exception_ptr error;
    // The text may carry technical detail (a failure's own text): the view
    // shows the generic failure sentence instead.
    bool hideText = false;

    static UserMessage info(const QString& text) { return {text, AppToastType::info, {}}; }
    static UserMessage success(const QString& text) { return {text, AppToastType::success, {}}; }
    static UserMessage warning(const QString& text, std::exception_ptr error = {})
    {
        return {text, AppToastType::warning, std::move(error)};
    }
    static UserMessage failure(const QString& text, std::exception_ptr error = {})
    {
        return {text, AppToastType::error, std::move(error)};
    }

    // A failure reported without its text: the generic sentence, or the
    // shared dialog when `error` is a bad gateway. Without an error, `text`
    // is the only clue: a bad gateway is then read from it.
    static UserMessage hidden(
        const QString& text, AppToastType type = AppToastType::info, std::exception_ptr error = {})
    {
        return {text, type, std::move(error), true};
    }
    static UserMessage hidden(std::exception_ptr error, AppToastType type = AppToastType::info)
    {
        return {QString(), type, std::move(error), true};
    }

    bool isFailure() const { return bool(error) || type == AppToastType::error; }
};

Q_DECLARE_METATYPE(UserMessage)

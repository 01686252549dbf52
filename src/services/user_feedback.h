#pragma once

// How services tell the user something without knowing the widgets: the UI
// layer installs an implementation at start-up (AppFeedback). Until then, and
// in tests without a UI, nothing is installed and messages are dropped.

#include "helpers/installable.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

// The tone of a message, in this order.
enum class AppToastType { info, success, warning, error };

class UserFeedback : public InstallableHook<UserFeedback> {
public:
    virtual ~UserFeedback() = default;

    // A message at the bottom of the window. `sensitive` texts (error texts
    // that may carry technical detail) are replaced by a generic sentence.
    virtual void showSnackBar(const QString& message, bool sensitive = false,
                              AppToastType type = AppToastType::info) = 0;

    // The shared "Service unavailable" dialog when `error` is a bad-gateway
    // failure; completes when it is closed, or at once when it is not shown.
    virtual QCoro::Task<void> maybeShowServiceUnavailableDialog(std::exception_ptr error) = 0;

    // Whether `text` tells of a bad gateway: "[502]", a JSON body with
    // "status":502, or "bad gateway", in any case. Only for callers that have
    // nothing but a message text; an exception is judged by the overload below.
    static bool isServiceUnavailableText(const QString& text);
    // Decided on the failure's kind and status, never its text: an
    // AdminApiException of kind serviceUnavailable or with status 502.
    static bool isServiceUnavailableError(std::exception_ptr error);
};

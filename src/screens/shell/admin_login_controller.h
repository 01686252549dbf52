#pragma once

// The state and operations of the sign-in screen, without any widget: the
// input checks, the masked log lines, the tenant hint, the login call, storing
// the session and the mapping of failures to what the user is told.
// AdminLoginScreen is its view.

#include "services/screen_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

class AdminLoginController final : public ScreenState {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdminLoginController)
public:
    // The sign-in runs under actions() with this key.
    static inline const QString signInAction = QStringLiteral("signIn");
    static inline const QString enterCredentialsText = QStringLiteral("Enter email and password.");
    static inline const QString loginFailedText = QStringLiteral("Login failed.");

    enum class Result {
        signedIn,     // the session is stored: show a fresh sign-in gate
        invalidInput, // blank e-mail or password: `message` is shown as it is
        failed,       // `message` is shown marked `sensitive`, `error` is the failure itself
        busy,         // a sign-in is already running: nothing happened
    };
    struct Outcome {
        Result result = Result::busy;
        QString message;
        bool sensitive = false;
        std::exception_ptr error;
    };

    explicit AdminLoginController(QObject* parent = nullptr);

    bool isLoading() const { return actions().isBusy(signInAction); }

    // The submit action: `email` as typed (it is trimmed here), `password`
    // exactly as typed. Never throws; every failure is logged and mapped.
    // The login request runs under the screen's scope: closing the screen
    // ends it (and nothing is logged for it).
    QCoro::Task<Outcome> submit(QString email, QString password);

    // The e-mail as written to the log: "a***@example.com", "a***z" or "***".
    static QString maskedEmailForLog(const QString& email);
};

/*
 * Runs the sign-in for the controller. submit trims and checks the input, takes an actions()
 * ticket for signInAction, and logs the address masked by maskedEmailForLog. It then reads the
 * tenant hint, sends the login inside the screen's scope and stores the session. Every failure
 * becomes an Outcome rather than an exception.
 */
#include "screens/shell/admin_login_controller.h"

#include "platform/stack_trace.h"
#include "client/admin_api_exception.h"
#include "services/admin_session.h"
#include "client/authentication_api_handler.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"

#include <QPointer>

AdminLoginController::AdminLoginController(QObject* parent)
    : ScreenState(parent)
{
}

QString AdminLoginController::maskedEmailForLog(const QString& email)
{
    const QString e = email.trimmed();
    const int at = e.indexOf(QLatin1Char('@'));
    if (at >= 2)
        return e.left(1) + QStringLiteral("***") + e.mid(at);
    if (e.size() < 3)
        return QStringLiteral("***");
    return e.left(1) + QStringLiteral("***") + e.right(1);
}

QCoro::Task<AdminLoginController::Outcome> AdminLoginController::submit(QString email, QString password)
{
    Outcome outcome;
    // While a sign-in runs, the default Outcome (busy) is returned and nothing is sent.
    if (isLoading())
        co_return outcome;
    email = email.trimmed();
    // The password is only checked blank after trimming; it is sent exactly as typed.
    if (email.isEmpty() || password.trimmed().isEmpty()) {
        outcome.result = Result::invalidInput;
        outcome.message = enterCredentialsText;
        co_return outcome;
    }
    // isLoading() reads actions().isBusy(signInAction), so this ticket is what turns a second
    // submit into busy.
    const ActionGuard::Ticket ticket = actions().begin(signInAction);
    QPointer<AdminLoginController> self = this;
    try {
        AppLogger::i(QStringLiteral("Login button submitted for ") + maskedEmailForLog(email)
                         + QStringLiteral(". Log file: ")
                         + LogFileWriter::logFilePath().value_or(QStringLiteral("unavailable")),
                     AppLogger::loginTag);
        const std::optional<QString> hint = co_await AdminSession::instance().tenantHintForLogin();
        // The controller may have been destroyed or closed during the hint's await, so self is
        // checked before any member is touched.
        if (!self || isClosed())
            co_return outcome; // the screen went: nothing was sent
        const auto signIn = [&] { return AuthenticationApiHandler::instance().login(email, password, hint); };
        AdminAuthResponse response = co_await scoped(signIn);
        co_await AdminSession::instance().signInWithApi(std::move(response));
        outcome.result = Result::signedIn;
    } catch (const AdminApiException& e) {
        outcome.result = Result::failed;
        // An API error with no message of its own is shown as loginFailedText.
        outcome.message = e.message().isEmpty() ? loginFailedText : e.message();
        outcome.sensitive = true;
        outcome.error = std::current_exception();
        // Nothing is logged for a screen that has gone or closed.
        if (self && !isClosed())
            AppLogger::e(QStringLiteral("Login failed with API error: ") + e.message(), e.toString());
    } catch (...) {
        const QString text = describeException(std::current_exception());
        outcome.result = Result::failed;
        outcome.message = QStringLiteral("Login failed: ") + text;
        outcome.sensitive = true;
        outcome.error = std::current_exception();
        AppLogger::e(QStringLiteral("Login failed with unexpected error."), text, captureStackTrace(1));
    }
    co_return outcome;
}

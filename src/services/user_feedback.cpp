#include "services/user_feedback.h"

#include "client/admin_api_exception.h"
#include "helpers/async.h"

bool UserFeedback::isServiceUnavailableText(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("[502]")) || lower.contains(QLatin1String("status\":502"))
        || lower.contains(QLatin1String("bad gateway"));
}

bool UserFeedback::isServiceUnavailableError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const AdminApiException& e) {
        return e.kind() == AdminApiException::Kind::serviceUnavailable || e.statusCode() == 502;
    } catch (...) {
        // Time-outs, transport failures and everything else are not a bad
        // gateway, whatever their text says.
        return false;
    }
}

#include "services/user_feedback.h"

#include "services/admin_api_exception.h"
#include "utils/helper/async.h"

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
        if (e.statusCode() == 502)
            return true;
        return isServiceUnavailableText(e.toString());
    } catch (...) {
        return isServiceUnavailableText(describeException(std::current_exception()));
    }
}

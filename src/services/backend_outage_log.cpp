/*
 * Records backend outages once for the whole process and decides, for each repeated call, whether
 * a failure belongs to that shared record or to the caller's own run. isOutage sorts errors by
 * rethrowing them. BackendOutageLog::failed logs only the first failure of an outage and counts
 * the rest, and answered logs the end with that count and resets it. CallFailureLog sends a
 * failure to its own RepeatedFailureLog or to the shared record, and remembers in m_inOutage that
 * its last failure was counted there.
 */
#include "services/backend_outage_log.h"

#include "client/admin_api_exception.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "platform/http_client.h"

#include <limits>

BackendOutageLog& BackendOutageLog::instance()
{
    static BackendOutageLog log;
    return log;
}

bool BackendOutageLog::isOutage(std::exception_ptr error)
{
    if (!error)
        return false;
    // Rethrowing is the only way to see the type behind an exception_ptr; a type not matched below
    // is not an outage.
    try {
        std::rethrow_exception(error);
    } catch (const AdminApiException& e) {
        return e.isUnreachable();
    } catch (const HttpError& e) {
        // Ended by its owner, or refused before sending: nothing was asked.
        return e.kind() != HttpError::Kind::Canceled && e.kind() != HttpError::Kind::InvalidRequest;
    } catch (const TimeoutError&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString BackendOutageLog::startText(const QString& message)
{
    return QStringLiteral("Backend not answering: ") + message;
}

QString BackendOutageLog::endText(int failures)
{
    const QString count = failures == 1 ? QStringLiteral("1 failure") : QStringLiteral("%1 failures").arg(failures);
    return QStringLiteral("Backend not answering: ") + count + QStringLiteral("; working again");
}

void BackendOutageLog::failed(const QString& message, const QString& error)
{
    if (m_failures == 0)
        AppLogger::e(startText(message), error);
    // The cap keeps the count from overflowing during a very long outage.
    if (m_failures < std::numeric_limits<int>::max())
        ++m_failures;
}

void BackendOutageLog::answered()
{
    if (m_failures == 0)
        return;
    const QString text = endText(m_failures);
    m_failures = 0;
    AppLogger::i(text);
}

void CallFailureLog::failed(const QString& message, std::exception_ptr error)
{
    BackendOutageLog& outage = BackendOutageLog::instance();
    const QString text = describeException(error);
    // Once this caller's own run has begun, every later failure stays in it, outage or not, until
    // succeeded() or stopped() ends the run.
    if (m_own.isFailing() || !BackendOutageLog::isOutage(error)) {
        m_own.failed(message, text);
        return;
    }
    if (!outage.isDown() && m_inOutage) {
        // The backend has answered others since this call last failed, and
        // this call still gets nothing: its own fault from here on.
        m_inOutage = false;
        m_own.failed(message, text);
        return;
    }
    m_inOutage = true;
    outage.failed(message, text);
}

void CallFailureLog::succeeded()
{
    m_inOutage = false;
    BackendOutageLog::instance().answered();
    m_own.succeeded();
}

void CallFailureLog::stopped()
{
    m_inOutage = false;
    m_own.stopped();
}

/*
 * A run of failures is held as a count plus the first message. Only the failure that opens a run
 * is logged. succeeded and stopped both close the run through end, which logs the count once and
 * resets the state for the next run.
 */
#include "helpers/repeated_failure_log.h"

#include "helpers/app_logger.h"

#include <limits>

void RepeatedFailureLog::failed(const QString& message, const std::optional<QString>& error)
{
    if (m_failures == 0) {
        m_message = message;
        AppLogger::e(message, error);
    }
    // The count stops at the int maximum, so an endless run cannot overflow it.
    if (m_failures < std::numeric_limits<int>::max())
        ++m_failures;
}

void RepeatedFailureLog::succeeded()
{
    end(true);
}

void RepeatedFailureLog::stopped()
{
    end(false);
}

QString RepeatedFailureLog::endText(const QString& message, int failures, bool recovered)
{
    // One failure reads "once"; three read " 3 times in a row".
    const QString times = failures == 1 ? QStringLiteral(" once") : QStringLiteral(" %1 times in a row").arg(failures);
    return message + times + (recovered ? QStringLiteral("; working again") : QStringLiteral("; no longer tried"));
}

void RepeatedFailureLog::end(bool recovered)
{
    if (m_failures == 0)
        return;
    const QString text = endText(m_message, m_failures, recovered);
    // The state is cleared before logging, so the next failure starts a new run.
    m_failures = 0;
    m_message.clear();
    AppLogger::i(text);
}

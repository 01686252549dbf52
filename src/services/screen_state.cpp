#include "services/screen_state.h"

#include <QPointer>

ScreenState::ScreenState(QObject* parent)
    : QObject(parent), m_requests(std::make_unique<RequestScope>())
{
    qRegisterMetaType<UserMessage>();
}

ScreenState::~ScreenState()
{
    // The requests are aborted here, after the subclass is gone: their
    // coroutines resume at once, find the state closed and return without
    // touching the rest of it or reporting anything.
    m_closed = true;
    m_requests->abortAll();
}

void ScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_requests->abortAll();
    emit closed();
}

void ScreenState::report(const UserMessage& userMessage)
{
    if (m_closed)
        return;
    emit message(userMessage);
}

QCoro::Task<bool> ScreenState::runLoadSteps(
    bool* loading, std::function<QCoro::Task<void>()> steps, FailureText failureText)
{
    QPointer self = this;
    if (loading && !*loading) {
        *loading = true;
        emit changed();
    }
    std::exception_ptr failure;
    try {
        co_await steps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return false;
    if (loading && *loading) {
        *loading = false;
        emit changed();
    }
    if (failure) {
        const QString text = failureText ? failureText(failure) : QString();
        if (!text.isEmpty())
            reportFailure(text, failure);
    }
    co_return !failure;
}

/*
 * Base state of a screen. It owns a request scope that is aborted on close or destruction, and it
 * runs load steps that raise and lower a loading flag and report failures only while the state is
 * open. Both load runners check the state again after their steps resume, because the screen may
 * close meanwhile.
 */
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

QCoro::Task<void> ScreenState::retryLoad() { co_return; }

void ScreenState::report(const UserMessage& userMessage)
{
    if (m_closed)
        return;
    emit message(userMessage);
}

QCoro::Task<bool> ScreenState::runLoadSteps(
    bool* loading, std::function<QCoro::Task<void>()> steps, QString failureText,
    std::function<void(std::exception_ptr)> onFailure)
{
    // Checked after resuming, before any member is read, in case the state was destroyed while the
    // steps ran.
    QPointer self = this;
    if (loading) {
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
    if (loading) {
        *loading = false;
        emit changed();
    }
    // onFailure wins. Without it, an empty failureText reports nothing, yet the call still returns
    // false.
    if (failure && onFailure)
        onFailure(failure);
    else if (failure && !failureText.isEmpty())
        reportFailure(failureText, failure);
    co_return !failure;
}

QCoro::Task<bool> ScreenState::runRuledLoad(std::function<QCoro::Task<void>()> steps, LoadRules rules)
{
    QPointer self = this;
    const auto current = [&] { return !rules.current || rules.current(); };
    // Raised only when it is not already set, so changed() is not emitted again for a load that is
    // already showing.
    if (rules.loading && !*rules.loading) {
        *rules.loading = true;
        emit changed();
    }
    std::exception_ptr failure;
    try {
        co_await steps();
    } catch (...) {
        failure = std::current_exception();
    }
    // A load that is no longer current returns without clearing the loading flag or reporting its
    // failure.
    if (!self || m_closed || !current())
        co_return false;
    // The state takes the failure first, so that the view redraws once.
    std::optional<UserMessage> reported;
    if (failure) {
        reported = rules.failed ? rules.failed(failure)
                                : std::optional<UserMessage>(UserMessage::failure(UserMessage::genericFailureText, failure));
    }
    if (rules.loading && *rules.loading) {
        *rules.loading = false;
        emit changed();
    }
    if (reported)
        report(*reported);
    co_return !failure;
}

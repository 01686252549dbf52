#pragma once

// Coroutine helpers shared by the whole console.
//  - SharedTask<T>: one running piece of work whose result many callers await.
//  - withTimeout(task, ms): stop waiting after `ms` (TimeoutError); the work goes on.
//  - spawnDetached(task): start work nobody awaits; escaped exceptions are logged.
//  - runQueued(count, inFlight, job): jobs 0..count-1, at most `inFlight` at a time.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const QString& what = QStringLiteral("Operation timeout"))
        : std::runtime_error(what.toStdString()) {}
};

// Text form of an exception for logs and messages.
QString describeException(std::exception_ptr error);

// Runs job(0) .. job(count - 1), at most `inFlight` of them at a time, each
// next one starting as one ends, and ends when every started job has ended.
// Once a job has failed, or `keepGoing` (when given) answers false, no further
// job starts; the first failure is raised at the end.
QCoro::Task<void> runQueued(qsizetype count, int inFlight, std::function<QCoro::Task<void>(qsizetype)> job,
                            std::function<bool()> keepGoing = {});

namespace async_detail {

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
struct SharedState {
    bool done = false;
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    // Waiters are resumed when the work ends. A waiter with a time limit may
    // also be resumed by its timer; `fired` makes sure only one of them does.
    struct Waiter {
        std::coroutine_handle<> handle;
        std::shared_ptr<bool> fired;
        bool* timedOut = nullptr;
    };
    std::vector<Waiter> waiters;

    void finish()
    {
        done = true;
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto& w : pending) {
            if (*w.fired)
                continue;
            *w.fired = true;
            w.handle.resume();
        }
    }
};

template <typename T>
QCoro::Task<void> drive(std::shared_ptr<SharedState<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace();
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finish();
}

// g++ 12 destroys a brace-initialised aggregate awaiter twice when it is
// co_awaited as a temporary; with a shared_ptr inside, that dropped one
// reference too many and freed the state under the running work. So the
// awaiter has a constructor and owns nothing: the awaiting coroutine keeps
// the state alive.
template <typename T>
struct WaitAwaiter {
    explicit WaitAwaiter(SharedState<T>* s, int ms = -1)
        : state(s)
        , timeoutMs(ms)
    {
    }
    SharedState<T>* state;
    int timeoutMs; // < 0: no limit
    bool timedOut = false;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto fired = std::make_shared<bool>(false);
        state->waiters.push_back({h, fired, &timedOut});
        if (timeoutMs >= 0) {
            bool* flag = &timedOut;
            // Precise: from 2 s on Qt's default timer may end a limit up to 5% early.
            QTimer::singleShot(timeoutMs, Qt::PreciseTimer, [fired, h, flag] {
                if (*fired)
                    return;
                *fired = true;
                *flag = true;
                h.resume();
            });
        }
    }
    bool await_resume() const noexcept { return timedOut; }
};

} // namespace async_detail

template <typename T>
class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task)
        : m_state(std::make_shared<async_detail::SharedState<T>>())
    {
        // The driver's Task object is dropped at once; the coroutine runs on.
        async_detail::drive<T>(m_state, std::move(task));
    }

    bool isValid() const { return bool(m_state); }
    bool isDone() const { return m_state && m_state->done; }

    // QCoro 0.8 moves from a non-const lvalue given to co_return (its
    // return_value(U&&) uses std::move), which would hand the kept result to
    // the first awaiter and leave the others an emptied value. Every awaiter
    // therefore returns a const view, which is copied.

    // Awaits the result; every caller gets the same value or the same exception.
    QCoro::Task<T> get() const
    {
        auto state = m_state;
        if (!state->done) {
            co_await async_detail::WaitAwaiter<T>(state.get());
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return std::as_const(*state->value); // copied, not moved
    }

    // Awaits the result for at most `ms`; raises TimeoutError after that.
    QCoro::Task<T> get(int ms) const
    {
        auto state = m_state;
        if (!state->done) {
            const bool timedOut = co_await async_detail::WaitAwaiter<T>(state.get(), ms);
            if (timedOut)
                throw TimeoutError();
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return std::as_const(*state->value); // copied, not moved
    }

    // The result of finished work, read synchronously (rethrows its exception).
    T resultNow() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>)
            return *m_state->value;
    }

private:
    std::shared_ptr<async_detail::SharedState<T>> m_state;
};

// Gives up waiting after `ms` with TimeoutError (its text contains "timeout");
// the work itself is not cancelled and runs to its end.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, int ms)
{
    SharedTask<T> shared(std::move(task));
    if constexpr (std::is_void_v<T>) {
        co_await shared.get(ms);
    } else {
        co_return co_await shared.get(ms);
    }
}

// Called with the text and the exception of every error that escapes a
// detached task or an event handler. The default writes
// "Unhandled application error" to the log; the application replaces it.
using UnhandledErrorHandler = std::function<void(std::exception_ptr)>;
void setUnhandledErrorHandler(UnhandledErrorHandler handler);
void reportUnhandledError(std::exception_ptr error);

namespace async_detail {
template <typename T>
QCoro::Task<void> runDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}
} // namespace async_detail

// Starts `task` without waiting for it. Nothing it raises is lost: every
// escaped exception is reported as an unhandled application error.
template <typename T>
void spawnDetached(QCoro::Task<T> task)
{
    async_detail::runDetached<T>(std::move(task));
}

// Sleeps `ms` on the event loop.
QCoro::Task<void> delayMs(int ms);

#pragma once

// Coroutine helpers shared by the whole console.
//  - SharedTask<T>: one running piece of work whose result many callers await.
//  - withTimeout(task, ms): stop waiting after `ms` (TimeoutError); the work goes on.
//  - spawnDetached(task): start work nobody awaits; escaped exceptions are logged.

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
#include <variant>
#include <vector>

class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const QString& what = QStringLiteral("Operation timeout"))
        : std::runtime_error(what.toStdString()) {}
};

// Text form of an exception for logs and messages.
QString describeException(std::exception_ptr error);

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

template <typename T>
struct WaitAwaiter {
    std::shared_ptr<SharedState<T>> state;
    int timeoutMs = -1; // < 0: no limit
    bool timedOut = false;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto fired = std::make_shared<bool>(false);
        state->waiters.push_back({h, fired, &timedOut});
        if (timeoutMs >= 0) {
            bool* flag = &timedOut;
            QTimer::singleShot(timeoutMs, [fired, h, flag] {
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

    // Awaits the result; every caller gets the same value or the same exception.
    QCoro::Task<T> get() const
    {
        auto state = m_state;
        if (!state->done) {
            // A named awaiter: g++ 12 destroys a temporary awaiter of a
            // co_await expression twice, which drops a reference to `state`.
            async_detail::WaitAwaiter<T> awaiter{state};
            co_await awaiter;
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return *state->value;
    }

    // Awaits the result for at most `ms`; raises TimeoutError after that.
    QCoro::Task<T> get(int ms) const
    {
        auto state = m_state;
        if (!state->done) {
            async_detail::WaitAwaiter<T> awaiter{state, ms}; // named, see get()
            const bool timedOut = co_await awaiter;
            if (timedOut)
                throw TimeoutError();
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return *state->value;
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

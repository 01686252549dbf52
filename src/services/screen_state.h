#pragma once

// The base of a screen's state class: the screen's logic without its
// widgets, which tests drive without painting.
//
// - It owns the screen's requests. Loads and polls start under `requests()`
//   (`load`), and close() aborts them. Writes (saves, deletes, status
//   changes) start outside it (`write`): they run to their end on the
//   backend, and only their result is dropped once the screen is closed.
// - One action per record at a time: `actions()` (see ActionGuard).
// - It reports to the user through one signal, `message`, which the view
//   shows with AppFeedback::show.
//
// After every co_await a state checks that it is still there and open:
//
//     QPointer self = this;
//     const Json answer = co_await scoped([&] { return handler.fetch(...); });
//     if (!self || isClosed())
//         co_return;

#include "platform/request_scope.h"
#include "services/action_guard.h"
#include "services/user_message.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

class ScreenState : public QObject {
    Q_OBJECT
public:
    explicit ScreenState(QObject* parent = nullptr);
    ~ScreenState() override;

    // Aborts the loads and polls still running and drops what arrives later.
    // Subclasses that stop timers or watches override it and call the base.
    virtual void close();
    bool isClosed() const { return m_closed; }

    RequestScope& requests() { return *m_requests; }
    const RequestScope& requests() const { return *m_requests; }
    ActionGuard& actions() { return m_actions; }
    const ActionGuard& actions() const { return m_actions; }

    // Runs one load: `loading` is true while it runs (changed() is emitted
    // when it flips), `steps` read and apply. A failure is reported with
    // `failureText` (the generic sentence unless given; an empty text reports
    // nothing). Answers whether the steps ended well on a state still open.
    template <typename Steps>
    QCoro::Task<bool> runLoad(bool& loading, Steps steps, QString failureText = UserMessage::genericFailureText)
    {
        return runLoadSteps(&loading, std::function<QCoro::Task<void>()>(std::move(steps)), fixedText(failureText));
    }
    // The same without a busy flag.
    template <typename Steps>
    QCoro::Task<bool> runLoad(Steps steps, QString failureText = UserMessage::genericFailureText)
    {
        return runLoadSteps(nullptr, std::function<QCoro::Task<void>()>(std::move(steps)), fixedText(failureText));
    }
    // A failure whose text is read from the failure itself (the backend's
    // own reason); an empty text reports nothing.
    using FailureText = std::function<QString(std::exception_ptr)>;
    template <typename Steps>
    QCoro::Task<bool> runLoad(bool& loading, Steps steps, FailureText failureText)
    {
        return runLoadSteps(&loading, std::function<QCoro::Task<void>()>(std::move(steps)), std::move(failureText));
    }
    template <typename Steps>
    QCoro::Task<bool> runLoad(Steps steps, FailureText failureText)
    {
        return runLoadSteps(nullptr, std::function<QCoro::Task<void>()>(std::move(steps)), std::move(failureText));
    }

    // Starts a request under the screen's scope: closing the screen aborts it.
    template <typename F>
    auto scoped(const F& startCall) const
    {
        return m_requests->start(startCall);
    }
    // Starts a write outside the screen's scope: it runs to its end even when
    // the screen closes meanwhile.
    template <typename F>
    static auto write(const F& startCall)
    {
        const RequestScope::Enter enter(nullptr);
        return startCall();
    }

    // Reports to the user (dropped once the screen is closed).
    void report(const UserMessage& userMessage);
    void reportInfo(const QString& text) { report(UserMessage::info(text)); }
    void reportSuccess(const QString& text) { report(UserMessage::success(text)); }
    void reportFailure(const QString& text, std::exception_ptr error = {})
    {
        report(UserMessage::failure(text, std::move(error)));
    }

signals:
    // Something the view shows changed.
    void changed();
    void message(const UserMessage& message);
    void closed();

private:
    QCoro::Task<bool> runLoadSteps(bool* loading, std::function<QCoro::Task<void>()> steps, FailureText failureText);
    static FailureText fixedText(const QString& text)
    {
        return [text](std::exception_ptr) { return text; };
    }

    std::unique_ptr<RequestScope> m_requests;
    ActionGuard m_actions;
    bool m_closed = false;
};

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
// - A load that left the page without what it shows is a failure the page
//   says in words (`loadFailure`), with Retry (`retryLoad`) unless the page
//   keeps trying by itself, until a load ends well; never an empty page or
//   zeros. LoadFailureView (widgets) shows it, following the state by itself.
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

#include <concepts>
#include <functional>
#include <optional>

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
        return runLoadSteps(&loading, std::function<QCoro::Task<void>()>(std::move(steps)), std::move(failureText));
    }
    // The same without a busy flag.
    template <typename Steps>
    QCoro::Task<bool> runLoad(Steps steps, QString failureText = UserMessage::genericFailureText)
    {
        return runLoadSteps(nullptr, std::function<QCoro::Task<void>()>(std::move(steps)), std::move(failureText));
    }
    // The same for a load whose failure the state tells apart itself:
    // `onFailure` gets it (after the busy flag is cleared, on a state still
    // open) instead of the generic report.
    template <typename Steps, typename OnFailure>
        requires std::invocable<OnFailure&, std::exception_ptr>
    QCoro::Task<bool> runLoad(bool& loading, Steps steps, OnFailure onFailure)
    {
        return runLoadSteps(&loading, std::function<QCoro::Task<void>()>(std::move(steps)), QString(),
            std::function<void(std::exception_ptr)>(std::move(onFailure)));
    }
    template <typename Steps, typename OnFailure>
        requires std::invocable<OnFailure&, std::exception_ptr>
    QCoro::Task<bool> runLoad(Steps steps, OnFailure onFailure)
    {
        return runLoadSteps(nullptr, std::function<QCoro::Task<void>()>(std::move(steps)), QString(),
            std::function<void(std::exception_ptr)>(std::move(onFailure)));
    }

    // How a load that a newer one may replace, or whose failure the state
    // keeps, is run (see the runLoad below).
    struct LoadRules {
        // True while it runs (changed() is emitted when it flips); may be none.
        bool* loading = nullptr;
        // False once a newer load took over: this one's answer, its failure
        // and the busy flag are then left alone. None: always current.
        std::function<bool()> current;
        // Takes a failure on an open, current state (before the busy flag
        // clears) and says what is reported (none: nothing). None: the
        // generic failure sentence.
        std::function<std::optional<UserMessage>(std::exception_ptr)> failed;
    };
    // The same with the rules above. Answers whether the steps ended well on
    // a state still open and current.
    template <typename Steps>
    QCoro::Task<bool> runLoad(Steps steps, LoadRules rules)
    {
        return runRuledLoad(std::function<QCoro::Task<void>()>(std::move(steps)), std::move(rules));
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

    // What the page says in place of what it could not read.
    struct LoadFailure {
        explicit LoadFailure(QString text, QString heading = {}, bool retry = true)
            : text(std::move(text)), heading(std::move(heading)), retry(retry)
        {
        }

        QString text;
        // A line above the text ("" for none).
        QString heading;
        // Retry is offered (a page that keeps trying by itself offers none).
        bool retry = true;
        // A load of what failed runs, and the failure stands until it ends
        // (the view shows that it loads, without Retry).
        bool loading = false;

        bool operator==(const LoadFailure&) const = default;
    };
    // What a figure reads whose load failed or was refused (or has not ended
    // yet): never 0, which would say there is none.
    static inline const QString unreadFigure = QStringLiteral("\u2013");

    // The failure the page shows now; none while it shows what it read. A
    // state that decides it from its own records overrides this.
    virtual std::optional<LoadFailure> loadFailure() const { return m_loadFailure; }
    bool loadFailed() const { return loadFailure().has_value(); }
    // What Retry does: the load again (nothing unless the state has one).
    virtual QCoro::Task<void> retryLoad();

    // Reports to the user (dropped once the screen is closed).
    void report(const UserMessage& userMessage);
    void reportInfo(const QString& text) { report(UserMessage::info(text)); }
    void reportSuccess(const QString& text) { report(UserMessage::success(text)); }
    void reportFailure(const QString& text, std::exception_ptr error = {})
    {
        report(UserMessage::failure(text, std::move(error)));
    }

protected:
    // Sets the failure (none: clears it). The caller emits changed() with
    // the rest of what its load changed, so that the view redraws once.
    void setLoadFailure(std::optional<LoadFailure> failure) { m_loadFailure = std::move(failure); }
    void clearLoadFailure() { m_loadFailure.reset(); }

signals:
    // Something the view shows changed.
    void changed();
    void message(const UserMessage& message);
    void closed();

private:
    QCoro::Task<bool> runLoadSteps(bool* loading, std::function<QCoro::Task<void>()> steps, QString failureText,
        std::function<void(std::exception_ptr)> onFailure = {});
    QCoro::Task<bool> runRuledLoad(std::function<QCoro::Task<void>()> steps, LoadRules rules);

    std::unique_ptr<RequestScope> m_requests;
    ActionGuard m_actions;
    std::optional<LoadFailure> m_loadFailure;
    bool m_closed = false;
};

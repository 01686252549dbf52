#pragma once

// RequestScope: the owner of backend requests. When the scope goes (or
// abortAll() is called), every request still running under it is aborted and
// its caller gets HttpError Canceled; requests started under it afterwards are
// aborted at once.
//
// A screen's state object owns one scope and starts its backend calls under
// it, so closing the screen ends its requests:
//
//     class OrdersState {
//         RequestScope m_requests;   // declared after the members the calls use
//     };
//
//     QCoro::Task<void> OrdersState::reload()
//     {
//         QPointer self = this;
//         const auto token = co_await AdminSession::instance().getValidAccessToken();
//         if (!self || !token) co_return;
//         QCoro::Task<QList<Json>> call;
//         {
//             const RequestScope::Enter enter(m_requests); // no co_await inside this block
//             call = OrderApiHandler::instance().fetchAdminOrders(...);
//         }
//         const QList<Json> orders = co_await std::move(call);
//         if (!self) co_return;
//         ...
//     }
//
// or, shorter, with a named callable:
//
//     const auto fetch = [&] { return OrderApiHandler::instance().fetchAdminOrders(...); };
//     const QList<Json> orders = co_await m_requests.start(fetch);
//
// How it reaches the request: `Enter` makes the scope the current one until
// the block ends. A backend call reads RequestScope::current() synchronously
// when it starts (coroutines of the client start eagerly and run up to their
// first suspension), and passes it down explicitly from there, so a call
// started inside the block stays in the scope across its refresh and retry.
// Never keep an `Enter` alive across a co_await: other coroutines run while
// this one is suspended and would find the scope current.
//
// Scopes nest: the client gives every call a scope of its own under the
// current one, which it aborts when the call's time limit passes. Work shared
// by many callers (the token refresh, the forced sign-out) starts under
// `Enter(nullptr)` so that no single caller's scope can end it.

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class RequestScope {
public:
    // The shared state of a scope; requests hold it while they run.
    class Node {
    public:
        // Registers the abort action of one running request; it runs at once
        // when the scope was already aborted. Returns the id for remove().
        quint64 add(std::function<void()> abort);
        void remove(quint64 id);
        bool isAborted() const { return m_aborted; }
        void abortAll();
        std::size_t pendingCount() const { return m_aborters.size(); }

    private:
        friend class RequestScope;
        bool m_aborted = false;
        quint64 m_nextId = 0;
        std::map<quint64, std::function<void()>> m_aborters;
        std::vector<std::weak_ptr<Node>> m_children;
    };
    using Ref = std::shared_ptr<Node>;

    // A scope under `parent` (none: a top-level scope). Aborting the parent
    // aborts this one too.
    explicit RequestScope(const Ref& parent = nullptr);
    RequestScope(const RequestScope&) = delete;
    ~RequestScope();
    RequestScope& operator=(const RequestScope&) = delete;

    const Ref& ref() const { return m_node; }
    void abortAll() { m_node->abortAll(); }
    bool isAborted() const { return m_node->isAborted(); }
    std::size_t pendingCount() const { return m_node->pendingCount(); }

    // The scope that calls starting now belong to; nullptr when none.
    static Ref current();

    // Makes `scope` current until destroyed (nullptr: no scope).
    class Enter {
    public:
        explicit Enter(const RequestScope& scope);
        explicit Enter(Ref scope);
        explicit Enter(std::nullptr_t);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        Ref m_previous;
    };

    // Calls `start` (which begins a call and returns its task) with this scope current.
    template <typename F>
    auto start(const F& startCall) const
    {
        const Enter enter(*this);
        return startCall();
    }

private:
    Ref m_node;
};

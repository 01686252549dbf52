/*
 * Keeps a tree of abort nodes: each scope owns a node holding its running requests' abort actions
 * and weak links to child nodes, while one process-wide slot holds the current node, which Enter
 * swaps in and restores.
 */
#include "platform/request_scope.h"

#include <utility>

namespace {
RequestScope::Ref& currentSlot()
{
    static RequestScope::Ref current;
    return current;
}
} // namespace

quint64 RequestScope::Node::add(std::function<void()> abort)
{
    // Ids start at 1 and grow even when the action runs at once, so no id is handed out twice
    // within a node.
    const quint64 id = ++m_nextId;
    if (m_aborted) {
        abort();
        return id;
    }
    m_aborters.emplace(id, std::move(abort));
    return id;
}

void RequestScope::Node::remove(quint64 id) { m_aborters.erase(id); }

void RequestScope::Node::abortAll()
{
    m_aborted = true;
    // An abort action may finish its request synchronously and so remove
    // itself: work on a copy.
    auto pending = std::move(m_aborters);
    m_aborters.clear();
    for (auto& [id, abort] : pending)
        abort();
    // Children are held weakly: a child whose scope is already gone is skipped, and aborting a
    // child aborts its own children in turn.
    auto children = std::move(m_children);
    m_children.clear();
    for (const auto& weak : children) {
        if (const Ref child = weak.lock())
            child->abortAll();
    }
}

RequestScope::RequestScope(const Ref& parent)
    : m_node(std::make_shared<Node>())
{
    if (!parent)
        return;
    if (parent->m_aborted) {
        m_node->m_aborted = true;
        return;
    }
    auto& siblings = parent->m_children;
    // Expired children are pruned on each new child, so the list does not grow with every
    // short-lived call scope.
    std::erase_if(siblings, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    siblings.push_back(m_node);
}

RequestScope::~RequestScope() { m_node->abortAll(); }

RequestScope::Ref RequestScope::current() { return currentSlot(); }

RequestScope::Enter::Enter(const RequestScope& scope)
    : Enter(scope.ref())
{
}

RequestScope::Enter::Enter(Ref scope)
    : m_previous(std::exchange(currentSlot(), std::move(scope)))
{
}

RequestScope::Enter::Enter(std::nullptr_t)
    : Enter(Ref())
{
}

RequestScope::Enter::~Enter() { currentSlot() = std::move(m_previous); }

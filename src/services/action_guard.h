#pragma once

// One action per record at a time. A screen's state asks the guard before it
// starts an action on a record (an order, a template, a rider): while the
// action runs, the record is busy, a second action on it is refused, and the
// view shows its buttons busy (they stay where they are, so nothing jumps
// under the pointer).
//
//     const ActionGuard::Ticket ticket = m_actions.begin(orderId);
//     if (!ticket)
//         co_return;               // that order already has an action running
//     ... co_await the call ...    // the ticket ends the action when it goes

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class ActionGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Ends its action when it goes (moved-from tickets end nothing).
    class Ticket {
    public:
        Ticket() = default;
        Ticket(ActionGuard* guard, QString id) : m_guard(guard), m_id(std::move(id)) {}
        Ticket(Ticket&& other) noexcept : m_guard(other.m_guard), m_id(std::move(other.m_id)) { other.m_guard = nullptr; }
        Ticket& operator=(Ticket&& other) noexcept
        {
            if (this != &other) {
                release();
                m_guard = other.m_guard;
                m_id = std::move(other.m_id);
                other.m_guard = nullptr;
            }
            return *this;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() { release(); }

        explicit operator bool() const { return !m_guard.isNull(); }
        const QString& id() const { return m_id; }
        // Ends the action now.
        void release()
        {
            if (m_guard)
                m_guard->finish(m_id);
            m_guard = nullptr;
        }

    private:
        QPointer<ActionGuard> m_guard;
        QString m_id;
    };

    // Starts an action on `id`: an empty ticket when one already runs.
    Ticket begin(const QString& id)
    {
        if (!tryStart(id))
            return {};
        return Ticket(this, id);
    }
    bool tryStart(const QString& id)
    {
        if (m_busy.contains(id))
            return false;
        m_busy.insert(id);
        emit busyChanged(id, true);
        return true;
    }
    void finish(const QString& id)
    {
        if (m_busy.remove(id))
            emit busyChanged(id, false);
    }

    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    bool anyBusy() const { return !m_busy.isEmpty(); }
    const QSet<QString>& busyIds() const { return m_busy; }

signals:
    void busyChanged(const QString& id, bool busy);

private:
    QSet<QString> m_busy;
};

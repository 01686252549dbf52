#pragma once

// The one budget of order-list requests shared by the checks that walk every
// branch (the new-order alarm and the live orders page's incoming check). An
// owner may have thousands of branches: whatever their number, these checks
// together start at most requestsPerSecond order lists in any second. Up to
// requestsPerSecond x 5 branches (100) a round of the 5-second check still
// fits in its period; beyond that a full round takes longer. Time is read
// from Clock, so tests drive it.

#include <QCoro/QCoroTask>
#include <QList>
#include <QtGlobal>

class OrderListBudget final {
public:
    static constexpr int requestsPerSecond = 20;
    static constexpr qint64 windowMs = 1000;

    static OrderListBudget& instance();

    // Completes when one more order list may start now, and counts it.
    QCoro::Task<void> take();
    // Counts a start if the budget allows one now; false otherwise.
    bool tryTake();
    // Forgets the starts counted so far (tests).
    void reset() { m_starts.clear(); }

private:
    OrderListBudget() = default;
    // How long until a start is allowed again (0: now).
    qint64 waitMs(qint64 now);

    QList<qint64> m_starts; // monotonic times of the starts of the last window, oldest first
};

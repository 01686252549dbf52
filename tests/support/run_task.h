#pragma once

#include "helpers/async.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

namespace testsupport {

// Runs the event loop until `task` ends and returns its result or rethrows its
// exception. Fails (throws std::runtime_error) when it has not ended within `limitMs`.
template <typename T>
T runTask(QCoro::Task<T> task, int limitMs = 20000)
{
    SharedTask<T> shared(std::move(task));
    QDeadlineTimer deadline(limitMs);
    while (!shared.isDone()) {
        if (deadline.hasExpired())
            throw std::runtime_error("runTask: task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return shared.resultNow();
}

// Lets every event already posted run now, deferred deletions included,
// without waiting for anything new (a closed dialog or a dropped page is gone
// afterwards, and the slots queued by what ran have run).
inline void flushEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop for `ms` of real time. Only for what cannot be driven
// or waited on (a real process, the network's own time-outs, a guard measured
// in real time): call it through a helper whose name says which.
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Runs the event loop until `condition` holds or `limitMs` passes; returns the condition.
template <typename F>
bool spinUntil(F condition, int limitMs = 5000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace testsupport

#include "services/order_list_budget.h"

#include "helpers/clock.h"
#include "helpers/clock_timer.h"

#include <QCoro/QCoroSignal>
#include <QScopedPointer>

#include <algorithm>

OrderListBudget& OrderListBudget::instance()
{
    static OrderListBudget budget;
    return budget;
}

qint64 OrderListBudget::waitMs(qint64 now)
{
    // A clock put back (another clock installed) leaves no start in the future.
    if (!m_starts.isEmpty() && m_starts.constLast() > now)
        m_starts.clear();
    while (!m_starts.isEmpty() && m_starts.constFirst() <= now - windowMs)
        m_starts.removeFirst();
    if (m_starts.size() < requestsPerSecond)
        return 0;
    return m_starts.constFirst() + windowMs - now;
}

bool OrderListBudget::tryTake()
{
    const qint64 now = Clock::current().monotonicMs();
    if (waitMs(now) > 0)
        return false;
    m_starts.append(now);
    return true;
}

QCoro::Task<void> OrderListBudget::take()
{
    // Woken on the clock the budget is counted on when the oldest start
    // leaves the window, then asked again: other checks may have taken the
    // place meanwhile.
    while (!tryTake()) {
        // Goes once its timeout has been delivered: this resumes inside it.
        const QScopedPointer<ClockTimer, QScopedPointerDeleteLater> wake(new ClockTimer);
        wake->setSingleShot(true);
        wake->start(int(std::clamp<qint64>(waitMs(Clock::current().monotonicMs()), 1, windowMs)));
        co_await qCoro(wake.data(), &ClockTimer::timeout);
    }
}

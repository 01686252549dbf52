#pragma once

#include "helpers/clock.h"
#include "helpers/clock_timer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace testsupport {

// A clock that moves only when told. Installs itself while alive.
//
// Timers started on it (ClockTimer: polls, counts, checks, sweeps, debounces,
// guards) run on its time: advance(ms) fires every timeout that time covers,
// in order of their times (a repeating timer once per period), and lets the
// events each one posts run before the next. A zero-delay timer runs on the
// event loop as it does in the product. Timers still running when it goes
// go on in real time, due as they were.
class FakeClock : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC))
        : m_wall(start.toMSecsSinceEpoch())
    {
        Clock::install(this);
    }
    ~FakeClock() override
    {
        Clock::install(nullptr);
        const std::vector<Entry> left = std::move(m_timers);
        m_timers.clear();
        for (const Entry& e : left) {
            if (e.onEventLoop)
                Clock::cancelTimer(e.timer);
            handOverTimer(e.timer, e.onEventLoop ? 0 : e.due - m_mono);
        }
    }

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_wall).toLocalTime(); }
    qint64 nowMsSinceEpoch() const override { return m_wall; }
    qint64 monotonicMs() const override { return m_mono; }

    // Moves time on by `ms`, firing every timeout due within it. Throws
    // (failing the test) when the zero-delay timers never settle: moving time
    // on past them would test an order of events the product never meets.
    void advance(qint64 ms)
    {
        const qint64 target = m_mono + ms;
        settleOrThrow();
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->onEventLoop || it->due > target)
                    continue;
                if (next == m_timers.end() || it->due < next->due || (it->due == next->due && it->order < next->order))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            move(next->due - m_mono);
            ClockTimer* timer = next->timer;
            if (!timer->isSingleShot()) {
                next->due += qMax(1, timer->interval());
                next->order = m_order++;
            }
            fireTimer(timer); // a single shot leaves the list through cancelTimer
            QCoreApplication::processEvents();
            settleOrThrow();
        }
        move(target - m_mono);
    }

    // Runs the event loop until the zero-delay timers started on this clock
    // have fired (at most `limitMs` of real time); whether none is left.
    [[nodiscard]] bool settle(int limitMs = 5000)
    {
        QDeadlineTimer deadline(limitMs);
        while (std::any_of(m_timers.begin(), m_timers.end(), [](const Entry& e) { return e.onEventLoop; })) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    void setWall(qint64 msSinceEpoch) { m_wall = msSinceEpoch; }
    // The real time advance() gives the zero-delay timers to settle.
    void setSettleLimit(int ms) { m_settleLimitMs = ms; }

    // Timers running on this clock's time (not the zero-delay ones).
    int pendingTimers() const
    {
        return int(std::count_if(m_timers.begin(), m_timers.end(), [](const Entry& e) { return !e.onEventLoop; }));
    }
    // Milliseconds until the next timeout on this clock's time; -1 when none.
    qint64 msToNextTimeout() const
    {
        qint64 best = -1;
        for (const Entry& e : m_timers) {
            if (!e.onEventLoop && (best < 0 || e.due - m_mono < best))
                best = e.due - m_mono;
        }
        return best;
    }

    void runTimer(ClockTimer* timer) override
    {
        Entry e{timer, m_mono + timer->interval(), m_order++, timer->interval() <= 0};
        if (e.onEventLoop)
            Clock::runTimer(timer);
        m_timers.push_back(e);
    }
    void cancelTimer(ClockTimer* timer) override
    {
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->timer == timer) {
                if (it->onEventLoop)
                    Clock::cancelTimer(timer);
                m_timers.erase(it);
                return;
            }
        }
    }

private:
    void settleOrThrow()
    {
        if (!settle(m_settleLimitMs))
            throw std::runtime_error("FakeClock: zero-delay timers still pending; time was not moved on");
    }
    struct Entry {
        ClockTimer* timer;
        qint64 due;
        quint64 order;
        bool onEventLoop;
    };
    void move(qint64 ms)
    {
        if (ms <= 0)
            return;
        m_wall += ms;
        m_mono += ms;
    }

    qint64 m_wall;
    qint64 m_mono = 1000000;
    std::vector<Entry> m_timers;
    quint64 m_order = 0;
    int m_settleLimitMs = 5000;
};

} // namespace testsupport

/*
 * Provides the product Clock on Qt: wall time from QDateTime, monotonic time from one process-wide
 * QElapsedTimer, and ClockTimers run on each timer's own QTimer. Clocks that schedule timers
 * themselves reach ClockTimer's private parts through fireTimer and handOverTimer. Timings keeps
 * one process-wide instance, and reset() overwrites it with the defaults.
 */
#include "helpers/clock.h"

#include "helpers/clock_timer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

qint64 Clock::nowMsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 Clock::monotonicMs() const
{
    // Initialised once, on the first call, so readings count from that call; only differences
    // between two readings carry meaning.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::runTimer(ClockTimer* timer)
{
    timer->m_qtimer.setSingleShot(timer->isSingleShot());
    // Negative intervals are clamped to 0, which QTimer fires on the next pass of the event loop.
    timer->m_qtimer.start(qMax(0, timer->interval()));
}

void Clock::cancelTimer(ClockTimer* timer) { timer->m_qtimer.stop(); }

void Clock::fireTimer(ClockTimer* timer) { timer->fire(); }

void Clock::handOverTimer(ClockTimer* timer, qint64 remainingMs)
{
    // Cleared first so that start() below, which calls stop(), does not ask the departing clock to
    // cancel the timer again.
    timer->m_runner = nullptr;
    // The qint64 is clamped into int: 3000000000 becomes 2147483647, and -5 becomes 0.
    const int due = int(std::clamp<qint64>(remainingMs, 0, std::numeric_limits<int>::max()));
    if (timer->isSingleShot() || due == timer->interval()) {
        const int interval = timer->interval();
        // start(due) overwrites the interval with due, so the old value is put back. A single-shot
        // timer with 1000 ms and 700 ms left fires at 700 ms and still reports interval() 1000.
        timer->start(due);
        timer->m_intervalMs = interval;
    } else {
        timer->start(); // a repeating timer: its first timeout comes a period from now
    }
}

Timings& Timings::current()
{
    static Timings timings;
    return timings;
}

// Assigns a default-built Timings over the shared instance, so references already taken from
// current() also see the product values.
void Timings::reset() { current() = Timings{}; }

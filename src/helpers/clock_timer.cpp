/*
 * Each ClockTimer hands its scheduling to whichever Clock is installed when start() runs. It
 * remembers that clock in m_runner, so stop() and fire() reach the same clock even after another
 * is installed. On the product clock, the member QTimer's timeout calls fire(); other clocks call
 * it through Clock::fireTimer. A single-shot timer is detached before timeout is emitted, so a
 * connected slot may restart it.
 */
#include "helpers/clock_timer.h"

#include "helpers/clock.h"

ClockTimer::ClockTimer(QObject* parent)
    : QObject(parent)
{
    connect(&m_qtimer, &QTimer::timeout, this, &ClockTimer::fire);
}

ClockTimer::~ClockTimer() { stop(); }

void ClockTimer::start()
{
    // Stopping first cancels the timer on any earlier clock, so a restart never leaves it
    // scheduled on two clocks.
    stop();
    m_runner = &Clock::current();
    m_runner->runTimer(this);
}

void ClockTimer::start(int ms)
{
    m_intervalMs = ms;
    start();
}

void ClockTimer::stop()
{
    if (Clock* runner = m_runner) {
        // Cleared before cancelTimer, so the clock sees the timer already inactive during its
        // cancel.
        m_runner = nullptr;
        runner->cancelTimer(this);
    }
}

void ClockTimer::fire()
{
    // A QTimer timeout that arrives after stop() lands here and is dropped.
    if (!m_runner)
        return;
    if (m_singleShot) {
        Clock* runner = m_runner;
        m_runner = nullptr;
        runner->cancelTimer(this);
    }
    emit timeout();
}

void ClockTimer::singleShot(int ms, QObject* context, std::function<void()> action)
{
    auto* timer = new ClockTimer(context);
    timer->setSingleShot(true);
    // The timer is a child of context and is itself the connection's context. Deleting context
    // therefore deletes the timer and this connection, and the action never runs.
    connect(timer, &ClockTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        const std::function<void()> run = action; // the action may delete the context, and with it this timer
        run();
    });
    timer->start(ms);
}

void ClockTimer::singleShot(int ms, std::function<void()> action) { singleShot(ms, nullptr, std::move(action)); }

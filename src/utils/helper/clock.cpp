/*
 * Supplies time through a replaceable Clock: current() returns the clock given to install() while
 * one is set, and a built-in one otherwise.
 */
#include "utils/helper/clock.h"

#include <QElapsedTimer>

namespace {
Clock* g_installed = nullptr;
}

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

qint64 Clock::nowMsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 Clock::monotonicMs() const
{
    // Started on the first call, so the result counts milliseconds from that call and is shared by
    // every Clock.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

Clock& Clock::current()
{
    static Clock system;
    return g_installed ? *g_installed : system;
}

void Clock::install(Clock* clock) { g_installed = clock; }

Timings& Timings::current()
{
    static Timings timings;
    return timings;
}

void Timings::reset() { current() = Timings{}; }

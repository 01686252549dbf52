#include "helpers/clock.h"

#include <QElapsedTimer>

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

qint64 Clock::nowMsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 Clock::monotonicMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

Timings& Timings::current()
{
    static Timings timings;
    return timings;
}

void Timings::reset() { current() = Timings{}; }

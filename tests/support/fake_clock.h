#pragma once

#include "helpers/clock.h"

namespace testsupport {

// A clock that moves only when told. Installs itself while alive.
class FakeClock : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC))
        : m_wall(start.toMSecsSinceEpoch())
    {
        Clock::install(this);
    }
    ~FakeClock() override { Clock::install(nullptr); }

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_wall).toLocalTime(); }
    qint64 nowMsSinceEpoch() const override { return m_wall; }
    qint64 monotonicMs() const override { return m_mono; }

    void advance(qint64 ms)
    {
        m_wall += ms;
        m_mono += ms;
    }
    void setWall(qint64 msSinceEpoch) { m_wall = msSinceEpoch; }

private:
    qint64 m_wall;
    qint64 m_mono = 1000000;
};

} // namespace testsupport

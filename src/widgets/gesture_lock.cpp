#include "widgets/gesture_lock.h"

#include "helpers/clock.h"
#include "helpers/clock_timer.h"

#include <QGuiApplication>
#include <QStyleHints>

GestureLock::GestureLock(QObject* parent)
    : QObject(parent)
    , m_release(new ClockTimer(this))
{
    m_release->setSingleShot(true);
    connect(m_release, &ClockTimer::timeout, this, &GestureLock::announceWhenOver);
}

int GestureLock::intervalMs()
{
    return qMax(1, QGuiApplication::styleHints()->mouseDoubleClickInterval());
}


bool GestureLock::tryAct(const QString& key)
{
    if (isHeld())
        return false;
    m_key = key;
    m_held = true;
    m_actedAt = Clock::current().monotonicMs();
    m_release->start(intervalMs());
    return true;
}

void GestureLock::announceWhenOver()
{
    // A timer that ends early waits out the rest of the interval, so the
    // list never takes its new rows while a press would still be refused.
    const qint64 left = m_actedAt + intervalMs() - Clock::current().monotonicMs();
    if (left > 0) {
        m_release->start(int(left));
        return;
    }
    m_held = false;
    m_key.clear();
    emit released();
}

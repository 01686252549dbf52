#include "widgets/gesture_lock.h"

#include <QGuiApplication>
#include <QStyleHints>

GestureLock::GestureLock(QObject* parent)
    : QObject(parent)
{
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] {
        m_key.clear();
        emit released();
    });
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
    m_release.start(intervalMs());
    return true;
}

#include "widgets/gesture_lock.h"

#include "helpers/clock.h"
#include "helpers/clock_timer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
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

// ---- a double click is one tap

namespace {

constexpr const char* kTapControl = "ovenlarkTapControl";

} // namespace

void DoubleClickAsOneTap::install()
{
    installAppEventFilterOnce<DoubleClickAsOneTap>();
}

void DoubleClickAsOneTap::markTapControl(QWidget* widget)
{
    widget->setProperty(kTapControl, true);
    install();
}

bool DoubleClickAsOneTap::isTapControl(const QWidget* widget)
{
    return widget && (qobject_cast<const QAbstractButton*>(widget) || widget->property(kTapControl).toBool());
}

bool DoubleClickAsOneTap::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        // A new gesture: whatever release was still owed is forgotten.
        m_swallowRelease = nullptr;
        return false;
    }
    if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonRelease) {
        // The release of the double click: eaten where the double click was,
        // after a child under the pointer passed it on, so neither the
        // control nor a parent that acts on a release takes it as a tap.
        if (!m_swallowRelease || widget != m_swallowRelease)
            return false;
        m_swallowRelease = nullptr;
        return true;
    }
    if (!isTapControl(widget))
        return false;
    m_swallowRelease = widget;
    return true;
}

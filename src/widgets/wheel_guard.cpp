#include "widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

void WheelGuard::install()
{
    installAppEventFilterOnce<WheelGuard>();
}

bool WheelGuard::isInstalled() { return !appEventFilter<WheelGuard>().isNull(); }

bool WheelGuard::isGuarded(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isGuarded(widget))
        return false;
    if (type == QEvent::Polish) {
        // The wheel alone never hands such a control the focus (combo boxes
        // take it so by default), or the next turn would change it.
        if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (widget->hasFocus())
        return false;
    // Not aimed at: ignored here, the event goes on to the parents (the page's
    // scroll area) as Qt passes on any wheel a widget ignores.
    event->ignore();
    return true;
}

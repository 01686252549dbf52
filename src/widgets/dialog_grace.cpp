#include "widgets/dialog_grace.h"

#include "helpers/clock.h"
#include "helpers/clock_timer.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_barrier.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

using app_navigator_detail::DialogBarrier;

namespace {

constexpr const char* kGraceName = "pressGrace";
constexpr const char* kSecondPressName = "secondPressGuard";

// The grace of one dialog that opened by itself: an application filter that
// eats what is aimed at the dialog and its dimmed surround until the grace
// has passed, then goes away.
class PressGrace final : public QObject {
public:
    PressGrace(QDialog* dialog, DialogBarrier* barrier, int graceMs)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_barrier(barrier)
        , m_graceMs(graceMs)
        , m_end(new ClockTimer(this))
    {
        setObjectName(QLatin1String(kGraceName));
        m_end->setSingleShot(true);
        connect(m_end, &ClockTimer::timeout, this, &PressGrace::endWhenDue);
        qApp->installEventFilter(this);
        holdButtons(true);
    }

    // The grace ends when its time is up, whether its timer has fired yet
    // or not: from then on the buttons look and act enabled.
    bool running()
    {
        if (m_shownAt < 0)
            return true;
        if (m_ended)
            return false;
        if (Clock::current().monotonicMs() - m_shownAt < m_graceMs)
            return true;
        end();
        return false;
    }
    bool counting() const { return m_shownAt >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && watched == m_barrier && m_shownAt < 0 && m_barrier->isFullyShown()) {
            m_shownAt = Clock::current().monotonicMs();
            m_end->start(m_graceMs);
            return false;
        }
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                        || type == QEvent::MouseButtonRelease;
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Shortcut;
        if (!press && !key)
            return false;
        // A shortcut is told to its QShortcut, which belongs to a widget.
        QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched)
                                                  : qobject_cast<QWidget*>(watched->parent());
        if (!widget || !aimedHere(widget))
            return false;
        return running();
    }

private:
    // The dialog, or the dimmed page around it (a tap there may dismiss it).
    bool aimedHere(const QWidget* widget) const
    {
        const QWidget* scope = m_barrier ? static_cast<const QWidget*>(m_barrier.data()) : m_dialog.data();
        return scope && (widget == scope || scope->isAncestorOf(widget));
    }
    void endWhenDue()
    {
        const qint64 left = m_shownAt + m_graceMs - Clock::current().monotonicMs();
        if (left > 0) {
            m_end->start(int(left));
            return;
        }
        end();
    }
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_end->stop();
        holdButtons(false);
        qApp->removeEventFilter(this);
        deleteLater();
    }
    void holdButtons(bool held)
    {
        if (!m_dialog)
            return;
        const auto buttons = m_dialog->findChildren<AppButtonBase*>();
        for (AppButtonBase* b : buttons)
            b->setHeldOff(held);
    }

    QPointer<QDialog> m_dialog;
    QPointer<DialogBarrier> m_barrier;
    int m_graceMs;
    ClockTimer* m_end;
    qint64 m_shownAt = -1;
    bool m_ended = false;
};

PressGrace* graceOf(const QDialog* dialog)
{
    if (!dialog)
        return nullptr;
    // Only the grace is a child object of that name.
    return static_cast<PressGrace*>(
        dialog->findChild<QObject*>(QLatin1String(kGraceName), Qt::FindDirectChildrenOnly));
}

// Eats the second press of a double click (Qt sends it as a double-click
// event) aimed at `scope` or a widget inside it. The first click of a double
// click on a dialog's button answers the dialog; without this its second
// press would land on whatever lies under the closed dialog, often the next
// step for the same order, or on the next dialog's own button.
class SecondPressGuard final : public QObject {
public:
    explicit SecondPressGuard(QWidget* scope)
        : QObject(scope)
        , m_scope(scope)
    {
        setObjectName(QLatin1String(kSecondPressName));
        qApp->installEventFilter(this);
        m_expiry.setSingleShot(true);
        connect(&m_expiry, &QTimer::timeout, this, &QObject::deleteLater);
        restart();
    }
    void restart() { m_expiry.start(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }
    // It has eaten its press and is on its way out.
    bool spent() const { return m_spent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick || !watched->isWidgetType() || !m_scope)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_scope && !m_scope->isAncestorOf(widget))
            return false;
        m_spent = true;
        qApp->removeEventFilter(this);
        deleteLater();
        return true;
    }

private:
    QPointer<QWidget> m_scope;
    QTimer m_expiry;
    bool m_spent = false;
};

} // namespace

namespace dialog_grace {

void begin(QDialog* dialog, DialogBarrier* barrier, int graceMs)
{
    if (dialog && !graceOf(dialog))
        new PressGrace(dialog, barrier, graceMs);
}

bool isRunning(const QDialog* dialog)
{
    PressGrace* grace = graceOf(dialog);
    return grace && grace->running();
}

bool isCounting(const QDialog* dialog)
{
    PressGrace* grace = graceOf(dialog);
    return grace && grace->running() && grace->counting();
}

void swallowSecondPress(QWidget* scope)
{
    if (!scope)
        return;
    const auto guards = scope->findChildren<QObject*>(QLatin1String(kSecondPressName), Qt::FindDirectChildrenOnly);
    for (QObject* found : guards) {
        auto* guard = static_cast<SecondPressGuard*>(found);
        if (!guard->spent()) {
            guard->restart();
            return;
        }
    }
    new SecondPressGuard(scope);
}

bool isCoveredByDialog(const QWidget* widget)
{
    for (const AppNavigator* nav = AppNavigator::of(widget); nav; nav = AppNavigator::of(nav)) {
        if (nav->openDialogCount() == 0)
            continue;
        const QDialog* top = nav->topDialog();
        if (!top || (widget != top && !top->isAncestorOf(widget)))
            return true;
    }
    return false;
}

} // namespace dialog_grace

#include "widgets/keyboard_habits.h"

#include "widgets/keyboard_habits_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

// The habits installed on the application. Reading order and Tab are in
// keyboard_habits_order.cpp; where the focus goes when its control goes
// away, and where the person's place is kept, in keyboard_habits_place.cpp.

namespace {

bool pressFocusedButtonOnReturn(QAbstractButton* button, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter on the keypad carries the keypad modifier; any other modifier
    // leaves the key to whoever asked for that combination.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    // A held key presses once, as a held Space does.
    if (!autoRepeat)
        button->click();
    return true;
}

class ReturnPressesButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Key presses go to the focused widget first: a button that holds
        // the focus is the one the person aims at.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return pressFocusedButtonOnReturn(button, key->key(), key->modifiers(), key->isAutoRepeat());
    }
};

// Tab pressed while no control holds the focus goes to the window itself,
// which would walk the window's focus chain (the order widgets were made
// in): the page on show takes it instead, and starts from its first stop.
class TabFromNowhere final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || QApplication::focusWidget())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!window->isWindow() || !tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A dialog over the page keeps its own keys.
        for (QDialog* dialog : window->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return false;
        }
        QWidget* page = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (keyboard_habits::detail::focusRoots().contains(w) && w->isVisible())
                page = w;
        }
        const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        return page && keyboard_habits::focusNextPrevChild(page, next);
    }
};

QPointer<QObject>& installedSlot()
{
    static QPointer<QObject> installed;
    return installed;
}

} // namespace

void keyboard_habits::install()
{
    if (installedSlot() || !qApp)
        return;
    auto* habits = new QObject(qApp);
    installedSlot() = habits;
    qApp->installEventFilter(new ReturnPressesButtons(habits));
    qApp->installEventFilter(new TabFromNowhere(habits));
    QObject::connect(qApp, &QApplication::focusChanged, habits, &detail::placeFocusOfDeleted);
}

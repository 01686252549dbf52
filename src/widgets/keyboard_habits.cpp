#include "widgets/keyboard_habits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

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

QPointer<ReturnPressesButtons>& returnFilterSlot()
{
    static QPointer<ReturnPressesButtons> filter;
    return filter;
}

} // namespace

void keyboard_habits::install()
{
    if (returnFilterSlot() || !qApp)
        return;
    returnFilterSlot() = new ReturnPressesButtons(qApp);
    qApp->installEventFilter(returnFilterSlot());
}

#include "widgets/keyboard_habits.h"

#include "widgets/keyboard_habits_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// The habits installed on the application, and what they keep. Reading
// order and Tab are in keyboard_habits_order.cpp; where the focus goes when
// its control goes away, where the person's place is kept and how it is
// given back (pages, dialogs, panels), in keyboard_habits_place.cpp.

using namespace keyboard_habits::detail;

keyboard_habits::detail::Habits& keyboard_habits::detail::habits()
{
    static Habits all;
    return all;
}

Known* keyboard_habits::detail::knownOf(const QWidget* w)
{
    const auto it = habits().known.find(w);
    return it == habits().known.end() || !it->self ? nullptr : &*it;
}

Known& keyboard_habits::detail::know(QWidget* w)
{
    Habits& all = habits();
    auto it = all.known.find(w);
    if (it != all.known.end() && it->self)
        return *it;
    if (all.known.size() >= all.purgeAt) {
        // Entries of widgets destroyed since go as the table grows.
        all.known.removeIf([](const auto& entry) { return !entry.value().self; });
        all.purgeAt = std::max<qsizetype>(256, all.known.size() * 2);
    }
    Known fresh;
    fresh.self = w;
    return *all.known.insert(w, std::move(fresh));
}

bool keyboard_habits::detail::isFocusRoot(const QWidget* w)
{
    const Known* k = knownOf(w);
    return k && k->root;
}

bool keyboard_habits::detail::holdsAPlace(const QWidget* w)
{
    const Known* k = knownOf(w);
    return k && k->holdsPlace;
}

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
            if (isFocusRoot(w) && w->isVisible())
                page = w;
        }
        if (!page)
            return false;
        // The pointer chose a place on the page since (a click lets the focus
        // go): the walk reads on from there, not from the window's first stop.
        QWidget* pressed = habits().pressed;
        if (pressed && pressed->isVisible() && page->isAncestorOf(pressed))
            keyboard_habits::Place::of(pressed).holdPlace();
        const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        return keyboard_habits::focusNextPrevChild(page, next);
    }
};

bool takesFocusOnClick(const QWidget* pressed)
{
    // The same walk Qt makes when it hands out the focus on a press: the
    // pressed widget, then its parents up to the window.
    for (const QWidget* w = pressed; w; w = w->parentWidget()) {
        const QWidget* target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        // A button, switch or tile takes the focus from the keys only: one
        // that kept a click's focus would be where Space and Return act next.
        if (w->isEnabled() && target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return !qobject_cast<const QAbstractButton*>(target);
        if (w->isWindow())
            break;
    }
    return false;
}

// What the person used last: the keys, or the pointer (and where it was
// pressed). A press of the pointer also lets the focus go, unless it lands
// on a control that takes the focus by a click (a field): the focus is for
// the keys, and a control that still held it after a click elsewhere is
// where Space and Return would act unseen.
class InputWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            habits().byKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!watched->isWidgetType())
                break;
            auto* widget = static_cast<QWidget*>(watched);
            const auto stamp = static_cast<QInputEvent*>(event)->timestamp();
            // An ignored press passed on to the parents: the widget under the
            // pointer has had its say.
            if (stamp == m_stamp && habits().pressed && widget->isAncestorOf(habits().pressed))
                break;
            m_stamp = stamp;
            habits().byKey = false;
            habits().pressed = widget;
            // Qt has given the focus by the press already (before any
            // filter sees it); a control that takes it on a click keeps it.
            if (!takesFocusOnClick(static_cast<QWidget*>(watched))) {
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    quint64 m_stamp = 0;
};

// A time or date field is one stop: Tab and Backtab leave it (taking in what
// was typed) instead of going round its hours, minutes and half of the day,
// which are typed or reached with the arrow keys.
class TimeFieldIsOneStop final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* field = qobject_cast<QDateTimeEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!field || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return false;
        field->interpretText();
        const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        return tabFrom(field, next);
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
    auto* installed = new QObject(qApp);
    installedSlot() = installed;
    qApp->installEventFilter(new ReturnPressesButtons(installed));
    qApp->installEventFilter(new TabFromNowhere(installed));
    qApp->installEventFilter(new TimeFieldIsOneStop(installed));
    qApp->installEventFilter(new InputWatch(installed));
    QObject::connect(qApp, &QApplication::focusChanged, installed, &placeFocusOfDeleted);
}

bool keyboard_habits::byKey() { return habits().byKey; }

void keyboard_habits::returnMovesOn(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { tabFrom(field, true); });
}

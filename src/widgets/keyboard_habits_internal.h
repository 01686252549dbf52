#pragma once

// What the files of the keyboard habits share: the widgets they know (focus
// roots and places, kept by address and dropped when the widget is
// destroyed, since a widget is looked up while it is being destroyed, when
// nothing of it may be asked) and the small steps more than one of them takes.

#include "widgets/keyboard_habits.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace keyboard_habits::detail {

struct FocusRoot {
    TabWalk walk;
    std::function<QList<QWidget*>()> stops;
};

struct Place {
    std::function<QWidget*()> standIn;
    // The control whose focus this place took last, the record and the
    // action it showed, and where its record stood in the place then; none
    // while the place holds the focus for itself (a page just shown).
    QPointer<QWidget> control;
    QString record;
    QString action;
    // What the control said (a button's words) and what kind of control it
    // was (its class and name): one built anew for the same record is known
    // by them.
    QString words;
    const QMetaObject* kind = nullptr;
    QString name;
    QRect held;
    // The stops that stood on either side of the control: the walk goes on
    // from them once the control itself is gone (its page part built anew).
    QPointer<QWidget> before;
    QPointer<QWidget> after;

    // Whether the place holds the focus for a control (gone or not), rather
    // than for itself.
    bool holdsForControl() const { return control || held.isValid() || before || after; }
};

QHash<const QWidget*, FocusRoot>& focusRoots();
QHash<const QWidget*, Place>& places();

// Shown, switched on and taking Tab.
bool isTabStop(const QWidget* w);
// Every scroll area on the way shows `target`, as Tab inside one does.
void showInScrollAreas(QWidget* target);

// The focus of a deleted control goes to its place once the deletion is over
// (connected to QApplication::focusChanged by install()).
void placeFocusOfDeleted(QWidget* old, QWidget* now);

// The nearest focus root above `w` (`w` itself included); none when there is none.
QWidget* focusRootOf(QWidget* w);
// The stops of a focus root, in reading order, hidden and disabled ones included.
QList<QWidget*> stopsOfRoot(QWidget* root);
// Moves the focus from `from` to the next (previous) stop of its focus root,
// as Tab does there; false when it has no focus root.
bool tabFrom(QWidget* from, bool next);
// Where `widget` stands in `place`, as a walk from the place reads it: the
// widget showing its record (a card), or the widget itself when it shows
// none. Read from positions alone, so it may be asked of a widget being
// deleted. Empty when `place` is not above it.
QRect standingIn(const QWidget* widget, const QWidget* place);
// `place` now holds the focus for what `kept` names (its stand-in is kept).
void remember(QWidget* place, const Place& kept);
// What a control says it does: a button's words and its tip, and an on/off
// control's state (its "checked" property).
QString wordsOf(const QWidget* w);
// The one question every hand-back asks, for dialogs, the drawer and pages
// alike: is `w` still the control `kept` names, to the person? That control,
// or one built anew for its record (a stop of the same kind and name),
// showing the same record, the same action and the same words.
bool stillTheSame(const QWidget* w, const Place& kept);
// The control among `stops` that stands for the one `kept` names: that
// control while it shows the record it showed, else one built anew for the
// same record (of the same kind and name); none when neither stands.
QWidget* standingFor(const Place& kept, const QList<QWidget*>& stops);

// The stops that stand on either side of `control` among its focus root's
// stops, outside `gone` (what goes away with it).
void standingNeighbours(QWidget* control, const QWidget* gone, QPointer<QWidget>& before, QPointer<QWidget>& after);

// A control that stands in the same place on every page: its name, or "".
QString persistentName(const QWidget* w);
// One of the page frame's own controls (the side panel's, the app bar's),
// which Tab into a page passes by.
bool isFrameControl(const QWidget* w);

// The widget the pointer was pressed on last.
QWidget* lastPressed();

} // namespace keyboard_habits::detail

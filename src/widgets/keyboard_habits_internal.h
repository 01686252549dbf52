#pragma once

// What the files of the keyboard habits share: what they know of each widget
// and of the last input, and the small steps more than one of them takes.

#include "widgets/keyboard_habits.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace keyboard_habits::detail {

struct FocusRoot {
    TabWalk walk = TabWalk::readingOrder;
    std::function<QList<QWidget*>()> stops;
};

// A page put on top of another: where the person was on the page below, and
// whether the keys opened it.
struct Opener {
    Place where;
    bool byKey = false;
};

// What the habits know of one widget.
struct Known {
    // The widget: none once it is destroyed, so a widget at the same address
    // later is not taken for it. (It still stands while its children are
    // deleted, when their places are looked up.)
    QPointer<QWidget> self;
    // A focus root (a page's frame, a dialog): how Tab walks its stops.
    std::optional<FocusRoot> root;
    // A container that holds the person's place (a list of records, a
    // section, a focus root), its stand-in while it is hidden, and the
    // control it holds the keys for (none: for itself).
    bool holdsPlace = false;
    std::function<QWidget*()> standIn;
    Place holding;
    // The record and the action the widget shows, when told.
    std::optional<QString> record;
    std::optional<QString> action;
    // Its part in the page: a control that stands in the same place on every
    // page (by this name), a part of the page's frame, a control that loads
    // the page's content, a stop whose own stops are read after it.
    QString persistsAs;
    bool framesPage = false;
    bool loadsPage = false;
    bool stopsInside = false;
    // A page on top: where the person was on the page below it.
    std::optional<Opener> opener;
};

// All the habits keep: what they know of each widget, by address (a widget
// is looked up while it is being destroyed, when nothing of it may be asked;
// the entries of destroyed widgets are dropped as new ones come), and the
// last input.
struct Habits {
    QHash<const QWidget*, Known> known;
    qsizetype purgeAt = 256;
    // The last input came from the keys (until the next press of the pointer).
    bool byKey = false;
    // Where the pointer was pressed last.
    QPointer<QWidget> pressed;
};
Habits& habits();

// What is known of `w`; none when nothing is. The pointer lasts until the
// next entry is made (know()).
Known* knownOf(const QWidget* w);
// What is known of `w`, made on first use.
Known& know(QWidget* w);

bool isFocusRoot(const QWidget* w);
bool holdsAPlace(const QWidget* w);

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
// Where `widget` stands in `holder`, as a walk from the holder reads it: the
// widget showing its record (a card), or the widget itself when it shows
// none. Read from positions alone, so it may be asked of a widget being
// deleted. Empty when `holder` is not above it.
QRect standingIn(const QWidget* widget, const QWidget* holder);
// The stops that stand on either side of `control` among its focus root's
// stops, outside `gone` (what goes away with it).
void standingNeighbours(QWidget* control, const QWidget* gone, QPointer<QWidget>& before, QPointer<QWidget>& after);
// `holder` (a container known to hold a place) now holds the keys for what
// `kept` names, with no ring.
void hold(QWidget* holder, Place kept);

// What a control says it does: a button's words and its tip, and an on/off
// control's state (its "checked" property).
QString wordsOf(const QWidget* w);
// The control among `stops` that stands for the one `kept` names, for a walk
// from where it was: that control while it shows the record it showed, else
// one built anew for the same record (of the same kind and name); for a part
// of a record that is no stop (a card's heading), the record's first stop;
// none when none stands.
QWidget* standingFor(const Place& kept, const QList<QWidget*>& stops);

// One of the page frame's own controls (the side panel's, the app bar's),
// which Tab into a page passes by.
bool isFrameControl(const QWidget* w);

} // namespace keyboard_habits::detail

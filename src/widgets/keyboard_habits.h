#pragma once

// The console's keyboard habits that hold for every control, in one place:
//
// - Return and Enter press a focused button (a drawer entry, a dialog's
//   button, a chip) as Space does.
// - Tab and Shift+Tab walk a page's or a dialog's stops in reading order
//   (a "focus root"), not in the order its widgets were made.
// - A control that goes away while it holds the focus (hidden, disabled,
//   deleted, reused for another record, or showing another action) hands
//   the focus to the nearest container that holds the person's place: the
//   list it was in, the list's stand-in while the list itself is hidden (its
//   stage's tab), the section built anew, else the page or dialog. The focus
//   is set with Qt::OtherFocusReason and draws no ring; it never goes to
//   another record's control, nor to the page's first stop. The next Tab
//   goes on from where the control stood: the control itself when it stands
//   there again, else the record that now stands where its record stood (the
//   card that took a card's place in a list).
// - Whatever takes the keys for a while (a dialog, the drawer, a page on top)
//   keeps where the person was as one Place, and gives the keys back by one
//   question: is the control still the same to the person (Place::isStill)?
//
// Qt hands the focus of a hidden or disabled control to the next widget of
// the window's chain (QWidget::focusNextPrevChild, asked of the control and
// passed up its parents): a focus root answers it through
// keyboard_habits::focusNextPrevChild, which decides.
//
//     bool MyPage::focusNextPrevChild(bool next) { return keyboard_habits::focusNextPrevChild(this, next); }

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QLineEdit;
class QWidget;
struct QMetaObject;

namespace keyboard_habits {

// Installs the habits on the application (Return on buttons, the focus of
// a deleted control, Tab with no focus, a press of the pointer letting the
// focus go, a time field as one stop). Installing again changes nothing.
void install();

// Whether the gesture being handled came from the keyboard: true from a key
// press until the next press of the pointer. What the keys chose keeps or
// takes the ring; what the pointer chose leaves none.
bool byKey();

// ---- Tab and reading order ---------------------------------------------------------

// The tab stops under `root` in reading order: as its layouts place them
// (rows of a grid top to bottom, each left to right), and children that no
// layout places by where they stand, top to bottom then left to right. A
// stop that holds stops of its own (a spin box's field) counts as one.
QList<QWidget*> tabStopsInReadingOrder(QWidget* root);

// `stop` is a tab stop whose own stops (a tile's edit and delete buttons)
// are read right after it, instead of counting as one with it.
void hasStopsInside(QWidget* stop);

enum class TabWalk {
    readingOrder, // the stops of tabStopsInReadingOrder, or those a root lists itself
    focusChain,   // the window's focus chain, kept within the root
};

// Makes `root` (a page's frame, a dialog, a page without frame) a focus
// root: its focusNextPrevChild calls keyboard_habits::focusNextPrevChild.
// `stops` lists its stops in reading order, hidden and disabled ones
// included (by default those of tabStopsInReadingOrder(root)). The root is
// also the last place that holds the focus of a control inside it.
void setFocusRoot(QWidget* root, TabWalk walk = TabWalk::readingOrder, std::function<QList<QWidget*>()> stops = {});

// The answer of a focus root's focusNextPrevChild: for a Tab, the next (or
// previous) stop of `root`; for a control that went away, its place (and
// false, so that no scroll area on the way scrolls to it).
bool focusNextPrevChild(QWidget* root, bool next);

// Moves the keyboard focus to the next (or previous) of `stops` after the one
// that holds it, round from the last to the first, drawn as a Tab's focus and
// scrolled into view. From a place that holds the focus of a control gone
// away, the walk goes on from where that control stood. False when none of
// them can take it.
bool focusNextOf(const QList<QWidget*>& stops, bool next);

// Return in `field` moves on to the next stop, as Tab does (a form whose
// first field leads to the next), instead of each form picking the stop.
void returnMovesOn(QLineEdit* field);

// ---- a control that goes away ------------------------------------------------------

// `container` holds the person's place among its controls (a list of
// records, a section built anew): it takes the focus of a control inside it
// that goes away. While it is hidden itself, `standIn` (when given) names
// the control that holds the place for it (a list's stage tab).
void holdsPlace(QWidget* container, std::function<QWidget*()> standIn = {});

// `widget` now shows the record `key` (a pooled card, a re-bound row, a
// rule's tile). A widget reused for another record is a new control to the
// person: the focus inside it goes to its place. One built anew for the
// same record is still the control the person left.
void showsRecord(QWidget* widget, const QString& key);
// The record shown by `widget` or the nearest widget above it; "" when none.
QString recordOf(const QWidget* widget);

// Hands the focus held inside `gone` (a control, or a container of it, that
// goes away) to the nearest place that still stands, or lets it go when
// there is none. Nothing happens when the focus is elsewhere.
void handFocusOn(QWidget* gone);
// Where Qt asks a container (`root`) where the focus of a control inside it
// that was hidden or switched off should go: hands it on as handFocusOn
// does, and says so. False when the focus is elsewhere or its control stands.
bool handsOnGoneFocus(QWidget* root);

// ---- a control whose action changes ------------------------------------------------

// `control` now does `action` when pressed (what it sends, not its words: a
// card's "ACCEPT" becoming "START_COOKING" after another console moved the
// order). A control whose action changes under the focus is another control
// to the person, as one reused for another record is: its focus goes to its
// place, and the next key acts on nothing. The first action given changes
// nothing.
void showsAction(QWidget* control, const QString& action);
// The action `control` shows; "" when none was given.
QString actionOf(const QWidget* control);

// ---- where the person is -----------------------------------------------------------

// Where the person is, or was: the control that holds the keys, what it
// showed, and where it stood in the container that holds its place. One
// small value: what a dialog, the drawer or a page on top keeps while it
// has the keys, and what a container keeps while it holds them for a
// control gone away.
struct Place {
    // The control; none while a container holds the keys for itself.
    QPointer<QWidget> control;
    // What it showed: its record ("" none), its action, its words (a
    // button's text and tip, a switch's state), and what kind of control it
    // was (its class and name), by which one built anew for the record is
    // known.
    QString record;
    QString action;
    QString words;
    const QMetaObject* kind = nullptr;
    QString name;
    // The container that holds the person's place around it, and where the
    // control's record stood in it.
    QPointer<QWidget> holder;
    QRect held;
    // The stops that stood on either side of the control: the walk goes on
    // from them once the control itself is gone (its page part built anew).
    QPointer<QWidget> before;
    QPointer<QWidget> after;
    // The pointer chose it (a control clicked, which takes no focus).
    bool fromPointer = false;

    // Where the keys are (a container holding them for a control gone away:
    // that control, should it stand again).
    static Place here();
    // Where the person was at `control` (a control the pointer chose, or a
    // part of one: a tile's title is the tile).
    static Place of(QWidget* control);
    // Where the keys are; when nothing holds them, where the pointer was last
    // pressed inside `window` (a dialog opened by a click, or one that opened
    // by itself after one): that place is kept with no ring, as a press of
    // the pointer takes no focus.
    static Place hereOrPressedIn(const QWidget* window);

    // Nothing was kept: nothing held the focus.
    bool isEmpty() const { return !control && !holder; }
    // It names a control (gone or not), not a container on its own.
    bool namesControl() const { return control || held.isValid() || before || after; }

    // The one question every hand-back asks, for dialogs, the drawer and
    // pages alike: is `w` still this control to the person? The control
    // itself, or one built anew for its record (a stop of the same kind and
    // name), showing the same record, the same action and the same words.
    bool isStill(const QWidget* w) const;

    // How the keys go back.
    struct GiveBack {
        // Where they may go (inside the window, in the dialog under the one
        // that closed); none: anywhere.
        std::function<bool(QWidget*)> allowed;
        // The container that holds them when the control does not take
        // them; none: the one that held the control.
        QWidget* holder = nullptr;
        // Whether the control takes them later, as it stands again, while
        // the holder still holds them for it and they have gone nowhere else:
        enum class Wait {
            never,        // what took the keys acted: the record may move on
            whileOff,     // switched off only while what took the keys was open
            untilMovedOn, // on again, or built anew (a page shown again reloads)
        } wait = Wait::never;
    };
    // Gives the keys back: to the control when it is still the same (isStill)
    // and on, with its ring, scrolled into view; else the holder holds them
    // for it with no ring, so Space acts on nothing and Tab reads on from
    // where it stands or stood. False when neither can take them.
    bool giveBack(const GiveBack& how) const;
    // `holder` (by default the container that held the control) holds the
    // keys for it, with no ring: the next Tab reads on from where the
    // control stands or stood. False when it cannot take them.
    bool holdPlace(QWidget* holder = nullptr) const;
};

// ---- page changes ------------------------------------------------------------------
//
// A page change is a hand-off like any other, decided here before the page
// that goes hides (Qt would walk the window's focus chain with a Tab reason):
// - a page that comes on top (a push) holds the focus itself, with no ring,
//   and the next Tab reads into the page;
// - a page shown again (a pop) gives the focus, with its ring, back to the
//   control that opened the page by key, while it is still the same control
//   (also once its list is built anew); else the page holds it, with no
//   ring, for the place that control held;
// - a control that stands in the same place on every page (an entry of the
//   side panel) chosen by key keeps the ring: the new page's control of the
//   same name takes it.

// `control` stands in the same place on every page, known by `name`.
void persistsAcrossPages(QWidget* control, const QString& name);
// `part` holds the page frame's own controls (its app bar: Back, the menu
// button): Tab into a page that holds the focus itself passes them by, as
// it does the side panel, and reads on in the page's content.
void framesThePage(QWidget* part);
// `control` loads the page's content (a Retry): when it goes away as the
// content comes, the page holds the focus as a page just shown does.
void loadsThePage(QWidget* control);
// The page the navigator puts on top of `below` (none: the first page).
void pageOpens(QWidget* page, QWidget* below);
// The page the navigator shows again as `closing` goes.
void pageReturns(QWidget* page, QWidget* closing);
// `page` (its outermost focus root) holds the focus itself, with no ring;
// the next Tab goes to its first stop past the side panel and the app bar,
// Backtab to its last.
void holdPage(QWidget* page);

// ---- dialogs, panels and fields ----------------------------------------------------

// Where the focus goes as `dialog` opens: its first field to type in, when it
// has one; otherwise the dialog itself, so the first Return or Space acts on
// nothing until the person has chosen a button with Tab.
void enterDialog(QDialog* dialog);
// `closing` (a dialog, or what holds it) goes: the focus goes back where
// `before` kept it, when that still stands within the window and `below` (the
// dialog under it, if any); else into `below`; else nothing holds it, as
// before the dialog opened. Nothing moves when the person has put the focus
// outside `closing`. `nothingDone`: the dialog ended without acting, so a
// control switched off only for its time takes the focus back once it is on
// again; after an action the control's record may move on, and the focus
// stays on the place.
void leaveDialog(QWidget* closing, QDialog* below, const Place& before, bool nothingDone);
// While `dialog` is open over the page, the focus that lands outside it
// (outside `except` too: a toast) goes back into it.
void keepFocusIn(QDialog* dialog, QWidget* now, const std::function<bool(QWidget*)>& except = {});

// The keys go with `panel` as it slides in over the page (the drawer):
// opened by key, its first stop takes them with its ring; by the pointer,
// the panel holds them itself with no ring, and Tab goes to its first stop.
// Answers where the person was, for leavePanel; none (and nothing moves)
// when the keys are in the panel already.
std::optional<Place> enterPanel(QWidget* panel);
// `panel` slides out: the keys go back where `before` kept them, outside the
// panel, unless a control outside it has taken them meanwhile; else `page`
// holds them.
void leavePanel(QWidget* panel, QWidget* page, const Place& before);

// The person's own choice has just put them in `field` (the reason to type
// chosen, the search cleared): it takes the keys, where typing goes next.
void enterField(QWidget* field);

} // namespace keyboard_habits

#pragma once

// What a dialog shown by the navigator holds back from the person's hands.
//
// A dialog that opens by itself (an order that arrived, an update on offer,
// the network gone) comes up while the person is busy with the page: a click
// or a key already on its way was meant for what was there before. Such a
// dialog takes no press and no key (its own shortcuts included, and no tap
// on the dimmed page around it) until it has been fully shown for a grace
// (Timings::unpromptedDialogGraceMs). The count starts at the first frame
// drawn after the fade, since a dialog only half drawn is not yet seen; it
// runs on the product clock and is compared press by press, so no early
// timer shortens it. Meanwhile the dialog's buttons look disabled, so the
// person sees why a click did nothing.
//
// After any dialog closes, the second press of a double click whose first
// press closed it lands on nothing (see swallowSecondPress).
//
// Keys reach only what is on top: a page's window-wide shortcut does not act
// while a dialog covers the page (isCoveredByDialog).

#include <QObject>

class QDialog;
class QWidget;

namespace app_navigator_detail {
class DialogBarrier;
}

namespace dialog_grace {

// Starts the grace of `dialog`, shown over `barrier`.
void begin(QDialog* dialog, app_navigator_detail::DialogBarrier* barrier, int graceMs);

// `dialog` opened by itself and its grace has not yet passed.
bool isRunning(const QDialog* dialog);
// `dialog` is in its grace and the grace's count has started (its first
// full frame has been drawn).
bool isCounting(const QDialog* dialog);

// For one double-click interval from now, the second press of a double click
// (Qt's double-click event) aimed at `scope` or inside it does nothing.
void swallowSecondPress(QWidget* scope);

// A dialog shown by a navigator that holds `widget` is open, and `widget` is
// not inside it: the person's keys are meant for the dialog.
bool isCoveredByDialog(const QWidget* widget);

} // namespace dialog_grace

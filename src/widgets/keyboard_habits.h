#pragma once

// The console's keyboard habits that hold for every control: Return and Enter
// press a focused button (a drawer entry, a dialog's button, a chip) as Space
// does. Installed once on the application; installing again changes nothing.

#include <QList>

class QWidget;

namespace keyboard_habits {

void install();

// The tab stops under `root` in reading order: as its layouts place them
// (rows of a grid top to bottom, each left to right), and children that no
// layout places by where they stand, top to bottom then left to right. A
// stop that holds stops of its own (a spin box's field) counts as one.
QList<QWidget*> tabStopsInReadingOrder(QWidget* root);

// Moves the keyboard focus to the next (or previous) of `stops` after the one
// that holds it, round from the last to the first, drawn as a Tab's focus and
// scrolled into view. False when none of them can take it.
bool focusNextOf(const QList<QWidget*>& stops, bool next);

} // namespace keyboard_habits

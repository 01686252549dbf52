#pragma once

// The console's keyboard habits that hold for every control: Return and Enter
// press a focused button (a drawer entry, a dialog's button, a chip) as Space
// does. Installed once on the application; installing again changes nothing.

namespace keyboard_habits {

void install();

} // namespace keyboard_habits

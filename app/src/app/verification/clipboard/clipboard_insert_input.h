/*
 * The Insert-key check of the clipboard-shortcut scenario: Insert chords typed into a terminal
 * window whose raw fixture child reports every byte it reads, in the terminal mode, the system
 * mode and back, with the Ctrl+Shift choice moved on its own and the keypad Clear key in two
 * function-key styles, the session's clipboard replaced by a recording one.
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// Ctrl+Insert and Shift+Insert reach the child as modified Insert sequences in the terminal mode;
// in the system mode they copy the selection (extra flags held too) and paste bracketed, filtered
// text, Shift+Insert claimed before any menu shortcut, an empty selection and an absent clipboard
// doing nothing; the Ctrl+Shift choice is its own; other Insert, Control and Alt chords stay
// input and keypad Clear is never Insert; exactly the 74 expected bytes arrive. Prints its PASS
// line; throws ProfileError at the first difference, launch and reconfiguration errors as they
// come.
Task<> insertShortcutInputChecks(AppModel &model);

} // namespace verification
} // namespace app

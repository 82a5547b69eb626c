/*
 * The Ctrl+Shift chord check of the clipboard-shortcut scenario: eleven chords typed into a
 * terminal window whose raw fixture child reports every byte it reads, in the terminal mode,
 * the system mode and back, with the session's clipboard replaced by a recording one.
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// Ctrl+Shift+C/V reach the child as 0x03 and 0x16 in the terminal mode; in the system mode they
// copy the selection (recognised by the typed "c", whatever the key) and paste bracketed,
// filtered text, an empty selection and an absent clipboard doing nothing; plain Control and
// Control-Alt chords still send one control byte each; exactly the 24 expected bytes arrive.
// Prints its PASS line; throws ProfileError at the first difference, launch and reconfiguration
// errors as they come.
Task<> clipboardControlShiftInputChecks(AppModel &model);

} // namespace verification
} // namespace app

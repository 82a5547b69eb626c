/*
 * The bounded wait of the scenarios that wait for a window whose helper ends by itself
 * (a serial device that does not exist): the window's current session is read afresh at every
 * pass, since Restart Session replaces it.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

namespace app {

class TerminalWindowController;

namespace verification {

// Pauses one step per pass while the window's current session runs or still has a child (a
// process or an exit status not yet handled). Never fails: the caller checks what it needs.
Task<> waitForWindowSessionEnd(const TerminalWindowController &controller, BoundedWait wait);

} // namespace verification
} // namespace app

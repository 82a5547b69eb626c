/*
 * mousePresetWait: the wait of the fixture scenarios (mouse presets, the rekey and serial
 * control families) for a session's child to be gone, and its stop when it is not.
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class TerminalSession;

namespace verification {

// Until the session is not running and has neither a child nor an exit status left to handle,
// 200 rounds of 25 ms; then the session stopped and ProfileError "Mouse fixture did not exit".
Task<> mousePresetWait(TerminalSession &session);

} // namespace verification
} // namespace app

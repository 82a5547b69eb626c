/*
 * The event-log checks of the default self-test: two small python3 helpers speak the session's
 * helper event channel, and five statements follow. A structured event whose length prefix
 * arrives in two writes still reaches the log, never the terminal; the helper's own output
 * reaches the terminal, never the log; the lifecycle stays logged after the child's exit; the
 * event-log window copies only its selected row and only into the session's own clipboard
 * writer; a frame header past the channel's limit leaves a diagnostic entry and the terminal
 * output intact.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <string_view>

namespace app {

class AppModel;

namespace verification {

// The two helpers' scripts, run as /usr/bin/python3 -c <script>.
extern const std::string_view eventFixtureScript;
extern const std::string_view malformedEventFixtureScript;

// Throws either helper's launch error, and kit::ProfileError "Missing Event Log window" when
// the first session's terminal window, its event-log window or the structured entry is missing
// (the last two checks then do not run). The first session stays in its terminal window.
Task<> eventLogChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

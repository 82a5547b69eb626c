/*
 * The imported terminal-settings checks, the first group of the Windows import checks: an export
 * of five sessions reviewed (a LineCodePage that names no character set and a malformed
 * FontVTMode skipped, the unknown page never echoed), imported with Replace Existing beside a
 * saved session, sent through the sessions file and a reload, and then each imported terminal
 * proven in a session that is never launched: the euro byte of its character set, its line
 * drawing, the bytes of F1 and Ctrl-Up, and its scrollback limit.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

// Nine checks through `check`, in a fixed order, going on after a false one. Throws the error of
// a model operation or a file write, or kit::ProfileError when a review or an imported session
// it needs is missing.
Task<> terminalSettingsImportChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

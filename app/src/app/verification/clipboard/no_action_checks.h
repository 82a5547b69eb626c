/*
 * The no-action clipboard shortcuts typed into real terminal windows: both shortcut modes "none",
 * the four chords consumed by the window's key routing with no clipboard access, selection
 * change or byte to a raw child, also once it ended and over a marked composition; then a queued
 * 2 MiB bracketed paste and its overlap refusal left whole by the chords.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/terminal_options.h"

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// Up to 400 rounds of 25 ms while the session runs or has a child; then the session stopped and
// ProfileError "No action fixture did not exit".
Task<> noActionWait(TerminalSession &session);

// Both stages in the model's current terminal window (a new one when there is none), each
// fixture session under `options` with one recording clipboard in place of the system's; each
// prints its PASS line. Throws ProfileError at the first difference, launch errors as they come.
Task<> noActionInputChecks(AppModel &model, kit::TerminalOptions options);

} // namespace verification
} // namespace app

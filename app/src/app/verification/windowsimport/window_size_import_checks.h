/*
 * The window-size groups of the Windows import checks, which the Windows import run calls in
 * this order after the terminal-settings import checks, each with its own check callback:
 * - windowsDimensionChecks: a grid imported from an export (one damaged sibling skipped) kept
 *   through the sessions file and a reload, seen by a /bin/sh child before any window exists,
 *   measured in the first canvas, kept by the layout, followed by a resize and restored in a
 *   reused window; then the usual opening window, the 2 x 2 grid and a grid cut to a frame;
 * - openingSizeEditorChecks: an imported serial session's opening size through the size editor
 *   (invalid entries, Cancel, Set Size, Save, Load) into the pseudo-terminal and the first window
 *   of Open, the connection helper carrying bytes from the serial fixture into the terminal;
 * - resizeLockImportChecks: the imported LockSize policies on the serial fixture. Fixed (locked)
 *   and Free through Save, Load and a fresh store read, Open at 80 x 24 with their edge-resize
 *   style, a user resize four cells narrower, the locked window's live size and lock changes,
 *   and the window reused for the other policy (14 checks); then Scale's font at three window
 *   factors, a one-edge drag, an explicit live grid and grid resizing again (6 checks);
 * - zoomResizeChecks: the imported Zoom policy on the serial fixture through Save, Load and the
 *   sessions file, then ordinary and Alt resizes, Zoom and restore, Cancel, a simulated full
 *   screen, an exact and a policy Apply beside a /bin/sh sibling, and the sibling widened with
 *   Alt held (17 checks).
 * All report every condition through `check` and go on after a false one; they throw
 * kit::ProfileError only when something they need is missing, after stopping what they opened.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

Task<> windowsDimensionChecks(AppModel &model, const Check &check);
Task<> openingSizeEditorChecks(AppModel &model, const Check &check);
Task<> resizeLockImportChecks(AppModel &model, const Check &check);
Task<> zoomResizeChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

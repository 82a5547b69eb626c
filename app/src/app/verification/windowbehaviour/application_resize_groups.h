/*
 * The check groups of the "application-resize" self-test, which application_resize_selftest.cpp
 * runs in its frame: the program's requests to size its terminal window in cells, then to move
 * it. Each group reports through `check`, throws what it cannot go on without (a thrown group
 * ends the suite's groups) and leaves its windows open with their shells running.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

// Cell-size requests from a Local Terminal's shell at 80 × 24: blocked by default, still blocked
// after a live Cancel, allowed by Apply on the same session and kernel PTY, sizes past the limits
// or the display declined, two in a row, under Scale font, blocked again; then the opt-in through
// Save, Load, a reload and an archive. Nine checks. ProfileError "Missing application-resize
// terminal window" or "Application-resize verification needs a logged-in display and terminal
// canvas"; store and archive errors pass.
Task<> applicationResizeChecks(AppModel &model, const Check &check);

// Move requests from the first of two Local Terminals at 80 × 24: blocked by default, allowed by
// Apply for that window alone in its screen's coordinates with its PTY kept, clamped into the
// visible area, refused for a coordinate of 2^32 − 1 and during a full-screen change, blocked
// again. Six checks. ProfileError "Missing application-move terminal", "Application-move
// verification needs two windows on a logged-in display" or "Application-move fixture did not
// deliver output".
Task<> applicationMoveChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

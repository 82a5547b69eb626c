/*
 * The check groups of the "application-resize" and "application-pixel-resize" self-tests, which
 * application_resize_selftest.cpp runs in its frame: the program's requests to size its terminal
 * window in cells, then to move it; or to size it in backing pixels on the 2x display. Each group reports through `check`, throws what it cannot go on without (a thrown group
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

// Pixel-size requests from a Local Terminal's shell at 80 × 24 on the 2x display (the first at
// ratio 2 named "Built-in", else the first): blocked by default, then after the live opt-in the
// requested backing size with the kernel PTY's fitting grid, an odd width rounded up and an
// omitted height kept, invalid, off-display and undersized sizes declined, a zero height taking
// the display's, a cell request after a pixel one, and Scale font keeping the grid. Seven checks
// and the line "DISPLAY pixel resize: <screen>, 2.0×". ProfileError "Pixel resize verification
// needs an attached 2x display", "Missing pixel-resize fixture window", "Fixture window did not
// reach the 2x display" or "Pixel resize fixture did not process output after the request".
Task<> applicationPixelResizeChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

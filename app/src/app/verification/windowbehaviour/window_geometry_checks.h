/*
 * The window geometry report checks of the "window-geometry" self-test (windowGeometrySelftest
 * in core/suite_entries.h): a python3 child writes four batches of window queries and requests
 * to the terminal, one per go-ahead key, and prints back in hexadecimal what the terminal
 * answered; the replies are compared with the window measured on the 2x display.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <array>
#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// The child's script: for each batch in its arguments, "GEOM_READY_<n>", a key ("x" goes on),
// the batch written, everything read until 0.4 s of silence, "GEOM_RESULT_<n>:<hex or NONE>".
std::string_view geometryWireScript();

// The four batches for the requested position x, y: the position, pixel and character size
// queries; a move to x, y and a resize to 1200 × 800 pixels with the position and pixel queries;
// the pixel and position queries; the position and pixel queries.
std::array<std::string, 4> geometryBatches(int x, int y);

// Each UTF-8 byte as two lower-case hexadecimal digits, as the child prints a reply.
std::string hexText(std::string_view bytes);

// The four checks on the application's model; the fixture session is left to the self-test's end.
// ProfileError with no 2x display, no fixture window, a window that did not reach the display,
// or a line of the child that did not show within 150 reads; a launch error passes unchanged.
Task<> windowGeometryChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

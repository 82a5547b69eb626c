/*
 * What the window-request scenarios share: the printf line a Local Terminal's shell is typed to
 * print an escape sequence and then a marker line, the wait for that marker, the kernel's size
 * of a session's pseudo-terminal, the options the requesting terminal opens with, and the live
 * opt-in steps on the draft's terminal options.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/draft_options.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
struct ConnectionProfile;
struct TerminalOptions;
} // namespace kit

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// printf '<sequence>%s%s\r\n' <prefix> <word>, then Return: the sequence is in printf notation
// ("\033" for ESC); the shell prints it, then prefix and word joined, while the echoed command
// shows them apart, so only the printed line holds printedMarker(prefix, word).
std::string printfRequestLine(std::string_view sequence, std::string_view prefix, std::string_view word);
std::string printedMarker(std::string_view prefix, std::string_view word);

// Whether the session's whole text holds `marker` within the wait.
Task<bool> markerShown(const TerminalSession &session, std::string marker, BoundedWait wait);

// 80 × 24 in Menlo-Regular at 14 points, every other option at its default (requests blocked,
// grid resizing).
kit::TerminalOptions requestFixtureOptions();

// Sets the one flag that blocks the program's resize and move requests.
TerminalOptionsChange requestBlock(bool blocked);
// Change Settings on the current session, its options in the draft changed, then Apply.
void applyLive(AppModel &model, const TerminalOptionsChange &change);

} // namespace verification
} // namespace app

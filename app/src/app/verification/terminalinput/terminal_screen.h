/*
 * A session's visible screen as text, for the checks that watch a full-screen program: rows
 * top to bottom joined by LF (none after the last), each the text of its cells as the engine
 * painted them, the continuation cell of a wide character skipped. Read through the session's
 * TerminalScreenView on the main thread.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <string>
#include <string_view>

namespace app {

class TerminalSession;

namespace verification {

std::string terminalScreen(const TerminalSession &session);

// A bounded wait until the screen holds `text` anywhere.
Task<> waitForScreenText(const TerminalSession &session, std::string_view text, BoundedWait wait);

} // namespace verification
} // namespace app

/*
 * The "branding" snapshot suite: every window that carries the product's name, in the light and
 * then the dark appearance: the configuration window on "Session" and "Connection/SSH/Auth",
 * the SSH Agent and SSH Keys windows, a File Transfer window of the suite's own, a terminal
 * window showing the banner and the About panel. Seven captures per pass, each with focus
 * required after a settle of its own; it checks nothing and prints no PASS lines.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// Fed to a session without a child, as if a connection had sent it.
inline constexpr std::string_view brandingBanner = "Kestrune\r\nNative Linux terminal powered by Morva.\r\n";

// The captures alone, <stem>-<appearance>.png for the stems configuration, authentication,
// agent, keys, transfer, terminal and about. The terminal goes into the current terminal
// window, so the dark pass reuses the light pass's. Pauses go through `sleep`.
Task<> captureBrandingWindows(AppModel &model, std::string directory, WaitSleep sleep = {});

// The terminal's capture: a session without a child and with the banner replaces the current
// terminal window's (stopped) or gets a new window; captured to `path`, then hidden.
Task<> captureTerminalBanner(AppModel &model, std::string path, WaitSleep sleep = {});

} // namespace verification
} // namespace app

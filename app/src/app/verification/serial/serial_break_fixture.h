/*
 * What the "serial-break" suite takes from outside: the fixture driver's two pseudo-terminal
 * lines, named in a private description under the Break folder prefix (fixture_constants.h),
 * and the python3 fake helper that stands in for a serial driver which fails a Break ("error")
 * or never answers one ("timeout").
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// A pseudo-terminal slave's own name: the prefix, then its number and nothing else, so that no
// "..", link or other device can hide behind the prefix.
bool isPseudoTerminalPath(std::string_view path);

// The two lines of the description that APP_CONNECTION_FIXTURE_INFO names. Throws ProfileError
// "Missing private serial fixture" when it is absent or not private under the prefix, "Invalid
// pseudo-device fixture" unless it lists exactly two lines that pass isPseudoTerminalPath, and
// the reader's own errors otherwise.
std::vector<std::string> readSerialBreakDevices();

// The fake helper's first text on its terminal, printed right after its ready frame.
inline constexpr std::string_view serialBreakReadyText = "SIMULATED_SERIAL_CONTROL";

// Run as /usr/bin/python3 -u -c <script> <mode>: a control helper (core/control_helper_script.h)
// that offers Break and takes exactly one Break request, ending with an error on any other;
// "error" answers it with error number 5, any other mode never answers. It then sleeps 9 s,
// longer than the session's diagnostic wait, and ends.
std::string serialBreakHelperScript();

} // namespace app::verification

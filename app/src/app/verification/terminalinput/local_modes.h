/*
 * The local modes as the two local-mode suites set them: the terminal options "Local echo" and
 * "Local line editing", each 0 force on, 1 force off or 2 auto (the terminal driver's own), and
 * the pair their saved and opened fixtures carry.
 */
#pragma once

#include "kit/records/terminal_options.h"

#include <cstdint>

namespace app::verification {

inline constexpr std::int64_t localModeForceOn = 0;
inline constexpr std::int64_t localModeForceOff = 1;
inline constexpr std::int64_t localModeAuto = 2;

kit::TerminalOptions withLocalModes(kit::TerminalOptions options, std::int64_t echo, std::int64_t edit);

// The default options with echo forced on and line editing forced off.
kit::TerminalOptions fixtureLocalModes();

} // namespace app::verification

/*
 * The output of a verification run and its end: whole report lines on standard output (made
 * line-buffered when a run starts), the lines for standard error, and the one way a run ends,
 * which every suite, refusal and failed wait uses.
 */
#pragma once

#include <string_view>

namespace app::verification {

// Standard output keeps whole lines from here on (the C library's line-buffered mode).
void useLineBuffering();

// One line with its line feed in one write.
void printLine(std::string_view line);
void printErrorLine(std::string_view line);

// "FAIL not implemented: <name>", then the end of the run with status 1: what a suite that
// this build lacks does in its place.
[[noreturn]] void endNotImplemented(std::string_view name);

// Flushes standard output and error and ends the process at once with `status`. No static
// destructor runs, so a thread still blocked in the background cannot turn a result into a
// crash on the way out.
[[noreturn]] void endRun(int status);

} // namespace app::verification

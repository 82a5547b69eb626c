/*
 * How a snapshot scenario ends, whatever its family: the failure exit (every terminal window's
 * session stopped in window order, one "FAIL " line, status 1) and the awaited scenario closed
 * by its last line (fixed, or the one the scenario answers) with status 0, or by that failure
 * exit when it throws. A self-test that reports its failure on its last line ends alike.
 */
#pragma once

#include "app/tasks/task.h"

#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// Stops every terminal window's session in window order, prints "FAIL <text>" and ends the
// run with status 1.
[[noreturn]] void failSnapshotScenario(AppModel &model, std::string_view text);

// The order scenarios' closing line: "PASS <word> lifecycle and warning checks" after a full
// run, "PASS <word> remaining visual checks" otherwise, then "; SNAPSHOT done " and the folder.
std::string orderScenarioFinishLine(std::string_view word, bool full, std::string_view directory);

// Closes every terminal window, in window order as the list stood before the first close.
void closeTerminalWindows(const AppModel &model);

// Awaits the scenario, then prints the closing line and ends the run with status 0; an error it
// throws ends the run through failSnapshotScenario with the error's description.
Task<> concludeSnapshotScenario(AppModel &model, Task<> scenario, std::string closingLine);
// The same for a scenario whose closing line depends on the mode it chose: it answers the line.
Task<> concludeSnapshotScenario(AppModel &model, Task<std::string> scenario);

// Awaits the self-test, then stops every terminal window's session in window order, prints
// "SELFTEST PASS" and ends the run with status 0; when it throws, the same stop, "SELFTEST FAIL
// <description>" (no "FAIL " line) and status 1.
Task<> concludeSelftestScenario(AppModel &model, Task<> scenario);

} // namespace verification
} // namespace app

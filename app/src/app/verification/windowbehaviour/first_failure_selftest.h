/*
 * The ending of the window-behaviour self-tests that stop at their first failure: the run
 * awaited, then "SELFTEST PASS" and status 0; an error it throws instead stops every terminal
 * window's session and ends the process with "SELFTEST FAIL <description>" and status 1.
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

Task<> concludeFirstFailureSelftest(AppModel &model, Task<> run);

} // namespace verification
} // namespace app

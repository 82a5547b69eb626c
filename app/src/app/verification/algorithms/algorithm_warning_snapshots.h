/*
 * The "algorithm-warnings" snapshot suite: the native algorithm-warning sheet of a fake helper's
 * warning, the plain and then the cached-key kind, captured with its window in the light and
 * then the dark appearance, focus required; the dark cached-key sheet once more 1.2 s later,
 * settled. The sheet is never answered; each session is stopped after its captures.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The captures alone: algorithm-warning-<algorithm|cached-key>-<appearance>.png, then
// algorithm-warning-cached-key-dark-settled.png after the dark cached-key one. Throws the
// fixture's errors and ProfileError "Native algorithm warning missing". Pauses go through
// `sleep`.
Task<> captureAlgorithmWarningSheets(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app

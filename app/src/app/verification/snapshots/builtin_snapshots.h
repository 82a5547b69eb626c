/*
 * Two small picture suites of the snapshot dispatch, each once in the light and once in the
 * dark appearance: "updates", the settings window (settings_capture.h); and
 * "host-key-trust-result-layout", the configuration window showing a seeded host-key import
 * result, captured without requiring focus.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The captures alone: updates-<appearance>.png, or trust-result-<appearance>.png after the
// notice "Imported 3 trusted host keys." is seeded. Pauses go through `sleep`.
Task<> captureUpdatesSettings(AppModel &model, std::string directory, WaitSleep sleep = {});
Task<> captureTrustResult(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app

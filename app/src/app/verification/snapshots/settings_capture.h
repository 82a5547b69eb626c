/*
 * captureSettings: a picture of the settings form in a window of its own, titled "Settings",
 * over the model and a fresh update controller (which a verification run never lets check).
 * The window is made key, given 0.3 s, captured with focus required and hidden; a new one each
 * time.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// Every pause, its own and the capture's, goes through `sleep` (default: sleepFor).
Task<> captureSettings(AppModel &model, std::string path, WaitSleep sleep = {});

} // namespace verification
} // namespace app

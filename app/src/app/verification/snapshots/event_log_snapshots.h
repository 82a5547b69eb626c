/*
 * The "event-log" snapshot suite: a never-started session's event-log window, empty and then
 * holding the preview sample with its first two rows selected, in the light and then the dark
 * appearance: four captures, empty before filled in each pass.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The captures alone: event-log-empty-<appearance>.png and event-log-<appearance>.png.
// Pauses go through `sleep`.
Task<> captureEventLogWindows(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app

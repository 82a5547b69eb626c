/*
 * The "host-keys" and "canonical-endpoints" snapshot suites: the native host-key sheet of a
 * fake helper's request, captured with its window in the light and then the dark appearance.
 * "canonical-endpoints" shows the unknown-key sheet for the bracketed documentation address
 * "[2001:db8::1]"; every other key shows the unknown and then the changed key of the example
 * host. The sheet is never answered; each session is stopped after its capture.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The captures alone: host-key-<unknown|changed>-<appearance>.png. The suite key is read again
// at the start of each appearance. Throws the fixture's errors and ProfileError "Native
// host-key sheet missing". Pauses go through `sleep`.
Task<> captureHostKeySheets(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app

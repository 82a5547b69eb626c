/*
 * The "authentication" snapshot suite: the native authentication sheet of a fake helper's
 * request, a local prompt and then a server challenge, and the server challenge again with an
 * oversized secret (its validation line shown, Continue disabled), in the light and then the
 * dark appearance. The sheet is never answered; each session is stopped after its captures.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The captures alone: authentication-<local|server|validation>-<appearance>.png, six in all.
// Throws the fixture's errors. Pauses go through `sleep`.
Task<> captureAuthenticationSheets(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app

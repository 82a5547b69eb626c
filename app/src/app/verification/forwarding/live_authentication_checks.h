/*
 * The live authentication checks: two logins through the real connection helper to the
 * fixture's loopback server, every host-key and authentication sheet answered through its own
 * buttons as a user answers it. The first continues through every sheet (the user name, the
 * mode's credentials, the helper's closing prompt) and runs a marker command in the server's
 * shell; the second names the user and cancels the credential sheet. Each reports, per sheet,
 * its destination, origin, echo flags and server identity and its emptied fields, then the
 * helper's end, no secret in its terminal or Event Log and no host key stored after accepting
 * it once.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

// Throws the fixture's refusals (live_authentication_fixture.h) and ProfileError with the
// model's connection error or "Real native authentication launch failed", "Missing real
// authentication window", "Real authentication host-key verification missing", "Real
// authentication sheet missing at step <n>" or "Unexpected real authentication response count";
// what runs then is left to the caller. Each attempt stops its own session; no window is closed.
Task<> liveAuthenticationChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

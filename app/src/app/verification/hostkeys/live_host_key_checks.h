/*
 * The live host-key checks: three connections through the real connection helper to the
 * fixture's loopback server (live_host_key_fixture.h), the native host-key sheet answered once
 * with each of its buttons (Cancel, Connect Once, Trust and Connect) as a user clicks them. Each
 * round reports that the sheet shows the server's fingerprint, that the connection ends as its
 * decision says with the helper reaped (an accepted key through the helper's closing local
 * question, the fixture's shell and a marker printed on a line of its own), and that only
 * Trust and Connect leaves the trust file behind.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

// Nine checks, three per round. Throws the fixture's refusals, and ProfileError with the model's
// connection error or "Live SSH launch failed", "Native host-key sheet missing" (also for a sheet
// without the three host-key buttons) or "Native anti-spoof continuation missing"; the round's
// window and session are then left as they are. Each round stops its session; no window closes.
Task<> liveHostKeyChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

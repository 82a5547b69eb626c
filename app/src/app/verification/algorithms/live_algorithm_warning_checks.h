/*
 * The live algorithm-warning checks: one connection through the real connection helper to the
 * driver's loopback sshd (live_algorithm_warning_fixture.h), whose seeded preferences make the
 * helper warn of a weak algorithm or of the weak cached host key. The warning is answered
 * Continue Once, the unknown key (weak-algorithm case only) Connect Once, the helper's closing
 * local question Continue; the shell prints a marker on a line of its own and ends.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {
class AppModel;
}

namespace app::verification {

// Four checks: the warning's kind and the server identity the session fixed, the marker with the
// helper reaped, the preferences and the trust file as seeded. Throws the fixture's refusals and
// seeding errors, and ProfileError with the model's connection error or "Algorithm fixture launch
// failed", "Native algorithm warning missing" (also for a host-key sheet in its place), "Host-key
// verification after algorithm warning missing" (no host-key sheet, or one without the fixture's
// fingerprint) or "Anti-spoof continuation after algorithm warning missing"; the session is then
// left as it is. The Default Settings read's error is thrown. The window stays open, its session
// stopped.
Task<> liveAlgorithmWarningChecks(AppModel &model, const Check &check);

} // namespace app::verification

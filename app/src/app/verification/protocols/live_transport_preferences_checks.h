/*
 * The live transport preference checks: one SSH session through the real connection helper to
 * the fixture's loopback server with compression, 1 s keepalives, no-delay off and a terminal
 * type of its own. The host key is accepted once and the helper's closing local question
 * continued; the event log must name zlib compression, Change Settings must keep the connection
 * pages closed, the shell must print the terminal type and come back from a silent 2.3 s sleep,
 * the helper must end cleanly and the trust file must stay uncreated.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"
#include "app/verification/core/login_fixture.h"

namespace kit {
class SessionEventLog;
}

namespace app {

class AppModel;

namespace verification {

inline constexpr char transportFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";

// The login fixture with this group's sentences: ProfileError "Missing private transport
// fixture", "Transport fixture must use private temporary storage", "Invalid transport fixture"
// (4096 bytes or more, no regular file) and "Invalid loopback transport fixture" (port or key).
LoginFixture readTransportFixture();

// One message of the log names both "zlib" and "compression".
bool logsCompression(const kit::SessionEventLog &log);

// Five checks. Throws the fixture's refusals, and ProfileError "Actual transport preferences
// launch failed", "Actual transport fixture host key missing", "Unexpected transport fixture
// authentication challenge" or "Actual transport shell did not start"; the window and its
// session are then left as they are, for the caller to stop. Nothing is saved or closed.
Task<> liveTransportPreferencesChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app

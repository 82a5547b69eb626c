/*
 * The jump-host phases that end the "authenticated-proxies" suite once its two proxy routes have
 * passed: the jump route (imported from a Windows export when the fixture asks), a missing jump
 * key refused before any window, the route saved and read back three ways, separate jump trust,
 * Restart on the route the window captured, an SFTP download and console through the jump host,
 * and the Proxy page captured for an HTTP and a jump route.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/forwarding/proxy_fixture.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// Runs the phases in order on the scenario profile; every failure is a ProfileError with the
// phase's sentence, or the error of the call it passes on.
Task<> runJumpHostPhases(AppModel &model, std::string directory, ProxyFixture fixture,
                         kit::ConnectionProfile profile);

} // namespace verification
} // namespace app

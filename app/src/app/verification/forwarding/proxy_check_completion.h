/*
 * finishProxyCheck: one check of the authenticated-proxy scenario played to its end on the window
 * just opened for it. It answers the host-key and credential sheets as the case demands (a
 * destination key once, the jump host's key by case, the proxy's or jump host's credentials
 * after checking their hop, endpoint, field count and secure last field), types the console's
 * commands when the case needs them, waits for the helper's end and judges the outcome
 * (proxy_check.h).
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/forwarding/proxy_check.h"
#include "app/verification/forwarding/proxy_fixture.h"

#include <cstdint>

namespace app {
class TerminalWindowController;
}

namespace app::verification {

// 400 polls 25 ms apart, left as soon as the session has no child. `port` is the proxy's or jump
// host's, which its sheets must name. Throws ProfileError "Unexpected proxy host-key identity",
// "Unexpected destination credential request", "Native authentication is missing the proxy
// identity", "Proxy password field must be secure", "Saved jump username was not applied", "Jump
// key passphrase must be a local response", "Expected a proxy username and password" (leaving
// the sheet open), or the composed failure of proxyCheckFailure. Never stops the session. `sleep`
// replaces the pause between polls in tests.
Task<> finishProxyCheck(TerminalWindowController &controller, const ProxyFixture &fixture,
                        kit::ProxyMethod method, std::int64_t port, ProxyCheck check, WaitSleep sleep = {});

} // namespace app::verification

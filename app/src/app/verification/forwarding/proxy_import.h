/*
 * The Windows variant of an authenticated-proxy route: a synthetic registry export of one session
 * that goes through the route's proxy with credentials and a Windows key path, written privately
 * into the data folder, reviewed and imported through the application's own import. It proves
 * the route survives the conversion, that neither proxy credential reaches the review or the
 * archive, that the imported session is saved and that its Windows key blocks the launch until a
 * Linux key is given; the jump route's review is captured in both appearances.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/forwarding/proxy_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/records/proxy_options.h"

#include <cstdint>
#include <string>

namespace app {

class AppModel;

namespace verification {

// The export's ProxyMethod: 6 for the jump host, the method's code for every other method.
std::uint32_t windowsProxyMethodNumber(kit::ProxyMethod method);

// The session "WindowsProxy<number>": the destination's port, the route's method number, port and
// user name (the jump user on the jump route), the fixed user and password literals otherwise;
// fifteen lines, no final line feed.
std::string windowsProxyExport(const kit::ProxyOptions &proxy, std::int64_t destinationPort);

// Writes the export as "WindowsProxy<number>.reg" in the data folder, reviews it, imports it with
// Keep Both, sees the launch refused for its key, then puts the fixture's key and the marker
// command on the draft (unsaved), prints the PASS line and returns the draft. Throws
// ProfileError "Windows conversion did not keep the intended proxy route", "Windows proxy
// credential reached the review or saved archive", "Imported connection was not saved" or
// "Windows key reference did not block launch"; the write, preview, folder and import errors
// unchanged. `sleep` replaces the settle before each capture in tests.
Task<kit::ConnectionProfile> importProxyFixture(AppModel &model, const ProxyFixture &fixture,
                                                kit::ProxyOptions proxy, std::string directory,
                                                WaitSleep sleep = {});

} // namespace verification
} // namespace app

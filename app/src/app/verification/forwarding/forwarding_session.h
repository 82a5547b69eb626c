/*
 * What the two live forwarding self-tests share: their fixture's server, its forwarding-only
 * SSH profile,
 * opening it in a new window, the marker files they exchange with the outside driver in the
 * fixture's folder, and the wait until a stopped session's helper is reaped.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/fixture_file.h"

#include "kit/records/connection_profile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {
class AppModel;
class TerminalWindowController;
} // namespace app

namespace app::verification {

// What both fixtures describe of their server.
struct ForwardingServer {
    std::int64_t port = 0;
    std::string privateKeyPath;
    std::string fingerprint;
};

// The description in APP_CONNECTION_FIXTURE_INFO, read from a private host-keys folder only
// (`refusals`), and its server; a key that does not resolve into the description's own folder
// (".." or a link) is kit::ProfileError(keyOutside).
struct ForwardingFixture {
    PrivateFixture description;
    ForwardingServer server;
};
ForwardingFixture readForwardingFixture(const PrivateFixtureRefusals &refusals, std::string_view keyOutside);

// The account "test" on 127.0.0.1 with the fixture's key, its host key pinned, no agent, no
// shell (forwarding only) and a window that stays after the end. No rules yet.
kit::ConnectionProfile forwardingProfile(std::string name, const ForwardingServer &server);

// The profile with `rules` as its only rules.
kit::ConnectionProfile withForwardings(kit::ConnectionProfile profile,
                                       std::vector<kit::PortForwarding> rules);

// The new window the model opened for `profile`; kit::ProfileError(failure) when it opened none.
TerminalWindowController &openForwardingWindow(AppModel &model, const kit::ConnectionProfile &profile,
                                               std::string_view failure);

// Writes the marker `name` in `folder`, replacing it whole; an existing link is replaced, never
// followed, since the driver writes in the same folder. Write errors are thrown.
void writeMarker(const std::filesystem::path &folder, std::string_view name, std::string_view bytes = {});

// Whether the driver's marker `name` appears in `folder` within the wait (the first look at once).
Task<bool> markerAppears(std::filesystem::path folder, std::string name, BoundedWait wait);

// 150 rounds of 20 ms, the first at once, until the window's current session (read afresh each
// round) has no child process id, no unhandled exit status and, with `whileRunning`, is not
// running. Answers whether it has no child process id and no exit status afterwards.
Task<bool> helperReaped(TerminalWindowController &controller, bool whileRunning = true);

} // namespace app::verification

/*
 * The data re-key session that host-key and algorithm-order scenarios run against a fixture's
 * sshd: a remote command that sends 96 KiB before its marker with a key re-exchange every 16 KiB,
 * so a session that ends with the marker has also re-keyed by data, the event-log line that shows
 * it, and the lines that name what the session negotiated beside it.
 */
#pragma once

#include "app/verification/core/pinned_fixture.h"

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class TerminalWindowController;
}

namespace app::verification {

inline constexpr char dataRekeyReport[] = "Initiating key re-exchange (too much data";

// `name`: SSH to 127.0.0.1 at `port` as "test" with the key alone (agent off), baud 9600, a
// window that stays after the end, and a remote command without a PTY that sends 98304 zero
// bytes, waits half a second and prints `marker`; re-keyed every 16K and never by time.
kit::ConnectionProfile dataRekeyProfile(std::string name, std::int64_t port, std::string privateKeyPath,
                                        std::string_view marker);

// The same to the fixture's port and key, pinned to its fingerprint: the base of the order
// scenarios.
kit::ConnectionProfile pinnedDataRekeyProfile(std::string name, const PinFixture &fixture,
                                              std::string_view marker);

// Phrases that one event's message must hold together (case-sensitive).
using LoggedTogether = std::vector<std::string_view>;

// Every group is held together by some event; each group is searched over the whole log on its
// own, so the groups may share an event or come in any order.
bool loggedEach(const kit::SessionEventLog &log, std::span<const LoggedTogether> groups);
// Some event's message holds dataRekeyReport.
bool loggedDataRekey(const kit::SessionEventLog &log);
// The session of the window's workspace logged each group of `negotiated` and the data re-key
// line; it does not wait.
bool exchanged(const TerminalWindowController &controller, std::span<const LoggedTogether> negotiated = {});

} // namespace app::verification

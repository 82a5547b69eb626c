/*
 * The data re-key session that host-key scenarios run against a fixture's sshd: a remote
 * command that sends 96 KiB before its marker with a key re-exchange every 16 KiB, so a session
 * that ends with the marker has also re-keyed by data, and the event-log line that shows it.
 */
#pragma once

#include "kit/channel/session_event_log.h"
#include "kit/records/connection_profile.h"

#include <cstdint>
#include <string>
#include <string_view>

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

// Some event's message holds dataRekeyReport (case-sensitive).
bool loggedDataRekey(const kit::SessionEventLog &log);
// The same for the session of the window's workspace; it does not wait.
bool exchanged(const TerminalWindowController &controller);

} // namespace app::verification

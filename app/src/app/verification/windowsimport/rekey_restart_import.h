/*
 * The imported rekey Restart ("windows-rekey-restart"): an SSH session imported from a Windows
 * export with a 16K data limit, no time limit, a pinned host key, no pseudo-terminal, no agent,
 * close-on-exit Never and a remote command, opened against the driver's sshd; after draft edits
 * that would switch both limits off, Restart launches a new session from the profile captured at
 * Open, which re-keys by data again and writes no host-key cache. No captures.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

namespace app::verification {

inline constexpr char missingRestartFixture[] = "Missing private Restart fixture";
inline constexpr char invalidRestartFixture[] = "Invalid Restart fixture";

// The fixture APP_CONNECTION_FIXTURE_INFO names: no variable or a file outside a private
// host-key folder throws ProfileError(missingRestartFixture); a file that is no plain file, a
// port outside 1 to 65535 or a key that does not resolve into the fixture's folder throws
// ProfileError(invalidRestartFixture).
LoginFixture readRestartFixture();

} // namespace app::verification

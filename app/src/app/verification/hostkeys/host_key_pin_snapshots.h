/*
 * The pinned host-key scenario: its fixture read, the pinned profile built (a decoy pin, then the
 * server's real one), the three connection groups, the configuration window's host-key page in
 * both appearances, and the end. The Windows variant (APP_VERIFY_WINDOWS_PINS=1) first takes the
 * profile through a Windows export's import and goes on with the imported copy, or, with
 * APP_VERIFY_WINDOWS_PINS_REVIEW_ONLY=1 too, ends right after that import.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <string>

namespace app::verification {

struct PinFixture;

// Name "Pinned server", SSH to 127.0.0.1 at the fixture's port as "test" with its key, baud
// 9600, never closed on exit, no agent, the pins `pins`, the remote command that prints
// PIN_COMMAND_OK with no terminal.
kit::ConnectionProfile pinnedProfile(const PinFixture &fixture, const std::string &pins);

} // namespace app::verification

/*
 * What the connection-loss self-tests take from the driver and keep for their whole run: the
 * loopback peer's port from APP_NETWORK_LOSS_FIXTURE_PORT, the Raw profile that reaches it with
 * its append log, and the restart log folder beside the saved-sessions file with its moved-away
 * twin.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

class AppModel;

namespace verification {

inline constexpr char networkLossPortVariable[] = "APP_NETWORK_LOSS_FIXTURE_PORT";

// The whole value as a decimal port from 1 to 65535 (no sign, blank or other text around it);
// otherwise, also when absent, kit::ProfileError "Missing loopback network-loss fixture port".
std::uint16_t networkLossFixturePort(const std::optional<std::string> &value);

// "restart-log" in the data folder, and that path with ".moved" appended.
std::filesystem::path restartLogFolder(const AppModel &model);
std::filesystem::path movedRestartLogFolder(const std::filesystem::path &folder);

// The folder made alone (its parent must exist), mode 0700; a folder already there, or any other
// failure, throws the system's error.
void makeRestartLogFolder(const std::filesystem::path &folder);

// "Network loss fixture", Raw to 127.0.0.1 at `port`, closed on a clean exit only.
kit::ConnectionProfile networkLossProfile(std::uint16_t port);
// Printable output appended to "session.log" in `folder`; the other log fields kept.
void logToRestartFolder(kit::ConnectionProfile &profile, const std::filesystem::path &folder);

} // namespace verification
} // namespace app

/*
 * The import half of the Windows rekey suite ("windows-rekey"): the login fixture the live half
 * connects with, the eight-session export of repeat-key-exchange limits built from it, and the
 * review, replacement, dormant defaults, Undo, Redo and invalid-only checks of its import. The
 * live half (windows_rekey_sessions.cpp) opens what this half imported.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/login_fixture.h"
#include "app/verification/core/registry_export.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification::windows_rekey {

inline constexpr char missingFixture[] = "Missing private migration SSH fixture";
inline constexpr char invalidFixture[] = "Invalid migration SSH fixture";

// The fixture APP_CONNECTION_FIXTURE_INFO names: no variable or a file outside a private
// host-key folder throws ProfileError(missingFixture); a file that is no plain file, a port
// outside 1 to 65535 or a key that does not resolve into the fixture's folder throws
// ProfileError(invalidFixture).
LoginFixture readFixture();

// One session's section, each line ended by a line feed: an empty line, the bracketed path of
// `name` as written, "HostName" 127.0.0.1 and `kind` ("ssh", "raw", "telnet"); for "ssh" the
// fixture's port, user "test", key and pin, agent off, no PTY and the remote command that sends
// 96 KiB, sleeps `delay` seconds and prints the marker; close-on-exit Never; then the rekey
// lines and one further line feed, so a section without them ends in an empty line.
std::string section(const LoginFixture &fixture, std::string_view name,
                    const std::vector<RegistryValue> &rekey, std::string_view kind, std::string_view delay);

// "Rekey limits.reg": the header line, then Data, Disabled, Time, Missing, the raw Default
// Settings, the telnet Dormant, Invalid and InvalidTime.
std::string rekeyLimitsExport(const LoginFixture &fixture);

// The header line and the Invalid section alone.
std::string invalidOnlyExport(const LoginFixture &fixture);

// The import half from the snapshot folder to its PASS line; answers the imported list. Throws
// a ProfileError with the failed step's sentence, or the error of a file, the preview or the
// archive.
Task<std::vector<kit::ConnectionProfile>> importRekeyLimits(AppModel &model, std::string directory,
                                                            LoginFixture fixture);

} // namespace app::verification::windows_rekey

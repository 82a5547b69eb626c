/*
 * What the launchers of the SSH helpers share: the key-file checks made before anything starts,
 * and the native-request flags each helper is launched with.
 */
#pragma once

#include "app/session/launch_environment.h"

#include "kit/records/connection_profile.h"

#include <filesystem>

namespace app {

// The key files a helper will read: the jump host's private key, the private key (a readable
// absolute path of this computer, else refused with the caller's `unreadableKey` sentence), then
// the user certificate against that key through the key generator at `generatorPath`. Throws
// kit::ProfileError.
void checkKeyFiles(const kit::ConnectionProfile &profile, const std::filesystem::path &generatorPath,
                   const char *unreadableKey);
// The copy and SFTP helpers' `unreadableKey`.
inline constexpr char copyHelperKeyUnreadable[] =
    "The private-key file cannot be read. Choose an existing QKF in Configuration.";

// The connection helper's: events always, the rest for SSH, serial lines natively for serial.
LaunchFlags connectionFlags(kit::ConnectionKind kind);
// The copy and SFTP helpers': events, host keys, authentication and warnings; no serial line
// and no rekey command.
LaunchFlags copyHelperFlags();

} // namespace app

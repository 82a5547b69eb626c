/*
 * The live host-key fixture: the description an outside driver leaves in a private folder under
 * the temporary root for the live host-key checks (the loopback server's port, the key file the
 * account "test" logs in with, and the server's host-key fingerprint as text), read and judged
 * before any connection is made.
 */
#pragma once

#include <filesystem>
#include <string>

namespace app::verification {

inline constexpr char liveHostKeyFixtureVariable[] = "APP_HOSTKEY_FIXTURE_INFO";

struct LiveHostFixture {
    int port = 0;
    // As written in the file; the profile takes it so.
    std::string privateKeyPath;
    std::string fingerprint;
    // The resolved folder the file lies in.
    std::filesystem::path folder;
};

// From the file the variable names, in this order: ProfileError "Live host-key fixture missing"
// without the variable, "Live SSH fixtures must use private temporary storage" for a resolved
// file outside a private folder of the host-key prefix, "Invalid live SSH fixture" for one of
// 4096 bytes or more or no regular file; kit::DecodingError for a missing member or another
// type; "Invalid live SSH fixture destination or key" for a port outside 1 to 65535 or a key
// path with a control character, that does not resolve, or whose resolved folder is not the
// fixture's. Other read errors pass unchanged.
LiveHostFixture readLiveHostFixture();

} // namespace app::verification

/*
 * The live connection-options fixture: what an outside driver describes in
 * APP_CONNECTION_FIXTURE_INFO for the live checks (its loopback SSH server's address and port,
 * and the disposable key the account "test" logs in with), read from private temporary storage
 * and judged before anything connects.
 */
#pragma once

#include "kit/base/shared_enums.h"

#include <string>

namespace app::verification {

inline constexpr char connectionOptionsFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";

struct ConnectionOptionsFixture {
    int port = 0;
    // As written; it lies in the fixture's folder.
    std::string privateKeyPath;
    // "127.0.0.1" or "::1".
    std::string host;

    // IPv6 for "::1", otherwise IPv4.
    kit::AddressFamily addressFamily() const;
};

// ProfileError "Missing private connection fixture" without the variable or for a file that
// does not resolve into a private folder of the fixture prefix; "Invalid connection fixture"
// for one of 4096 bytes or more or no regular file; kit::DecodingError for a missing member or
// another type; "Invalid fixture port" outside 1 to 65535; "Connection fixture must use
// disposable keys and loopback" for another host, or for a key that is no private path below
// the fixture's folder, as written or resolved (a missing key included). Other read errors pass.
ConnectionOptionsFixture readConnectionOptionsFixture();

} // namespace app::verification

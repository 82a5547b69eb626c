/*
 * The profile both rekey suites open against the fixture server: SSH to 127.0.0.1 as "test"
 * with the fixture's key, its host key pinned, no agent, a remote command without a PTY, the
 * window kept when the session ends, and the two rekey limits given.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <string>

namespace app::verification {

struct PinnedRekeyTarget {
    int port = 0;
    std::string privateKeyPath;
    std::string fingerprint;
};

struct RekeyLimits {
    std::string minutes;
    std::string data;
};

kit::ConnectionProfile pinnedRekeyProfile(std::string name, const PinnedRekeyTarget &target,
                                          std::string remoteCommand, const RekeyLimits &limits);

} // namespace app::verification

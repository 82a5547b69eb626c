/*
 * SshSettings: the SSH route's part of one connection (algorithms, rekeying, pins, keys and the
 * agent), resolved like the rest of SessionSettings (session_settings.h): the stored "Default
 * Settings" first, then the transport line, then the command line. The login unit
 * (ssh_login.h) reads it; what a helper does on the connection it resolves on its own.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/stored_defaults.h"

#include "kit/records/transport_overrides.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace route {

struct SshSettings {
    // Algorithm group identifiers ("aes", "ed25519", "ecdh", ... and "WARN"), best first.
    std::vector<std::string> cipherOrder;
    std::vector<std::string> hostKeyOrder;
    std::vector<std::string> kexOrder;
    bool singleDes = false; // SSH-2 single DES may be offered
    bool preferKnownHostKeys = true; // host-key algorithms with a trusted key go first
    std::uint64_t rekeyBytes = 0; // 0: no data limit
    std::chrono::minutes rekeyTime{0}; // 0: no time limit
    bool compression = false;

    std::vector<std::string> hostKeyPins; // "SHA256:..." texts
    bool useAgent = true;
    std::string agentSocket; // SSH_AUTH_SOCK, empty when unset
    std::string keyFile;
    std::string certificateFile;

    static SshSettings resolve(const helper::CommandLine &line,
                               const std::optional<kit::TransportOverrides> &transport,
                               const helper::StoredDefaults &defaults);
};

} // namespace route

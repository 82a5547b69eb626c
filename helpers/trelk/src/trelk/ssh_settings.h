/*
 * SshSettings: the SSH part of one trelk connection, resolved like the rest of SessionSettings
 * (session_settings.h): the stored "Default Settings" first, then the transport line, then the
 * command line. The SSH backend (ssh_backend.h) and the login unit (ssh_login.h) read it.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/stored_defaults.h"
#include "trelk/ssh_agent_forwarding.h"
#include "trelk/ssh_forwarding_rules.h"

#include "kit/transport_overrides.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trelk {

struct SshSettings {
    // Algorithm group identifiers ("aes", "ed25519", "ecdh", ... and "WARN"), best first.
    std::vector<std::string> cipherOrder;
    std::vector<std::string> hostKeyOrder;
    std::vector<std::string> kexOrder;
    bool singleDes = false;           // SSH-2 single DES may be offered
    bool preferKnownHostKeys = true;  // host-key algorithms with a trusted key go first
    std::uint64_t rekeyBytes = 0;     // 0: no data limit
    std::chrono::minutes rekeyTime{0}; // 0: no time limit
    bool compression = false;

    std::vector<std::string> hostKeyPins; // "SHA256:..." texts
    bool useAgent = true;
    std::string agentSocket; // SSH_AUTH_SOCK, empty when unset
    AgentForwardingSettings agentForwarding;
    std::string keyFile;
    std::string certificateFile;

    bool allocatePty = true;
    bool noShell = false; // forwarding only
    std::optional<std::string> remoteCommand;
    ForwardingSettings forwarding;

    // Throws FatalError for a forwarding rule that cannot be read.
    static SshSettings resolve(const helper::CommandLine &line,
                               const std::optional<kit::TransportOverrides> &transport,
                               const helper::StoredDefaults &defaults);
};

} // namespace trelk

/*
 * ConnectionOptions: the SSH and transport choices of a saved session. An optional field left
 * empty means "backend default" and reaches neither the helper's arguments nor its transport
 * overrides. Holds the forwarding rules (port_forwarding.h) and the proxy (proxy_options.h);
 * checked in connection_options_validation.cpp, mapped per protocol in connection_transport.cpp.
 */
#pragma once

#include "kit/records/agent_source.h"
#include "kit/base/json_coding.h"
#include "kit/records/port_forwarding.h"
#include "kit/records/proxy_options.h"
#include "kit/base/shared_enums.h"
#include "kit/base/tabled_enum.h"
#include "kit/records/transport_overrides.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class AgentAuthentication { backendDefault, enabled, disabled };

template <>
struct EnumTable<AgentAuthentication> {
    static constexpr std::array<OptionRow<AgentAuthentication>, 3> rows{{
        {AgentAuthentication::backendDefault, "Backend default", std::nullopt},
        {AgentAuthentication::enabled, "Enabled", "-agent"},
        {AgentAuthentication::disabled, "Disabled", "-noagent"},
    }};
};

enum class SSHSessionMode { shell, command, forwardingOnly };

template <>
struct EnumTable<SSHSessionMode> {
    static constexpr std::array<RawRow<SSHSessionMode, std::string_view>, 3> rows{{
        {SSHSessionMode::shell, "Interactive shell"},
        {SSHSessionMode::command, "Remote command"},
        {SSHSessionMode::forwardingOnly, "Forwarding only"},
    }};
};

struct ConnectionOptions {
    AddressFamily addressFamily = AddressFamily::backendDefault;
    std::optional<AgentSource> agentSource;
    AgentAuthentication agentAuthentication = AgentAuthentication::backendDefault;
    bool allocatePTY = true;
    std::optional<SSHSessionMode> sshSessionMode; // absent behaves as the interactive shell
    std::optional<std::string> remoteCommand; // kept whatever the mode
    std::optional<std::string> hostKeyPinsText; // expected fingerprints, one per line
    std::optional<bool> agentForwarding;
    std::optional<std::string> userCertificatePath;
    std::optional<bool> ssh2DES;
    std::optional<bool> sshPreferKnownHostKeys;
    std::optional<std::vector<std::string>> sshCipherOrder; // complete orders, "WARN" included
    std::optional<std::vector<std::string>> sshHostKeyOrder;
    std::optional<std::vector<std::string>> sshKexOrder;
    std::optional<std::string> sshRekeyMinutes; // as typed
    std::optional<std::string> sshRekeyData; // as typed, with an optional K, M or G suffix
    std::optional<bool> compression;
    std::optional<bool> tcpNoDelay;
    std::optional<bool> tcpKeepalives;
    std::optional<std::int64_t> keepaliveSeconds;
    std::optional<std::string> terminalType;
    std::optional<std::string> rloginLocalUsername;
    std::optional<std::string> rloginTerminalSpeed; // decimal digits as typed
    std::optional<bool> telnetPassive;
    std::optional<bool> telnetRFCEnvironment;
    std::optional<ProxyOptions> proxy;
    std::vector<PortForwarding> forwardings; // in the order the user arranged them

    // Every field whatever the protocol, in a fixed order; the first failure throws ProfileError.
    void validate() const;

    // Every transport field as it stands, whatever the protocol; never fails.
    TransportOverrides transportFields() const;
    // The fields that the helper of `kind` uses, the rest absent; never fails.
    TransportOverrides transportOverrides(ConnectionKind kind) const;

    // Every key is optional: a missing key or a null keeps the default. A present value of the
    // wrong type, or an unlisted label, fails the whole record.
    static ConnectionOptions fromJson(const Json &j, const std::string &path = {});
    // Always writes the four non-optional fields; optional ones only when they hold a value.
    Json toJson() const;

    friend bool operator==(const ConnectionOptions &, const ConnectionOptions &) = default;
};

} // namespace kit

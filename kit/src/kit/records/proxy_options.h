/*
 * ProxyOptions: a session's proxy or SSH jump host, stored as the optional `proxy` of the
 * connection options (connection_options.h) and handed to the connection helper through the
 * transport overrides (transport_overrides.h). This file holds the record, its method table, its
 * checks, the normalised exclusion list, its five fields of the transport line and JSON coding.
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/base/tabled_enum.h"

#include <cstdint>
#include <optional>
#include <array>
#include <string>
#include <string_view>

namespace kit {

enum class ProxyMethod { backendDefault, none, http, socks4, socks5, sshJump };

struct ProxyMethodRow {
    ProxyMethod value;
    std::string_view raw;
    int code; // the method's number in the transport-options line
    bool usesServer;
    bool supportsAuthenticationPrompt; // credentials can be asked for natively
};

template <>
struct EnumTable<ProxyMethod> {
    using M = ProxyMethod;
    static constexpr std::array<ProxyMethodRow, 6> rows{{
        {M::backendDefault, "Backend default", -1, false, false},
        {M::none, "None", 0, false, false},
        {M::http, "HTTP CONNECT", 3, true, true},
        {M::socks4, "SOCKS4", 1, true, false},
        {M::socks5, "SOCKS5", 2, true, true},
        {M::sshJump, "SSH jump host", 4, true, true},
    }};
};

constexpr int code(ProxyMethod m) { return rowOf(m).code; }
constexpr bool usesServer(ProxyMethod m) { return rowOf(m).usesServer; }
constexpr bool supportsAuthenticationPrompt(ProxyMethod m) { return rowOf(m).supportsAuthenticationPrompt; }

struct ProxyOptions {
    ProxyMethod method = ProxyMethod::backendDefault;
    std::string host;
    std::int64_t port = 8080;
    bool remoteDNS = true; // resolve destination names at the proxy
    bool includeLocalhost = false; // proxy localhost connections too
    std::optional<std::string> excludeHosts; // comma- or space-separated patterns
    std::optional<std::string> jumpUsername;
    std::optional<std::string> jumpPrivateKeyPath;

    // Exclusions, host, port, then the jump host's address, user name and key path; the first
    // failure throws ProfileError.
    void validate() const;
    // The exclusion patterns joined with "," ("*.lan, 10.*" gives "*.lan,10.*"; blank gives "").
    // Throws ProfileError.
    std::string exclusionList() const;
    // Method code, host, port, remote-DNS flag, localhost flag, as the transport line carries them.
    std::array<std::string, 5> encodedFields() const;
    // For a jump host with a key path: the path, links followed, must name a readable regular
    // file. Run just before connecting. Throws ProfileError.
    void checkJumpPrivateKeyFile() const;

    // The first five keys are required; the last three are optional and left out when absent.
    static ProxyOptions fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const ProxyOptions &, const ProxyOptions &) = default;
};

} // namespace kit

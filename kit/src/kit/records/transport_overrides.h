/*
 * TransportOverrides: the settings of one connection that reach the connection helper in its
 * environment rather than on its command line. ConnectionOptions::transportOverrides(for:) picks
 * them per protocol (connection_transport.cpp); validation is here; the one-line encoding under
 * TIDEWELL_TRANSPORT_OPTIONS, and its decoder for our helper programs, is transport_line.cpp.
 */
#pragma once

#include "kit/records/proxy_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Absent fields leave the helper's own default ("Backend default").
struct TransportOverrides {
    static constexpr std::string_view environmentKey = "TIDEWELL_TRANSPORT_OPTIONS";

    std::optional<bool> ssh2DES;
    std::optional<bool> sshPreferKnownHostKeys;
    std::optional<std::vector<std::string>> sshCipherOrder;
    std::optional<std::vector<std::string>> sshHostKeyOrder;
    std::optional<std::vector<std::string>> sshKexOrder;
    std::optional<std::string> sshRekeyMinutes; // as typed
    std::optional<std::string> sshRekeyData; // as typed
    std::optional<std::int64_t> localEcho; // 0 force on, 1 force off, 2 auto
    std::optional<std::int64_t> localEdit; // the same codes
    std::optional<bool> compression;
    std::optional<bool> tcpNoDelay;
    std::optional<bool> tcpKeepalives;
    std::optional<std::int64_t> keepaliveSeconds;
    std::optional<std::string> terminalType;
    std::optional<std::string> rloginLocalUsername;
    std::optional<std::string> rloginTerminalSpeed;
    std::optional<bool> telnetPassive;
    std::optional<bool> telnetRFCEnvironment;
    std::optional<ProxyOptions> proxy;
    std::optional<bool> localPortAcceptAll; // forwarded local ports accept other hosts

    // Every present field, in a fixed order; the first failure throws ProfileError.
    void validate() const;

    // Validates, then gives the transport line, or nothing when no field needs to be passed
    // (a proxy whose method is "Backend default" counts as absent). Throws ProfileError.
    std::optional<std::string> encodedValue() const;

    // Reads a line that encodedValue() writes, as the helpers receive it. Anything the encoder
    // would not have written this way (a wrong field count, a malformed field, a value that fails
    // validation) gives nothing. The line carries only what the helper uses, so the result equals
    // the encoded record when that record holds nothing the line leaves out or normalises: a
    // proxy that is not in effect, the host and port of a method without a server, the flags of a
    // jump host, exclusions not yet in their normal form, minutes with leading zeros, empty
    // optional texts, or the Rlogin fields beside a jump host.
    static std::optional<TransportOverrides> decode(std::string_view line);

    friend bool operator==(const TransportOverrides &, const TransportOverrides &) = default;
};

} // namespace kit

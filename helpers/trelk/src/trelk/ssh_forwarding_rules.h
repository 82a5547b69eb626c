/*
 * Port-forwarding rules of an SSH session: the -L, -R and -D options of trelk's command line
 * (helper/command_line.h) and the rules stored in Default Settings read into rules, the
 * accept-other-hosts choices from the transport line and the stored defaults, and the rules started on an authenticated ssh::Connection through the
 * library's Forwarding (ssh/connection/forwarding.h), which logs one line per listener.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/stored_defaults.h"
#include "kit/records/transport_overrides.h"

#include "ssh/connection/forwarding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelk {

struct ForwardingRule {
    ssh::ForwardKind kind = ssh::ForwardKind::local;
    // The listening address as written ("" included); absent when the rule gave only a port.
    std::optional<std::string> bind;
    std::uint16_t port = 0; // 0: one the system (or the server) chooses
    std::string host; // destination of local and remote rules
    std::uint16_t hostPort = 0;

    friend bool operator==(const ForwardingRule &, const ForwardingRule &) = default;
};

// Reads one option ("-L", "-R" or "-D") and its text: [bind:]port:host:hostport for -L and -R,
// [bind:]port for -D, with IPv6 addresses in brackets. Throws FatalError naming the rule.
ForwardingRule parseForwardingRule(std::string_view option, std::string_view text);

struct ForwardingSettings {
    std::vector<ForwardingRule> rules; // the stored ones in key order, then the command line's
    // Rules without a listening address listen on every interface instead of the loopback ones.
    bool localAcceptAll = false;
    bool remoteAcceptAll = false;

    // The stored rules, less those whose listener a command-line rule also opens, then the
    // command line's; the transport line's choice for local listeners over the stored one.
    // Throws FatalError for a rule that cannot be read.
    static ForwardingSettings resolve(const helper::CommandLine &line,
                                      const std::optional<kit::TransportOverrides> &transport,
                                      const helper::StoredDefaults &defaults);
};

// Opens every listener and asks the server for every remote one, in rule order; the result is a
// PollSource for the connection's loop. Nothing when there are no rules.
std::unique_ptr<ssh::Forwarding> startForwarding(ssh::Connection &connection,
                                                 const ForwardingSettings &settings);

} // namespace trelk

/*
 * The shared half of the round-trip tests of the helpers' command lines: a list kit writes read
 * by the helpers' own parser (helper/command_line.h) as a helper's main reads its argv, and the
 * login part that the connection helper, the copy helper and the SFTP console share, compared
 * with the validated profile field by field; and the switches of a grammar that a table of lines
 * never gives, so a table that should give every switch is seen to.
 */
#pragma once

#include "helper/command_line.h"
#include "kit/records/connection_profile.h"
#include "kit/records/ssh_host_key_pins.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace roundtrip {

inline helper::CommandLine parsed(const std::vector<std::string> &arguments, helper::Grammar grammar)
{
    std::vector<const char *> argv{"helper"};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    return helper::CommandLine::parse(static_cast<int>(argv.size()), argv.data(), grammar);
}

inline std::optional<std::string> unlessEmpty(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// What the helper reads of the identity switches: pins, address family, agent use, user, key
// and certificate files.
inline void expectLoginPart(const helper::CommandLine &line, const kit::ConnectionProfile &p)
{
    const kit::ConnectionOptions o = p.connectionOptions();
    EXPECT_EQ(line.hostKeyPins, kit::SSHHostKeyPins::parse(o.hostKeyPinsText));
    const helper::Family family = o.addressFamily == kit::AddressFamily::ipv4   ? helper::Family::ipv4
                                  : o.addressFamily == kit::AddressFamily::ipv6 ? helper::Family::ipv6
                                                                                : helper::Family::any;
    EXPECT_EQ(line.family, family);
    const std::optional<bool> useAgent =
        o.agentAuthentication == kit::AgentAuthentication::backendDefault
            ? std::nullopt
            : std::optional<bool>(o.agentAuthentication == kit::AgentAuthentication::enabled);
    EXPECT_EQ(line.useAgent, useAgent);
    EXPECT_EQ(line.user, unlessEmpty(p.username));
    EXPECT_EQ(line.keyFile, unlessEmpty(p.privateKeyPath));
    EXPECT_EQ(line.certificateFile, unlessEmpty(o.userCertificatePath.value_or("")));
}

// The switches `grammar` reads that no argument of `lines` is.
inline std::set<std::string> switchesNotGiven(const std::vector<std::vector<std::string>> &lines,
                                              helper::Grammar grammar)
{
    std::set<std::string> missing;
    for (std::string_view name : helper::switchNames(grammar))
        missing.emplace(name);
    for (const std::vector<std::string> &line : lines)
        for (const std::string &argument : line)
            missing.erase(argument);
    return missing;
}

} // namespace roundtrip

/*
 * The private agent's guardian command line: the agent folder, then the switch for the
 * application's own confirmation questions and, when keys without an expiry are allowed, the
 * unlimited-lifetime switch. This list is the contract the guardian parses.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit {

std::vector<std::string> agentGuardianArguments(const std::filesystem::path &folder, bool unlimitedLifetime);

} // namespace kit

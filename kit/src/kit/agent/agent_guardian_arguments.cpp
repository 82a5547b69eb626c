/*
 * The guardian's argument list (agent_guardian_arguments.h).
 */
#include "kit/agent/agent_guardian_arguments.h"

namespace kit {

std::vector<std::string> agentGuardianArguments(const std::filesystem::path &folder, bool unlimitedLifetime)
{
    std::vector<std::string> arguments{folder.string(), "--native-confirmation"};
    if (unlimitedLifetime)
        arguments.emplace_back("--allow-unlimited-lifetime");
    return arguments;
}

} // namespace kit

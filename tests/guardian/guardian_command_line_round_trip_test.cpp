/*
 * The guardian's command line both ways: what kit writes (kit/agent/agent_guardian_arguments.h)
 * read back by the guardian's own option parser, compared field by field, with and without keys
 * of unlimited lifetime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guardian/guardian_options.h"
#include "kit/agent/agent_guardian_arguments.h"
#include "kit/base/uuid.h"
#include "tidewell/agent_folder.h"

namespace guardian_test {
namespace {

TEST(GuardianCommandLineRoundTrip, ArgumentsReadBackAsWritten)
{
    const std::string folder = tidewell::kAgentFolderPrefix + kit::Uuid::random().text();
    for (bool unlimited : {false, true}) {
        std::vector<std::string> arguments = kit::agentGuardianArguments(folder, unlimited);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        std::vector<char *> argv{const_cast<char *>("tidewell-agent")};
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        guardian::GuardianOptions options;
        ASSERT_EQ(guardian::parse_guardian_options(static_cast<int>(argv.size()), argv.data(), &options),
                  guardian::ParsedCommand::Run);
        EXPECT_EQ(options.folder, folder);
        EXPECT_TRUE(options.native_confirmation);
        EXPECT_EQ(options.unlimited_lifetime, unlimited);
    }
}

} // namespace
} // namespace guardian_test

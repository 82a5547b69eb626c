/*
 * What the guardian gives the real /usr/bin/ssh-agent for each accepted command line: the argument
 * vector, the one- or four-entry environment, and no descriptor but 0-2 (the agent's own sockets
 * aside) even when the guardian itself inherited more; then the run ends when the lifeline closes.
 */
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../shared/temp_dir.h"
#include "support/guardian_process.h"
#include "tidewell/agent_folder.h"
#include "../shared/test_paths.h"

namespace guardian_test {
namespace {

struct AcceptedCase {
    const char *what;
    bool lower_case;
    std::vector<std::string> options;
    const char *lifetime;
    bool native_confirmation;
};

const AcceptedCase kAccepted[] = {
    {"no option", false, {}, "3600", false},
    {"a lower-case UUID", true, {}, "3600", false},
    {"unlimited lifetime", false, {"--allow-unlimited-lifetime"}, "0", false},
    {"native confirmation", false, {"--native-confirmation"}, "3600", true},
    {"both options", false, {"--native-confirmation", "--allow-unlimited-lifetime"}, "0", true},
    {"both options the other way round",
     false,
     {"--allow-unlimited-lifetime", "--native-confirmation"},
     "0",
     true},
};

std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

TEST(GuardianAgentChildTest, AgentGetsItsArgumentsEnvironmentAndOnlyItsDescriptors)
{
    // Started through a symbolic link and a relative part, the guardian still names its real path.
    test_support::TempDir scratch;
    ASSERT_EQ(symlink(test_support::builtGuardian().c_str(), scratch.file("linked-guardian").c_str()), 0);
    ASSERT_EQ(mkdir(scratch.file("sub").c_str(), 0700), 0);
    const std::string invoked = scratch.file("sub/../linked-guardian");

    for (const AcceptedCase &c : kAccepted) {
        SCOPED_TRACE(c.what);
        AgentFolder folder(tidewell::kAgentFolderPrefix + newUuid(c.lower_case));
        std::vector<std::string> arguments = {folder.path()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        GuardianProcess guardian(
            {.program = invoked, .arguments = arguments, .inherit_extra_descriptor = true});
        pid_t agent = guardian.waitForAgent();
        ASSERT_GT(agent, 0);
        ASSERT_TRUE(waitUntil([&] { return access(folder.socket().c_str(), F_OK) == 0; }));

        EXPECT_EQ(procEntries(agent, "cmdline"),
                  (std::vector<std::string>{"ssh-agent", "-D", "-a", folder.socket(), "-t", c.lifetime}));
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
        if (c.native_confirmation) {
            environment.push_back("SSH_ASKPASS=" + canonical(test_support::builtGuardian()));
            environment.push_back("SSH_ASKPASS_REQUIRE=force");
            environment.push_back("TIDEWELL_AGENT_CONFIRM_ROOT=" + folder.path());
        }
        EXPECT_EQ(procEntries(agent, "environ"), environment);
        for (const auto &[fd, target] : openDescriptors(agent)) {
            if (fd <= 2)
                EXPECT_EQ(target, "/dev/null") << fd;
            else
                EXPECT_EQ(target.rfind("socket:", 0), 0u) << "descriptor " << fd << " -> " << target;
        }

        guardian.closeLifeline();
        EXPECT_EQ(exitCode(guardian.waitExit()), 0);
        EXPECT_FALSE(processAlive(agent));
        EXPECT_EQ(folderListing(folder.path()), "");
    }
}

} // namespace
} // namespace guardian_test

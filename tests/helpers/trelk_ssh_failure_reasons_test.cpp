/*
 * Why an SSH login fell back or ended, told on the terminal where the session window shows it,
 * against OpenSSH sshd started by the test: a key file that is no key, an agent whose
 * confirmation refuses the signature, a cancelled password prompt or host key, and a port
 * nobody listens on. The event log keeps its own line for each.
 */
#include "../shared/ssh_agent_process.h"
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace trelktest;

class TrelkFailureReasons : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "", "test-password"); }

    // A login as root with these switches, its password prompt cancelled; the exit status and
    // what the terminal and the event log show.
    struct Ending {
        std::optional<int> status;
        std::string terminal, log;
    };
    static Ending login(std::vector<std::string> switches, TrelkApplication app = {},
                        TrelkProcess::Environment environment = nativeRequests)
    {
        app.cancelAuthentication = true;
        std::vector<std::string> arguments{"-ssh", "-P", std::to_string(server_->port()), "-T", "-l", "root"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        arguments.insert(arguments.end(), {"127.0.0.1", " echo never"});
        TrelkProcess trelk(arguments, environment, true);
        trelk.onMessage = std::ref(app);
        Ending ending{trelk.waitExit(30000), trelk.output(), events(trelk)};
        return ending;
    }
};

// Each reason is one whole line of the terminal, and one line of the event log as well.
void expectToldOnBoth(const std::string &reason, const std::string &terminal, const std::string &log)
{
    EXPECT_NE(terminal.find(reason + "\r\n"), std::string::npos) << terminal;
    EXPECT_EQ(occurrences(terminal, reason), 1u) << terminal;
    EXPECT_EQ(lineCount(log, reason), 1u) << log;
}

TEST_F(TrelkFailureReasons, AKeyFileThatIsNoKeyAndTheCancelledPasswordAreTold)
{
    sshtest::TempDir dir;
    const std::string key = dir.file("not a key");
    sshtest::writeFile(key, "just some text\n");
    const Ending ending = login({"-noagent", "-i", key});
    EXPECT_EQ(ending.status, 1);
    expectToldOnBoth("Unable to use key file " + key + ": not a readable private-key file", ending.terminal,
                     ending.log);
    expectToldOnBoth("Authentication cancelled", ending.terminal, ending.log);
    EXPECT_EQ(ending.log.find("Access granted"), std::string::npos);
}

TEST_F(TrelkFailureReasons, ASignatureTheAgentsConfirmationRefusesIsTold)
{
    // The agent asks its confirmation program, which says no.
    ScopedEnv askpass("SSH_ASKPASS", "/bin/false");
    ScopedEnv require("SSH_ASKPASS_REQUIRE", "force");
    test_support::AgentProcess agent;
    const std::string key = agent.dir().file("confirmed");
    ASSERT_EQ(std::system(("ssh-keygen -q -N '' -t ed25519 -C confirmed -f " + key).c_str()), 0);
    ASSERT_EQ(agent.add("-c " + key), 0);
    server_->authorize(sshtest::readFile(key + ".pub"));
    TrelkProcess::Environment environment = nativeRequests;
    environment["SSH_AUTH_SOCK"] = agent.socket();

    const Ending ending = login({"-agent"}, {}, environment);
    EXPECT_EQ(ending.status, 1);
    expectToldOnBoth("Unable to sign with agent key \"confirmed\": the agent refused to sign",
                     ending.terminal, ending.log);
    expectToldOnBoth("Authentication cancelled", ending.terminal, ending.log);
}

TEST_F(TrelkFailureReasons, ACancelledHostKeyIsTold)
{
    TrelkApplication app;
    app.hostKey = kit::SSHHostKeyDecision::cancel;
    const Ending ending = login({"-noagent"}, app);
    EXPECT_EQ(ending.status, 1);
    expectToldOnBoth("Connection abandoned at the host-key question", ending.terminal, ending.log);
    EXPECT_EQ(ending.terminal.find("Authentication cancelled"), std::string::npos);
}

TEST_F(TrelkFailureReasons, AFailedConnectNamesTheHostAndPort)
{
    const int port = sshtest::freePort();
    TrelkProcess trelk({"-ssh", "-P", std::to_string(port), "-noagent", "-l", "root", "127.0.0.1"},
                       nativeRequests, true);
    EXPECT_EQ(trelk.waitExit(30000), 1);
    EXPECT_NE(trelk.output().find("Unable to connect to 127.0.0.1 port " + std::to_string(port) + "\r\n"),
              std::string::npos)
        << trelk.output();
    // The system's own reason follows, as before.
    EXPECT_NE(trelk.output().find("FATAL ERROR: Network error: Connection refused"), std::string::npos)
        << trelk.output();
    EXPECT_TRUE(hasEvent(trelk, "Connecting to 127.0.0.1 port " + std::to_string(port))) << events(trelk);
}

} // namespace

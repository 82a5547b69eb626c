/*
 * ManagedAgent's lifecycle with the real guardian and ssh-agent: the folder, the guardian's
 * command line, environment and descriptors, start, stop and shutdown, a guardian killed while
 * running (its agent going with it), and the socket handed to connections; fake guardians for
 * one that ends during the start and one that never stops. Also the derived values.
 */
#include "agent_test_support.h"

#include "../qt_application.h"
#include "../../shared/core_files.h"
#include "../model/fake_helper.h"

#include "app/agent/managed_agent.h"
#include "app/process/child_process.h"

#include "kit/base/profile_error.h"
#include "../../shared/test_paths.h"

#include <tidewell/agent_folder.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using agent_test::alive;
using app::ManagedAgent;

class ManagedAgentTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // Started with the real guardian; asserts that it runs.
    void startRunning(ManagedAgent &target)
    {
        app::Task<> start = target.start();
        ASSERT_TRUE(agent_test::finish(start));
        ASSERT_TRUE(target.running()) << target.message();
    }

    // The ssh-agent the guardian runs.
    static pid_t agentOf(const ManagedAgent &target)
    {
        const std::vector<pid_t> children = agent_test::childrenOf(target.guardianPid());
        return children.size() == 1 ? children.front() : -1;
    }

    static bool goneFor(pid_t pid)
    {
        return app_test::waitUntil([&] { return !alive(pid); }, 10s);
    }
    static bool removed(const std::filesystem::path &folder)
    {
        return app_test::waitUntil([&] { return !std::filesystem::exists(folder); }, 10s);
    }

    ManagedAgent agent{agent_test::builtHelperFolder};
};

TEST_F(ManagedAgentTest, StartsTheGuardianInAPrivateFolderAndStopsIt)
{
    QSignalSpy willChange(&agent, &ManagedAgent::objectWillChange);
    QSignalSpy runningChanged(&agent, &ManagedAgent::runningChanged);
    // Of the sanitizers' options, the guardian gets those set, and nothing else of ours.
    const app_test::ScopedVariable undefinedBehaviour("UBSAN_OPTIONS", "print_stacktrace=1");
    const app_test::ScopedVariable address("ASAN_OPTIONS", std::nullopt);
    const char *leaks = std::getenv("LSAN_OPTIONS");
    agent.setKeyPassphrase("secret");
    // The folder is 0700 whatever the umask; the guardian refuses any other mode.
    const mode_t savedMask = ::umask(0777);
    app::Task<> start = agent.start();
    ::umask(savedMask);
    ASSERT_TRUE(agent_test::finish(start));
    ASSERT_TRUE(agent.running()) << agent.message();
    EXPECT_EQ(agent.message(), ManagedAgent::runningMessage);
    EXPECT_FALSE(agent.busy());
    EXPECT_TRUE(agent.keyPassphrase().empty()) << "secrets are cleared after a start";
    EXPECT_GT(willChange.count(), runningChanged.count());
    EXPECT_EQ(runningChanged.count(), 1);

    const std::filesystem::path folder = *agent.directory();
    const std::string name = folder.string();
    ASSERT_EQ(name.size(), tidewell::kAgentFolderPathLength);
    EXPECT_EQ(name.substr(0, tidewell::kAgentFolderPrefixLength), tidewell::kAgentFolderPrefix);
    EXPECT_EQ(name.substr(tidewell::kAgentFolderPrefixLength),
              kit::Uuid::parse(name.substr(tidewell::kAgentFolderPrefixLength))->text())
        << "an upper-case UUID";
    EXPECT_EQ(agent_test::modeOf(folder), 0700u);
    EXPECT_EQ(*agent.socket(), folder / "agent.sock");
    EXPECT_EQ(agent.socketForConnection(), folder / "agent.sock");

    // Standard input is the lifeline, whose write end is ours alone; the rest is /dev/null.
    const pid_t guardian = agent.guardianPid();
    const auto descriptors = agent_test::descriptorsOf(guardian);
    ASSERT_GE(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].first, 0);
    EXPECT_EQ(descriptors[0].second.rfind("pipe:", 0), 0u) << descriptors[0].second;
    EXPECT_EQ(descriptors[1].second, "/dev/null");
    EXPECT_EQ(descriptors[2].second, "/dev/null");
    for (std::size_t i = 1; i < descriptors.size(); ++i)
        EXPECT_NE(descriptors[i].second, descriptors[0].second) << "descriptor " << descriptors[i].first;
    const pid_t sshAgent = agentOf(agent);
    ASSERT_GT(sshAgent, 0);
    for (const auto &[number, target] : agent_test::descriptorsOf(sshAgent))
        EXPECT_NE(target, descriptors[0].second) << "the agent holds the lifeline on " << number;
    std::ifstream environ("/proc/" + std::to_string(guardian) + "/environ", std::ios::binary);
    const std::string expected = (leaks ? "LSAN_OPTIONS=" + std::string(leaks) + '\0' : std::string()) +
                                 std::string("UBSAN_OPTIONS=print_stacktrace=1\0PATH=/usr/bin:/bin\0", 52);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(environ), {}), expected);

    app::Task<> stop = agent.stop();
    ASSERT_TRUE(agent_test::finish(stop));
    EXPECT_EQ(agent.message(), ManagedAgent::stoppedMessage);
    EXPECT_FALSE(agent.running());
    EXPECT_FALSE(agent.busy());
    EXPECT_FALSE(agent.directory() || agent.socket() || agent.processGeneration());
    EXPECT_EQ(agent.guardianPid(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(goneFor(guardian));
    EXPECT_TRUE(goneFor(sshAgent));
    EXPECT_EQ(kit_test::profileErrorOf([&] { agent.socketForConnection(); }),
              ManagedAgent::notRunningMessage);
}

TEST_F(ManagedAgentTest, TheGuardianIsToldWhetherKeysMayLiveUntilTheAgentStops)
{
    for (const bool unlimited : {false, true}) {
        ManagedAgent target(agent_test::builtHelperFolder);
        target.setAllowKeysWithoutExpiry(unlimited);
        startRunning(target);
        std::vector<std::string> expected = {(agent_test::builtHelperFolder() / "tidewell-agent").string(),
                                             target.directory()->string(), "--native-confirmation"};
        if (unlimited)
            expected.push_back("--allow-unlimited-lifetime");
        EXPECT_EQ(agent_test::commandLine(target.guardianPid()), expected);
        EXPECT_EQ(target.allowsKeysUntilStop(), unlimited);
        // The running guardian keeps what it was started with.
        target.setAllowKeysWithoutExpiry(!unlimited);
        EXPECT_EQ(target.allowsKeysUntilStop(), unlimited);
        target.shutdown();
    }
}

TEST_F(ManagedAgentTest, AStartWhileBusyOrRunningChangesNothing)
{
    agent.setBusy(true);
    agent.setKeyPassphrase("kept");
    app::Task<> busyStart = agent.start();
    EXPECT_TRUE(busyStart.isReady());
    EXPECT_EQ(agent.guardianPid(), -1);
    EXPECT_EQ(agent.keyPassphrase().size(), 4u);

    agent.setBusy(false);
    startRunning(agent);
    const pid_t guardian = agent.guardianPid();
    agent.setLockPassword("kept");
    app::Task<> again = agent.start();
    EXPECT_TRUE(again.isReady());
    EXPECT_EQ(agent.guardianPid(), guardian);
    EXPECT_EQ(agent.lockPassword().size(), 4u);
    agent.shutdown();
}

TEST_F(ManagedAgentTest, ShutdownClosesTheLifelineOnceAndCanBeRepeated)
{
    startRunning(agent);
    const std::filesystem::path folder = *agent.directory();
    const pid_t guardian = agent.guardianPid();
    const pid_t sshAgent = agentOf(agent);
    agent.setMessage("kept");
    agent.shutdown();
    EXPECT_FALSE(agent.running());
    EXPECT_TRUE(agent.stopping());
    EXPECT_EQ(agent.message(), "kept");
    // The guardian, still running at that moment, stops its agent and removes the folder.
    EXPECT_TRUE(goneFor(guardian));
    EXPECT_TRUE(goneFor(sshAgent));
    EXPECT_TRUE(removed(folder));

    const std::uint64_t revision = agent.identityRevision();
    agent.shutdown();
    EXPECT_FALSE(agent.running() || agent.directory() || agent.processGeneration());
    EXPECT_EQ(agent.identityRevision(), revision + 1) << "the empty list is assigned again";
}

TEST_F(ManagedAgentTest, AKilledGuardianTearsTheAgentDownAndSaysSo)
{
    startRunning(agent);
    const std::filesystem::path folder = *agent.directory();
    const pid_t guardian = agent.guardianPid();
    const pid_t sshAgent = agentOf(agent);
    // The guardian keeps no core file of what it holds, whatever it inherited.
    EXPECT_EQ(test_support::coreFileLimits(guardian), "0 0");
    ASSERT_EQ(::kill(guardian, SIGKILL), 0);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent.running(); }, 10s));
    EXPECT_EQ(agent.message(), ManagedAgent::unexpectedStopMessage(9));
    EXPECT_NE(agent.message().find("(9)"), std::string::npos);
    EXPECT_TRUE(agent.identities().empty());
    EXPECT_FALSE(agent.directory() || agent.socket() || agent.processGeneration());
    EXPECT_EQ(agent.confirmation(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(alive(guardian));
    // Its agent, with the keys, went with it.
    EXPECT_TRUE(goneFor(sshAgent));
}

TEST_F(ManagedAgentTest, AGuardianThatEndsDuringTheStartFailsIt)
{
    // At once, so the end may be seen before the first pause; and after the first pauses, so
    // its report arrives during the wait and the start's failure replaces its message.
    // The guardian names its folder (its first argument): a start that saw the end before its
    // first pause has finished, and torn the folder down, by the time it returns.
    for (const char *ending : {"exit 3", "sleep 0.1; exit 3"}) {
        const std::string script = std::string("printf %s \"$1\" > \"$(dirname \"$0\")/folder\"; ") + ending;
        agent_test::FakeGuardian fake(script);
        ManagedAgent target([&] { return fake.folder(); });
        app::Task<> start = target.start();
        ASSERT_TRUE(agent_test::finish(start)) << script;
        const std::filesystem::path folder = kit_test::readFile(fake.folder() / "folder");
        ASSERT_FALSE(folder.empty()) << script;
        EXPECT_EQ(target.message(), ManagedAgent::couldNotStartMessage) << script;
        EXPECT_FALSE(target.running()) << script;
        EXPECT_FALSE(target.busy()) << script;
        EXPECT_FALSE(std::filesystem::exists(folder)) << script;
        // A report queued only now finds the generation cleared.
        QCoreApplication::processEvents();
        EXPECT_EQ(target.message(), ManagedAgent::couldNotStartMessage) << script;
    }
}

TEST_F(ManagedAgentTest, AGuardianThatCannotBeStartedLeavesNoFolder)
{
    agent_test::FakeGuardian fake("exit 0");
    std::filesystem::remove(fake.folder() / "tidewell-agent");
    ManagedAgent target([&] { return fake.folder(); });
    app::Task<> start = target.start();
    ASSERT_TRUE(agent_test::finish(start));
    EXPECT_NE(target.message().find("No such file or directory"), std::string::npos) << target.message();
    EXPECT_FALSE(target.running() || target.directory());
}

TEST_F(ManagedAgentTest, AGuardianThatDoesNotStopIsReportedAndCanBeStoppedAgain)
{
    // It ignores SIGTERM and its lifeline and makes the socket file itself.
    agent_test::FakeGuardian fake("trap '' TERM; : > \"$1/agent.sock\"; while :; do sleep 0.05; done");
    ManagedAgent target([&] { return fake.folder(); });
    startRunning(target);
    const std::filesystem::path folder = *target.directory();
    const pid_t guardian = target.guardianPid();

    app::Task<> stop = target.stop();
    ASSERT_TRUE(agent_test::finish(stop));
    EXPECT_EQ(target.message(), ManagedAgent::notStoppedMessage);
    EXPECT_TRUE(target.running());
    EXPECT_TRUE(target.stopping());
    EXPECT_FALSE(target.busy());

    // Its end now is no surprise: stopping is still set. Only its folder, with the socket no
    // agent serves any more, goes at once.
    ASSERT_EQ(::kill(guardian, SIGKILL), 0);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent_test::exists(guardian); }, 10s));
    QCoreApplication::processEvents(); // the report queued when it was reaped
    EXPECT_EQ(target.message(), ManagedAgent::notStoppedMessage);
    EXPECT_FALSE(std::filesystem::exists(folder));
    app::Task<> again = target.stop();
    ASSERT_TRUE(agent_test::finish(again));
    EXPECT_EQ(target.message(), ManagedAgent::stoppedMessage);
    EXPECT_FALSE(target.running());
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ManagedAgentTest, StopWithoutAGuardianTearsDownAtOnce)
{
    app::Task<> stop = agent.stop();
    EXPECT_TRUE(stop.isReady());
    EXPECT_EQ(agent.message(), ManagedAgent::stoppedMessage);
}

TEST_F(ManagedAgentTest, TheSocketIsRefusedOnceItsFileIsGone)
{
    startRunning(agent);
    std::filesystem::remove(*agent.socket());
    EXPECT_EQ(kit_test::profileErrorOf([&] { agent.socketForConnection(); }),
              ManagedAgent::notRunningMessage);
    EXPECT_TRUE(alive(agent.guardianPid()));
    agent.shutdown();
}

TEST_F(ManagedAgentTest, ReleasingTheAgentEndsItsGuardianAndFolder)
{
    auto target = std::make_unique<ManagedAgent>(agent_test::builtHelperFolder);
    startRunning(*target);
    const std::filesystem::path folder = *target->directory();
    const pid_t guardian = target->guardianPid();
    const pid_t sshAgent = agentOf(*target);
    target.reset();
    EXPECT_TRUE(goneFor(guardian));
    EXPECT_TRUE(goneFor(sshAgent));
    EXPECT_TRUE(removed(folder));
}

TEST_F(ManagedAgentTest, AKilledApplicationLeavesNoGuardianAgentOrFolder)
{
    // The holder owns the agent; killed, it closes nothing itself. Only its lifeline's end of
    // file, which no leaked copy of the write end may hold back, stops the guardian.
    app::Pipe output = app::makePipe();
    app::ChildCommand command;
    command.executable = test_support::agentHolder();
    command.arguments = {agent_test::builtHelperFolder().string()};
    command.environment = {"PATH=/usr/bin:/bin"};
    command.streams.output = output.writeEnd.get();
    app::ChildProcess holder = app::ChildProcess::start(command);
    output.writeEnd.discard();
    std::string line;
    char byte = 0;
    while (::read(output.readEnd.get(), &byte, 1) == 1 && byte != '\n')
        line += byte;
    const std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    const std::filesystem::path folder = line.substr(0, space);
    const pid_t guardian = std::stoi(line.substr(space + 1));
    ASSERT_TRUE(alive(guardian));
    const std::vector<pid_t> sshAgent = agent_test::childrenOf(guardian);
    ASSERT_EQ(sshAgent.size(), 1u);

    ::kill(holder.pid(), SIGKILL);
    holder.wait();
    EXPECT_TRUE(goneFor(guardian));
    EXPECT_TRUE(goneFor(sshAgent.front()));
    EXPECT_TRUE(removed(folder));
}

TEST(ManagedAgentValues, LifetimeAndSourceLabel)
{
    ManagedAgent agent([] { return std::filesystem::path("/helpers"); });
    EXPECT_EQ(agent.lifetime(), 3600);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    EXPECT_EQ(agent.lifetime(), 0);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::custom);
    agent.setLifetimeText("86401");
    EXPECT_EQ(agent.lifetime(), 0) << "a refused text";
    agent.setLifetime(7200);
    EXPECT_EQ(agent.lifetimeChoice(), kit::AgentKeyLifetime::custom);
    EXPECT_EQ(agent.lifetimeText(), "7200");
    EXPECT_EQ(agent.lifetime(), 7200);

    EXPECT_EQ(agent.sourceLabel(), "No key selected");
    agent.setSource(std::filesystem::path("/keys/id_ed25519"));
    EXPECT_EQ(agent.sourceLabel(), "id_ed25519");
    agent.setAdditionalSources({"/keys/a", "/keys/b"});
    EXPECT_EQ(agent.sourceLabel(), "3 keys selected");
    EXPECT_EQ(agent.sources().front(), "/keys/id_ed25519");
    agent.setSource(std::filesystem::path("/keys/other"));
    EXPECT_TRUE(agent.additionalSources().empty()) << "a new first source drops the others";
    EXPECT_EQ(agent.quorlet(), "/helpers/quorlet");
}

} // namespace

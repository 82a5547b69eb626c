/*
 * How a guardian run ends and what it leaves: the lifeline, the stop signals (also when it starts
 * with them blocked), a guardian that dies without its handler, an agent that ends by itself or
 * ignores SIGTERM, a child the guardian did not make, and the clean-up of a folder holding
 * subfolders, links that point outside, or a folder put in its place. Also what a crash of the
 * guardian could leave: no core file, memory hidden from the user's other processes.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "../shared/core_files.h"
#include "../shared/temp_dir.h"
#include "../shared/unix_socket.h"
#include "support/guardian_process.h"
#include "../shared/test_paths.h"

namespace guardian_test {
namespace {

// A guardian running the real agent in a fresh folder, ready once the agent's socket exists.
struct RunningGuardian {
    explicit RunningGuardian(GuardianLaunch launch = {}) : guardian(withFolder(launch, folder))
    {
        agent = guardian.waitForAgent();
        EXPECT_GT(agent, 0);
        EXPECT_TRUE(waitUntil([&] { return access(folder.socket().c_str(), F_OK) == 0; }));
    }
    static GuardianLaunch withFolder(GuardianLaunch launch, const AgentFolder &folder)
    {
        launch.arguments.insert(launch.arguments.begin(), folder.path());
        return launch;
    }
    // The run ended with status 0, its agent gone and nothing left of the folder.
    void expectCleanEnd()
    {
        EXPECT_EQ(exitCode(guardian.waitExit()), 0);
        EXPECT_FALSE(processAlive(agent));
        EXPECT_EQ(folderListing(folder.path()), "");
    }

    AgentFolder folder;
    GuardianProcess guardian;
    pid_t agent = -1;
};

TEST(GuardianStopTest, BytesOnTheLifelineDoNotStopIt)
{
    RunningGuardian run;
    run.guardian.writeLifeline(std::string(1000, 'x')); // many reads of at most 64 bytes
    ASSERT_TRUE(waitUntil([&] { return run.guardian.lifelineDrained(); }));
    run.guardian.writeLifeline("y"); // one more pass after the last of them
    ASSERT_TRUE(waitUntil([&] { return run.guardian.lifelineDrained(); }));
    EXPECT_TRUE(run.guardian.running());
    EXPECT_TRUE(processAlive(run.agent));
    EXPECT_EQ(access(run.folder.socket().c_str(), F_OK), 0);
    run.guardian.closeLifeline();
    run.expectCleanEnd();
}

TEST(GuardianStopTest, EachStopSignalStopsAndCleansUp)
{
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        RunningGuardian run;
        test_support::writeFile(run.folder.file("key-copy"), "secret");
        ASSERT_EQ(kill(run.guardian.pid(), signal_number), 0);
        run.expectCleanEnd(); // the lifeline is still open
    }
}

TEST(GuardianStopTest, AGuardianStartedWithTheStopSignalsBlockedStillStops)
{
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        RunningGuardian run({.blocked_signals = {SIGTERM, SIGINT, SIGHUP}});
        ASSERT_EQ(kill(run.guardian.pid(), signal_number), 0);
        run.expectCleanEnd();
    }
}

TEST(GuardianStopTest, AGuardianThatDiesTakesItsAgentAlong)
{
    // Signals it has no handler for; the agent must not live on with its keys. The kernel ends
    // it as the guardian dies, so a second is ample.
    for (int signal_number : {SIGKILL, SIGQUIT, SIGSEGV, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal_number));
        test_support::TempDir working_directory;
        GuardianLaunch launch{.working_directory = working_directory.path()};
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer's own SIGSEGV handler would turn the death into an exit.
        launch.environment.push_back("ASAN_OPTIONS=handle_segv=0");
#endif
        RunningGuardian run(launch);
        ASSERT_TRUE(test_support::acceptsConnections(run.folder.socket()));
        ASSERT_EQ(kill(run.guardian.pid(), signal_number), 0);
        const int status = run.guardian.waitExit();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_TRUE(waitUntil([&] { return !processAlive(run.agent); }, milliseconds(1000)));
        EXPECT_FALSE(test_support::acceptsConnections(run.folder.socket()));
        EXPECT_TRUE(std::filesystem::is_empty(working_directory.path())) << "a core file";
    }
}

TEST(GuardianStopTest, NeitherTheGuardianNorItsAgentMayWriteACoreFile)
{
    // Run as another user, so that /proc shows whether the guardian's memory is open to that
    // user's other processes: the files of a process that is not dumpable belong to root.
    const uid_t user = anotherUser();
    AgentFolder folder;
    ASSERT_EQ(chown(folder.path().c_str(), user, static_cast<gid_t>(-1)), 0);
    GuardianProcess guardian({.arguments = {folder.path()}, .user = user});
    const pid_t agent = guardian.waitForAgent();
    ASSERT_GT(agent, 0);
    ASSERT_TRUE(waitUntil([&] { return access(folder.socket().c_str(), F_OK) == 0; }));
    EXPECT_EQ(test_support::coreFileLimits(guardian.pid()), "0 0");
    EXPECT_EQ(test_support::coreFileLimits(agent), "0 0");
    struct stat status {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(guardian.pid()) + "/environ").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    guardian.closeLifeline();
    EXPECT_EQ(exitCode(guardian.waitExit()), 0);
}

TEST(GuardianStopTest, AnAgentKilledFromOutsideIsCleanedUp)
{
    RunningGuardian run;
    ASSERT_EQ(kill(run.agent, SIGKILL), 0);
    run.expectCleanEnd();
}

TEST(GuardianStopTest, AnAgentIgnoringSigtermIsKilled)
{
    // The agent notes the SIGTERM it ignores, and it starts with no signal blocked, whatever the
    // guardian inherited.
    for (std::vector<int> blocked : {std::vector<int>{}, std::vector<int>{SIGTERM, SIGUSR1, SIGCHLD}}) {
        SCOPED_TRACE(blocked.empty() ? "nothing blocked" : "signals blocked");
        RunningGuardian run({.program = test_support::fakePeerGuardian(), .blocked_signals = blocked});
        EXPECT_EQ(blockedStandardSignals(run.agent), 0u);
        run.guardian.closeLifeline();
        run.expectCleanEnd();
        EXPECT_EQ(test_support::readFile(run.folder.path() + ".sigterm"), "SIGTERM\n");
    }
}

TEST(GuardianStopTest, AChildItDidNotMakeIsNeitherReapedNorTakenForTheAgent)
{
    RunningGuardian run({.foreign_child = true});
    pid_t foreign = run.guardian.foreignChild();
    ASSERT_GT(foreign, 0);
    run.guardian.endForeignChild();
    ASSERT_TRUE(waitUntil([&] { return processState(foreign) == 'Z'; }));
    run.guardian.writeLifeline("x"); // a whole pass of the loop after the child ended
    ASSERT_TRUE(waitUntil([&] { return run.guardian.lifelineDrained(); }));
    EXPECT_TRUE(run.guardian.running());
    EXPECT_TRUE(processAlive(run.agent));
    EXPECT_EQ(processState(foreign), 'Z');
    run.guardian.closeLifeline();
    run.expectCleanEnd();
}

TEST(GuardianStopTest, CleanUpEmptiesSubfoldersAndKeepsWhatLinksPointTo)
{
    test_support::TempDir outside;
    test_support::writeFile(outside.file("target"), "kept");
    ASSERT_EQ(mkdir(outside.file("folder").c_str(), 0700), 0);
    test_support::writeFile(outside.file("folder/inside"), "kept too");
    const std::string outside_before = folderListing(outside.path());

    RunningGuardian run;
    const AgentFolder &f = run.folder;
    ASSERT_EQ(mkdir(f.file("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(f.file("a/b").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(f.file("a/b/c").c_str(), 0000), 0); // no permission bits, removed all the same
    test_support::writeFile(f.file("a/b/file"), "x");
    ASSERT_EQ(symlink(outside.file("target").c_str(), f.file("a/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("folder").c_str(), f.file("link-to-folder").c_str()), 0);
    ASSERT_EQ(mkfifo(f.file("fifo").c_str(), 0600), 0);
    run.guardian.closeLifeline();
    run.expectCleanEnd();
    EXPECT_EQ(folderListing(outside.path()), outside_before);
}

TEST(GuardianStopTest, AFolderPutInItsPlaceIsNotRemoved)
{
    RunningGuardian run;
    const std::string moved = run.folder.path() + ".moved";
    ASSERT_EQ(rename(run.folder.path().c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(run.folder.path().c_str(), 0700), 0);
    test_support::writeFile(run.folder.file("kept"), "x");
    const std::string replacement = folderListing(run.folder.path());

    run.guardian.closeLifeline();
    EXPECT_EQ(exitCode(run.guardian.waitExit()), 0);
    EXPECT_EQ(folderListing(run.folder.path()), replacement);
    struct stat st {};
    EXPECT_EQ(stat(moved.c_str(), &st), 0); // the original, emptied through its descriptor
    EXPECT_EQ(access((moved + "/agent.sock").c_str(), F_OK), -1);
    rmdir(moved.c_str());
}

} // namespace
} // namespace guardian_test

/*
 * What lurne, the SFTP console, says and leaves undone when it is cut short, against OpenSSH sshd
 * with internal-sftp: Ctrl-C at a question the application still shows ends it, no second question sent; a stop
 * before the first prompt says so on the terminal and in the Event Log; a cancelled listing's
 * queued names go; a cancelled get's progress line shows the bytes that moved, and its lines end
 * as the terminal's own, without blank lines; a failed copy is in the Event Log too.
 */
#include "helper/output_queue.h"
#include "support/console_words.h"
#include "support/local_files.h"
#include "support/shared_sshd_test.h"
#include "support/tcp_peers.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {
namespace consolewords {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;

constexpr const char *kPrompt = "lurne> ";

// The application's side that holds every SSH question unanswered, as a user who leaves the sheet
// up does, and counts a question sent while an earlier one is held: the application refuses it
// and stops the session.
struct HoldingApplication {
    std::size_t questions = 0;
    std::size_t overlapping = 0;

    void operator()(const kit::HelperMessage &message, kit::HelperEventChannel &)
    {
        if (std::holds_alternative<kit::SSHHostKeyRequest>(message.value) ||
            std::holds_alternative<kit::SSHAuthenticationRequest>(message.value) ||
            std::holds_alternative<kit::SSHAlgorithmWarning>(message.value))
            overlapping += questions++ > 0;
    }
};

class LurneConsoleWords : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "Subsystem sftp internal-sftp\n"); }

    static std::vector<std::string> arguments(int port)
    {
        return {"-P", std::to_string(port),   "-noagent", "-l", "root",
                "-i", server_->userKeyPath(), "127.0.0.1"};
    }
    // A console on a terminal toward `port`, answered by the usual application.
    std::unique_ptr<HelperProcess> console(int port)
    {
        auto lurne =
            std::make_unique<HelperProcess>(helperPath("lurne"), arguments(port), copyEnvironment(), true);
        lurne->onMessage = std::ref(app_);
        return lurne;
    }
    // Its first prompt reached.
    void startConsole()
    {
        console_ = console(server_->port());
        ASSERT_TRUE(prompts(1)) << console_->output() << events(*console_);
    }
    bool prompts(std::size_t n)
    {
        return console_->waitUntil([&] { return occurrences(console_->output(), kPrompt) >= n; }, 30000);
    }
    // Sends `signal` to every process that serves the server's connections.
    static void signalSessions(int signal)
    {
        for (pid_t pid : descendantsOf(server_->pid()))
            kill(pid, signal);
    }
    // The processes under `root`, found through /proc.
    static std::vector<pid_t> descendantsOf(pid_t root)
    {
        std::vector<pid_t> found{root};
        for (std::size_t i = 0; i < found.size(); i++) {
            std::ifstream children("/proc/" + std::to_string(found[i]) + "/task/" + std::to_string(found[i]) +
                                   "/children");
            for (pid_t child; children >> child;)
                found.push_back(child);
        }
        found.erase(found.begin());
        return found;
    }

    TrelkApplication app_;
    std::unique_ptr<HelperProcess> console_;
    TempDir local_, served_;
};

// Ctrl-C while the application shows the host-key question of an open: the channel cannot take
// the question back but by the console's end, and the application takes no other meanwhile, so
// the console ends with status 1, the command cancelled once in each place, no question sent
// after it.
TEST_F(LurneConsoleWords, CtrlCAtAQuestionTheApplicationStillShowsEndsTheConsole)
{
    ASSERT_NO_FATAL_FAILURE(startConsole());
    console_->type("close\r");
    ASSERT_TRUE(prompts(2)) << console_->output();
    HoldingApplication holding;
    console_->onMessage = std::ref(holding);
    console_->type("open\r");
    ASSERT_TRUE(console_->waitUntil([&] { return holding.questions > 0 && asleep(console_->pid()); }, 30000))
        << console_->output();
    console_->type("\x03");
    // A console that went on would send its next open's question over the one still shown.
    console_->waitUntil([&] { return console_->exited() || occurrences(console_->output(), kPrompt) > 2; },
                        10000);
    if (!console_->exited()) {
        console_->type("open\r");
        console_->waitUntil([&] { return holding.questions > 1; }, 10000);
    }
    EXPECT_EQ(holding.overlapping, 0u) << "a question sent while the first was shown";
    EXPECT_EQ(console_->waitExit(10000), 1) << console_->output();
    EXPECT_EQ(occurrences(console_->output(), "The command was cancelled."), 1u) << console_->output();
    EXPECT_EQ(eventLines(*console_, "The command was cancelled."), 1u) << events(*console_);
}

// SIGTERM, SIGHUP or SIGINT while lurne waits for a silent server's greeting or for the answer
// to its host-key question, before the first prompt: status 1, and one line on the terminal and
// in the Event Log says so.
TEST_F(LurneConsoleWords, AStopBeforeTheFirstPromptSaysSo)
{
    uint16_t silentPort = 0;
    const int silent = sshtest::holdLoopbackPort(silentPort); // connected in its backlog, never greeted
    ASSERT_GE(silent, 0);
    for (bool greeted : {false, true}) {
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            SCOPED_TRACE(std::string(greeted ? "at the host-key question, " : "before the greeting, ") +
                         strsignal(signal));
            HoldingApplication holding;
            console_ = console(greeted ? server_->port() : silentPort);
            console_->onMessage = std::ref(holding);
            ASSERT_TRUE(console_->waitUntil(
                [&] {
                    return (greeted ? holding.questions > 0 : hasEvent(*console_, "Connecting to")) &&
                           asleep(console_->pid());
                },
                30000))
                << console_->output() << events(*console_);
            ASSERT_EQ(kill(console_->pid(), signal), 0);
            EXPECT_EQ(console_->waitExit(10000), 1) << console_->output();
            EXPECT_EQ(occurrences(console_->output(), "The connection was cancelled.\r\n"), 1u)
                << console_->output();
            EXPECT_EQ(eventLines(*console_, "The connection was cancelled."), 1u) << events(*console_);
        }
    }
    close(silent);
}

// Ctrl-C while a long listing waits for a terminal read slowly: the names the console queued
// and the terminal had not taken go. The listing waits only once its queue holds the high-water
// mark, far more than the terminal holds (some 68 KiB on Linux), so less than half the mark comes
// after the key, then the cancel on a line of its own.
TEST_F(LurneConsoleWords, ACancelledListingDropsTheNamesItQueued)
{
    ASSERT_NO_FATAL_FAILURE(startConsole());
    constexpr std::size_t kEntries = 20000;
    const fs::path dir = fs::path(served_.path()) / "many";
    fs::create_directory(dir);
    const std::string padding(40, 'n');
    for (std::size_t i = 0; i < kEntries; i++)
        std::ofstream(dir / ("entry-" + std::to_string(i) + "-" + padding));
    const std::string line = "ls " + consoleWord(dir);
    console_->type(line + "\r");
    ASSERT_TRUE(console_->waitForOutput(line + "\r\n")) << console_->output();
    console_->readTerminal(false);
    ASSERT_TRUE(
        console_->waitUntil([&] { return console_->unreadOutput() > 0 && asleep(console_->pid()); }, 30000));
    const std::size_t before = console_->output().size();
    // The terminal read only once the cancel is told in the Event Log, as a slow reader would.
    ASSERT_EQ(kill(console_->pid(), SIGINT), 0);
    ASSERT_TRUE(
        console_->waitUntil([&] { return hasEvent(*console_, "The command was cancelled."); }, 30000));
    console_->readTerminal(true);
    ASSERT_TRUE(console_->waitUntil([&] { return console_->output().ends_with(kPrompt); }, 30000))
        << console_->output().substr(console_->output().size() - 2000);
    const std::string said = console_->output().substr(before);
    const std::size_t cancelled = said.find("The command was cancelled.");
    ASSERT_NE(cancelled, std::string::npos) << said.substr(said.size() - 600);
    EXPECT_LT(cancelled, helper::OutputQueue::highWater / 2)
        << occurrences(said, "entry-") << " names after the key";
    EXPECT_EQ(said.substr(cancelled - 2, 2), "\r\n") << "the cancel is not on a line of its own";
}

// Ctrl-C in a get once 1 MiB has moved, with the server answering or stopped (the cancel then
// gives the connection up): the progress line shows at least that many bytes, the cancel comes
// on the next line, and the fatal line straight after it; no blank line, and every line ends as
// the terminal's echo does, in one CR LF.
TEST_F(LurneConsoleWords, ACancelledGetSaysWhatMovedOnLinesOfTheirOwn)
{
    const fs::path source = fs::path(served_.path()) / "big";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
    for (bool serverStopped : {false, true}) {
        SCOPED_TRACE(serverStopped ? "the server stopped" : "the server answering");
        ASSERT_NO_FATAL_FAILURE(startConsole());
        const fs::path target = fs::path(local_.path()) / "copy of big";
        const std::size_t before = console_->output().size();
        ASSERT_TRUE(copyUnderWay(*console_, "get", source, target)) << console_->output();
        if (serverStopped)
            signalSessions(SIGSTOP);
        console_->type("\x03");
        if (serverStopped) {
            EXPECT_EQ(console_->waitExit(30000), 1) << console_->output();
            signalSessions(SIGKILL);
        } else {
            EXPECT_TRUE(prompts(2)) << console_->output();
        }
        const std::string said = console_->output().substr(before);
        const std::size_t cancelled = said.find("\r\nThe copy was cancelled.\r\n");
        ASSERT_NE(cancelled, std::string::npos) << said;
        const std::size_t lineStart = said.rfind('\r', cancelled - 1), bytes = said.rfind("  ", cancelled);
        ASSERT_NE(lineStart, std::string::npos) << said;
        EXPECT_EQ(said.substr(lineStart + 1, 5), "big  ") << said.substr(lineStart, cancelled - lineStart);
        ASSERT_TRUE(bytes != std::string::npos && bytes > lineStart) << said;
        EXPECT_GE(std::stoull(said.substr(bytes + 2)), 1u << 20)
            << said.substr(lineStart, cancelled - lineStart);
        const std::string next = said.substr(cancelled + std::strlen("\r\nThe copy was cancelled.\r\n"));
        EXPECT_TRUE(next.starts_with(serverStopped ? "FATAL ERROR: " : kPrompt)) << next;
        EXPECT_EQ(occurrences(said, "\r\n\r\n"), 0u) << said;
        EXPECT_EQ(occurrences(console_->output(), "\r\r\n"), 0u) << console_->output();
        fs::remove(target);
        console_.reset();
    }
}

// A get or a put that fails says so on its own line and in the Event Log, and the console goes on.
TEST_F(LurneConsoleWords, AFailedCopyIsInTheEventLogToo)
{
    ASSERT_NO_FATAL_FAILURE(startConsole());
    const fs::path missingRemote = fs::path(served_.path()) / "absent",
                   missingLocal = fs::path(local_.path()) / "absent";
    const struct {
        std::string line, sentence;
    } cases[] = {
        {"get " + consoleWord(missingRemote) + " " + consoleWord(fs::path(local_.path()) / "copy"),
         "Error: Remote " + missingRemote.string() + " does not exist."},
        {"put " + consoleWord(missingLocal) + " " + consoleWord(fs::path(served_.path()) / "copy"),
         "Error: Local " + missingLocal.string() + " does not exist."},
    };
    std::size_t prompted = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        console_->type(c.line + "\r");
        ASSERT_TRUE(prompts(++prompted)) << console_->output();
        EXPECT_NE(console_->output().find("\r\n" + c.sentence + "\r\n"), std::string::npos)
            << console_->output();
        EXPECT_EQ(eventLines(*console_, c.sentence), 1u) << events(*console_);
    }
    EXPECT_FALSE(console_->exited());
}

} // namespace consolewords
} // namespace

/*
 * What lurne's Ctrl-C waits for before the prompt comes back. Over a slow but live link (a relay
 * that carries 512 KiB/s each way to sshd) a cancelled get or put waits for every reply on its
 * way, seconds past the bound of silence, and the session goes on with the file closed on the
 * server. Against the asyncssh fixture, which holds chosen answers: an OPEN on its way at the
 * cancel is waited for and its file closed, a cancelled file's CLOSE is waited for, and a server
 * that holds either gives the connection up once it has sent nothing for the bound; a get whose
 * every byte is kept has succeeded however long the server holds the answer to its CLOSE.
 */
#include "../shared/hex_text.h"
#include "support/local_files.h"
#include "support/shared_sshd_test.h"
#include "support/slow_relay.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lurne_cancel_wait_test {
namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;
using test_support::hex;

const std::string kCancelled = "The copy was cancelled.";
const std::string kGivenUp =
    "After the cancel the server sent nothing for 2 seconds, so the connection was given up.";

std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Whether any process of this machine has `path` open.
bool heldOpenAnywhere(const fs::path &path)
{
    std::error_code ignored;
    for (const fs::directory_entry &process : fs::directory_iterator("/proc", ignored)) {
        for (const fs::directory_entry &fd : fs::directory_iterator(process.path() / "fd", ignored))
            if (fs::read_symlink(fd.path(), ignored) == path)
                return true;
    }
    return false;
}

// A console word for a path of the test's, which holds neither quotes nor backslashes.
std::string consoleWord(const fs::path &path) { return '"' + path.string() + '"'; }

// A console of its own on a pseudo-terminal, at its first prompt.
class Console {
public:
    explicit Console(std::vector<std::string> arguments)
        : lurne_(helperPath("lurne"), arguments, copyEnvironment(), true)
    {
        lurne_.onMessage = std::ref(app_);
        EXPECT_TRUE(promptsAfter(0)) << lurne_.output() << events(lurne_);
    }

    HelperProcess &process() { return lurne_; }
    std::size_t prompts() const { return occurrences(lurne_.output(), "lurne> "); }
    // True once more than `n` prompts are out; false when the console ended first, or after a minute.
    bool promptsAfter(std::size_t n)
    {
        return lurne_.waitUntil([&] { return prompts() > n || lurne_.exited(); }, 60000) && !lurne_.exited();
    }
    // Types `line` and waits for the prompt after it; what the console wrote meanwhile.
    std::string command(const std::string &line)
    {
        const std::size_t before = lurne_.output().size(), prompted = prompts();
        lurne_.type(line + "\r");
        EXPECT_TRUE(promptsAfter(prompted)) << lurne_.output();
        return lurne_.output().substr(before);
    }
    // Ctrl-C; what the console wrote from there to the prompt after it (false: none came).
    bool cancel(std::string &said)
    {
        const std::size_t before = lurne_.output().size(), prompted = prompts();
        lurne_.type("\x03");
        const bool prompted_again = promptsAfter(prompted);
        said = lurne_.output().substr(before);
        return prompted_again;
    }

private:
    TrelkApplication app_;
    HelperProcess lurne_;
};

// 512 KiB/s each way: the 2 MiB of a transfer's requests or replies on their way take some 4 s,
// twice the bound of silence.
constexpr std::size_t kRelayRate = 512 * 1024;

class LurneSlowLink : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "Subsystem sftp internal-sftp\n"); }

    std::vector<std::string> throughRelay(const sshtest::SlowRelay &relay) const
    {
        return {"-P", std::to_string(relay.port()), "-noagent", "-l", "root",
                "-i", server_->userKeyPath(),       "127.0.0.1"};
    }

    TempDir local_, served_;
};

// Ctrl-C a few seconds into a get or a put over the slow link: the prompt comes back once the
// replies on their way are in and the file is closed, the copy cancelled and the connection kept;
// a get leaves nothing, a put its partial, and the next command runs on the same session.
TEST_F(LurneSlowLink, ACancelWaitsForEveryReplyOfALiveServer)
{
    const fs::path local = local_.path(), served = served_.path();
    for (const char *command : {"get", "put"}) {
        SCOPED_TRACE(command);
        const bool get = std::string_view(command) == "get";
        const fs::path source = (get ? served : local) / "big",
                       target = (get ? local : served) / "copy of big";
        sshtest::writeSparseFile(source, std::uint64_t(1) << 30);
        sshtest::SlowRelay relay(server_->port(), kRelayRate);
        Console console(throughRelay(relay));
        HelperProcess &lurne = console.process();
        lurne.type(std::string(command) + " " + consoleWord(source) + " " + consoleWord(target) + "\r");
        ASSERT_TRUE(
            lurne.waitUntil([&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20); }, 60000))
            << lurne.output();
        std::string said;
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(console.cancel(said)) << said << events(lurne);
        RecordProperty(std::string(command) + "_cancel_ms", std::to_string(elapsedSince(pressed).count()));
        EXPECT_NE(said.find(kCancelled), std::string::npos) << said;
        EXPECT_EQ(said.find("FATAL"), std::string::npos) << said;
        EXPECT_FALSE(heldOpenAnywhere(get ? source : target)) << "the server still holds the file open";
        if (get)
            EXPECT_FALSE(sshtest::fileSize(target))
                << *sshtest::fileSize(target) << " bytes left at the target";
        else
            EXPECT_GE(sshtest::fileSize(target).value_or(0), 1u << 20) << "the remote partial went";
        EXPECT_NE(console.command("ls " + consoleWord(served)).find("big"), std::string::npos)
            << lurne.output();
        lurne.type("quit\r");
        EXPECT_EQ(lurne.waitExit(30000), 0) << lurne.output();
        fs::remove(source);
        fs::remove(target);
    }
}

class LurneHeldAnswers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::AsyncsshServer(0, "sftp"); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override { ASSERT_TRUE(server_->running()); }

    std::unique_ptr<Console> startConsole()
    {
        return std::make_unique<Console>(std::vector<std::string>{"-P", std::to_string(server_->port()),
                                                                  "-noagent", "-l", "anyone", "127.0.0.1"});
    }
    // The server's answer the test holds, given now.
    void answer() { sshtest::writeFile((fs::path(control_->path()) / "answer").string(), ""); }
    bool marked(const char *name) const { return fs::exists(fs::path(control_->path()) / name); }
    // A remote path whose answers a control folder of its own holds.
    std::string heldPath(const char *kind, const char *name)
    {
        control_ = std::make_unique<TempDir>();
        return std::string("/") + kind + "/" + hex(control_->path()) + "/" + name;
    }

    // Ctrl-C once `waiting` holds, the answer held: the prompt does not come back until the
    // server answers, or until it has sent nothing for the bound, which gives the connection up.
    void expectTheCancelWaits(const std::string &line, const std::function<bool()> &waiting, bool answered,
                              const char *closedMark)
    {
        std::unique_ptr<Console> console = startConsole();
        HelperProcess &lurne = console->process();
        const std::size_t before = lurne.output().size(), prompted = console->prompts();
        lurne.type(line + "\r");
        ASSERT_TRUE(lurne.waitUntil([&] { return waiting() || lurne.exited(); }, 60000)) << lurne.output();
        ASSERT_TRUE(lurne.waitUntil([&] { return asleep(lurne.pid()); }));
        ASSERT_EQ(kill(lurne.pid(), SIGINT), 0);
        const auto pressed = std::chrono::steady_clock::now();
        if (answered) {
            // Long enough for a console that did not wait to have prompted; well within the bound.
            lurne.waitUntil([] { return false; }, 500);
            EXPECT_EQ(console->prompts(), prompted) << "the prompt came back before the answer";
            answer();
            ASSERT_TRUE(console->promptsAfter(prompted)) << lurne.output() << events(lurne);
            EXPECT_NE(lurne.output().find(kCancelled, before), std::string::npos) << lurne.output();
            EXPECT_TRUE(lurne.waitUntil([&] { return marked(closedMark); })) << "the file was left open";
            EXPECT_EQ(console->command("ls /dots").find("Error"), std::string::npos) << lurne.output();
            return;
        }
        const std::optional<int> status = lurne.waitExit(15000);
        const std::chrono::milliseconds took = elapsedSince(pressed);
        answer();
        EXPECT_EQ(status, 1) << lurne.output();
        EXPECT_GE(took, std::chrono::milliseconds(2000));
        EXPECT_LT(took, std::chrono::milliseconds(6000));
        EXPECT_NE(lurne.output().find("\nFATAL ERROR: " + kGivenUp), std::string::npos) << lurne.output();
        EXPECT_TRUE(hasEvent(lurne, kGivenUp)) << events(lurne);
    }

    TempDir local_;
    std::unique_ptr<TempDir> control_;
    static sshtest::AsyncsshServer *server_;
};

sshtest::AsyncsshServer *LurneHeldAnswers::server_ = nullptr;

// Ctrl-C while the server holds the answer to a get's OPEN: the cancel waits for it and closes
// the file it opened, or gives up a server that never answers.
TEST_F(LurneHeldAnswers, AnOpenOnItsWayIsWaitedForAndItsFileClosed)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "never answered");
        const fs::path target = fs::path(local_.path()) / (answered ? "answered" : "unanswered");
        expectTheCancelWaits(
            "get " + heldPath("held", "file") + " " + consoleWord(target), [&] { return fs::exists(target); },
            answered, "closed");
        EXPECT_FALSE(fs::exists(target));
    }
}

// Ctrl-C in a get that reads without end, whose CLOSE the server then holds: the cancel waits
// for the CLOSE's answer, or gives up a server that never sends it.
TEST_F(LurneHeldAnswers, ACancelledFilesCloseIsWaitedForWithinTheBound)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "never answered");
        const fs::path target = fs::path(local_.path()) / (answered ? "answered" : "unanswered");
        expectTheCancelWaits(
            "get " + heldPath("closes", "endless") + " " + consoleWord(target),
            [&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20); }, answered, "closing");
        EXPECT_FALSE(fs::exists(target));
    }
}

// Ctrl-C once every byte of a get is kept, while the server holds the answer to its CLOSE: the
// copy has succeeded, says nothing of a cancel, and the console goes on.
TEST_F(LurneHeldAnswers, AGetWhoseEveryByteIsKeptIsNoCancel)
{
    std::unique_ptr<Console> console = startConsole();
    HelperProcess &lurne = console->process();
    const fs::path target = fs::path(local_.path()) / "kept";
    const std::size_t before = lurne.output().size(), prompted = console->prompts();
    lurne.type("get " + heldPath("closes", "file") + " " + consoleWord(target) + "\r");
    ASSERT_TRUE(lurne.waitUntil([&] { return marked("closing") || lurne.exited(); }, 60000))
        << lurne.output();
    std::string said;
    ASSERT_TRUE(console->cancel(said)) << lurne.output() << events(lurne);
    answer();
    EXPECT_GT(console->prompts(), prompted);
    EXPECT_EQ(lurne.output().find("cancelled", before), std::string::npos) << lurne.output();
    EXPECT_FALSE(hasEvent(lurne, "cancelled")) << events(lurne);
    EXPECT_EQ(sshtest::readFile(target.string()), "served by the hostile listing\n");
    EXPECT_EQ(console->command("ls /dots").find("Error"), std::string::npos) << lurne.output();
    lurne.type("quit\r");
    EXPECT_EQ(lurne.waitExit(30000), 0) << lurne.output();
}

} // namespace
} // namespace lurne_cancel_wait_test

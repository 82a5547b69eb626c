/*
 * vosk and lurne against OpenSSH sshd with internal-sftp, their terminal left unread from the
 * first progress line or the commands typed until their work is done and for seconds after:
 * they wait for it rather than end, and once it is read everything they queued arrives, in
 * order, with status 0. A stop during that wait ends it at once and leaves the finished copy
 * a success.
 */
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;

constexpr int kServedFiles = 4000;
constexpr const char *kCancelled = "The copy was cancelled.";

std::size_t timesShown(const std::string &text, const std::string &needle)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        found++;
    return found;
}

std::size_t entriesUnder(const fs::path &folder)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    return error ? 0 : static_cast<std::size_t>(std::distance(entries, fs::directory_iterator{}));
}

// The files under folder that hold what each served one holds.
std::size_t filesCopied(const fs::path &folder)
{
    std::error_code error;
    std::size_t copied = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
        copied += entry.is_regular_file() && sshtest::readFile(entry.path().string()) == "x";
    return copied;
}

class LateTerminalSshd : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "Subsystem sftp internal-sftp\n"); }

    static std::vector<std::string> keyLogin(std::vector<std::string> rest)
    {
        std::vector<std::string> args{"-P", std::to_string(server_->port()), "-noagent", "-l", "root",
                                      "-i", server_->userKeyPath()};
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    }

    // A folder of kServedFiles small files on the server.
    fs::path servedFolder()
    {
        const fs::path folder = fs::path(served_.path()) / "many";
        fs::create_directory(folder);
        for (int i = 0; i < kServedFiles; i++)
            std::ofstream(folder / ("entry-" + std::to_string(i))) << "x";
        return folder;
    }

    // With its work done (`done`) and the helper asleep, its terminal still unread: the helper
    // waits for it for seconds rather than end.
    static void waitsOnceDone(HelperProcess &helper, const std::function<bool()> &done)
    {
        EXPECT_TRUE(
            helper.waitUntil([&] { return (done() && asleep(helper.pid())) || helper.exited(); }, 60000))
            << events(helper);
        EXPECT_FALSE(helper.waitUntil([&] { return helper.exited(); }, 3000))
            << "it ended with its terminal unread" << events(helper);
    }

    // That; then the terminal is read until the helper ends.
    static std::optional<int> readLateOnceDone(HelperProcess &helper, const std::function<bool()> &done)
    {
        waitsOnceDone(helper, done);
        helper.readTerminal(true);
        return helper.waitExit(60000);
    }

    // vosk -r of the served folder into `target`, its terminal unread from the first progress line.
    std::unique_ptr<HelperProcess> startLateCopy(const fs::path &served, const fs::path &target)
    {
        auto vosk = std::make_unique<HelperProcess>(
            helperPath("vosk"), keyLogin({"-sftp", "-r", "127.0.0.1:" + served.string(), target.string()}),
            copyEnvironment(), true);
        vosk->onMessage = std::ref(app_);
        EXPECT_TRUE(vosk->waitForOutput("%", 30000)) << vosk->output() << events(*vosk);
        vosk->readTerminal(false);
        return vosk;
    }

    TrelkApplication app_;

    TempDir local_, served_;
};

TEST_F(LateTerminalSshd, ACopyWaitsForItsTerminalAndEveryProgressLineArrives)
{
    const fs::path target = fs::path(local_.path()) / "many";
    std::unique_ptr<HelperProcess> vosk = startLateCopy(servedFolder(), target);

    EXPECT_EQ(readLateOnceDone(*vosk, [&] { return entriesUnder(target) == kServedFiles; }), 0)
        << events(*vosk);
    EXPECT_EQ(timesShown(vosk->output(), "100%"), std::size_t{kServedFiles});
    EXPECT_TRUE(vosk->output().ends_with("\r\n")) << "the last line was cut";
}

// Ctrl-C, SIGTERM or a hang-up while the copy waits for its terminal, every file written: the
// wait ends at once, the terminal still unread, and the copy has still succeeded: status 0,
// every file kept, and no word of a cancel on the terminal or in the Event Log.
TEST_F(LateTerminalSshd, AStopWhileAFinishedCopyWaitsForItsTerminalLeavesItASuccess)
{
    struct Case {
        const char *name;
        std::function<void(HelperProcess &)> stop;
    };
    const Case cases[] = {
        {"SIGINT, Ctrl-C", [](HelperProcess &vosk) { vosk.type("\x03"); }},
        {"SIGTERM", [](HelperProcess &vosk) { ASSERT_EQ(kill(vosk.pid(), SIGTERM), 0); }},
        {"SIGHUP", [](HelperProcess &vosk) { vosk.hangUp(); }},
    };
    const fs::path served = servedFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = fs::path(local_.path()) / c.name;
        std::unique_ptr<HelperProcess> vosk = startLateCopy(served, target);
        waitsOnceDone(*vosk, [&] {
            return entriesUnder(target) == kServedFiles && filesCopied(target) == kServedFiles;
        });
        c.stop(*vosk);

        EXPECT_EQ(vosk->waitExit(60000), 0) << events(*vosk);
        vosk->readTerminal(true);
        vosk->waitExit(0); // what it gave the terminal before it ended
        EXPECT_EQ(entriesUnder(target), std::size_t{kServedFiles});
        EXPECT_EQ(filesCopied(target), std::size_t{kServedFiles});
        const std::string &out = vosk->output();
        EXPECT_EQ(out.find(kCancelled), std::string::npos)
            << out.substr(out.size() - std::min<std::size_t>(out.size(), 400));
        EXPECT_EQ(events(*vosk).find(kCancelled), std::string::npos) << events(*vosk);
    }
}

TEST_F(LateTerminalSshd, AConsoleWaitsForItsTerminalAndAnswersEveryCommandBeforeQuit)
{
    const fs::path folder = servedFolder();
    HelperProcess lurne(helperPath("lurne"), keyLogin({"127.0.0.1"}), copyEnvironment(), true);
    lurne.onMessage = std::ref(app_);
    ASSERT_TRUE(lurne.waitForOutput("lurne> ", 30000)) << lurne.output() << events(lurne);
    lurne.readTerminal(false);
    lurne.type("ls " + folder.string() + "\rpwd\rquit\r");

    EXPECT_EQ(readLateOnceDone(lurne, [&] { return lurne.unreadInput() == 0; }), 0) << events(lurne);
    const std::string &out = lurne.output();
    EXPECT_EQ(timesShown(out, "entry-"), std::size_t{kServedFiles});
    const std::size_t answer = out.find("Remote directory is /");
    ASSERT_NE(answer, std::string::npos) << out.substr(out.size() - std::min<std::size_t>(out.size(), 400));
    EXPECT_GT(answer, out.rfind("entry-"));
}

} // namespace

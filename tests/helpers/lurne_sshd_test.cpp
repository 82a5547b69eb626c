/*
 * lurne, the SFTP console, on a pseudo-terminal with typed input and a real event channel,
 * against OpenSSH sshd with internal-sftp: commands typed in one burst run in order, put and get
 * move exact bytes (names with spaces and quotes, absolute and relative paths), a failing or
 * malformed command answers and prompts again, close and open keep the one connection target,
 * and quit or the end of input ends the console; ls lists a folder at its bound of entries and
 * names the bound past it; an open jump user is asked first; a hang-up ends it within a second
 * while a long listing waits for a terminal left unread; Ctrl-C cancels a get or a put and the
 * console goes on, with the lines typed ahead of it dropped, while a script it cancels ends with
 * none of its later lines run; SIGTERM or a hang-up during a get (the terminal gone too) ends it,
 * each leaving no partial download and saying the copy was cancelled; Ctrl-C stops a long
 * listing, and an open waiting for the server. A connection lost in a command or at the prompt,
 * or given up by a cancel the stopped server never answers, ends the console in the words of its
 * fatal line; a get failing partway says so on a line of its own. Also its command line.
 */
#include "support/console_words.h"
#include "support/local_files.h"
#include "support/tcp_peers.h"
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace trelktest;
using sshtest::TempDir;

std::size_t count(const std::string &text, const std::string &needle)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        found++;
    return found;
}

// The processes under `root`, found through /proc.
std::vector<pid_t> descendantsOf(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // each process and its parent
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (pid <= 0 || !std::getline(stat, text) || text.rfind(')') == std::string::npos)
            continue;
        std::istringstream fields(text.substr(text.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent)
            parents.emplace_back(pid, parent);
    }
    std::vector<pid_t> found{root};
    for (std::size_t i = 0; i < found.size(); i++)
        for (const auto &[pid, parent] : parents)
            if (parent == found[i])
                found.push_back(pid);
    found.erase(found.begin());
    return found;
}

// The console ends with status 1, the sentence of its fatal line in the Event Log too.
void expectEndedByItsFatalLine(HelperProcess &console)
{
    EXPECT_EQ(console.waitExit(10000), 1) << console.output();
    const std::string &out = console.output();
    const std::size_t fatal = out.rfind("\nFATAL ERROR: ");
    ASSERT_NE(fatal, std::string::npos) << out;
    const std::size_t start = fatal + std::strlen("\nFATAL ERROR: ");
    const std::string sentence = out.substr(start, out.find('\r', start) - start);
    EXPECT_NE(events(console).find(sentence), std::string::npos) << sentence << " in " << events(console);
}

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A file of 65,536 bytes, byte i holding i mod 251.
void writePattern(const fs::path &path)
{
    std::string bytes(65536, '\0');
    for (std::size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<char>(i % 251);
    std::ofstream(path, std::ios::binary) << bytes;
}

class LurneSshd : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "Subsystem sftp internal-sftp\n"); }
    void SetUp() override
    {
        SharedSshdTest::SetUp();
        if (HasFatalFailure())
            return;
        startConsole();
    }

    // A console of its own, at its first prompt.
    void startConsole()
    {
        console_ =
            std::make_unique<HelperProcess>(helperPath("lurne"), consoleArguments(), copyEnvironment(), true);
        console_->onMessage = std::ref(app_);
        ASSERT_TRUE(waitForPrompts(1)) << console_->output() << events(*console_);
    }

    std::vector<std::string> consoleArguments() const
    {
        return {"-P", std::to_string(server_->port()), "-noagent", "-l", "root",
                "-i", server_->userKeyPath(),          "127.0.0.1"};
    }
    // Sends `signal` to every process that serves the server's connections: the console's alone.
    static void signalSessions(int signal)
    {
        for (pid_t pid : descendantsOf(server_->pid()))
            kill(pid, signal);
    }
    // Types `command` for a copy of `source` to `target` and waits until 1 MiB is at the target.
    void startCopy(const char *command, const fs::path &source, const fs::path &target)
    {
        ASSERT_TRUE(copyUnderWay(*console_, command, source, target)) << console_->output();
    }

    bool waitForPrompts(std::size_t n)
    {
        return console_->waitUntil([&] { return count(console_->output(), "lurne> ") >= n; }, 30000);
    }
    // Types one line and waits for the prompt after it; what the console wrote meanwhile.
    std::string command(const std::string &line)
    {
        std::size_t before = console_->output().size();
        std::size_t prompts = count(console_->output(), "lurne> ");
        console_->type(line + "\r");
        EXPECT_TRUE(waitForPrompts(prompts + 1)) << console_->output();
        return console_->output().substr(before);
    }
    // A quoted console word for a path.
    static std::string quoted(const fs::path &path) { return consoleWord(path); }

    TrelkApplication app_;
    std::unique_ptr<HelperProcess> console_;
    TempDir local_, served_;
};

// Five commands typed at once with CR after each, as a user pastes them: all run, in order; the
// failing get neither ends the console nor stops the pwd after it. Then close, a refused open
// of another host, and quit, also typed at once.
TEST_F(LurneSshd, ABurstOfCommandsRunsInOrderAndTheTargetStaysOne)
{
    fs::path dir = served_.path();
    writePattern(dir / "console-source.bin");
    console_->type("mkdir " + (dir / "console-created-directory").string() + "\rput " +
                   (dir / "console-source.bin").string() + " " + (dir / "console-remote.bin").string() +
                   "\rget " + (dir / "console-remote.bin").string() + " " +
                   (dir / "console-download.bin").string() + "\rget " + (dir / "nonexistent").string() + " " +
                   (dir / "missing-download").string() + "\rpwd\r");
    ASSERT_TRUE(waitForPrompts(6)) << console_->output();
    const std::string &out = console_->output();
    EXPECT_TRUE(
        sshtest::sameContents((dir / "console-source.bin").string(), (dir / "console-remote.bin").string()));
    EXPECT_TRUE(sshtest::sameContents((dir / "console-source.bin").string(),
                                      (dir / "console-download.bin").string()));
    EXPECT_TRUE(fs::is_directory(dir / "console-created-directory"));
    EXPECT_FALSE(fs::exists(dir / "missing-download"));
    EXPECT_NE(out.find("Error: Remote " + (dir / "nonexistent").string() + " does not exist."),
              std::string::npos)
        << out;
    EXPECT_GT(out.find("Remote directory is /"), out.find("does not exist")) << out;
    EXPECT_FALSE(console_->exited());

    console_->type("close\ropen other-target.invalid\rquit\r");
    EXPECT_EQ(console_->waitExit(30000), 0) << console_->output();
    EXPECT_NE(console_->output().find("keep one connection target"), std::string::npos) << console_->output();
}

// A listing of some 300 KB, the terminal left unread once it starts: its lines wait in lurne's
// own queue, so the hang-up is heard at once.
TEST_F(LurneSshd, AHangUpEndsTheConsoleWhileItsTerminalIsUnread)
{
    fs::path dir = fs::path(served_.path()) / "many";
    fs::create_directory(dir);
    for (int i = 0; i < 3000; i++)
        std::ofstream(dir / ("entry-" + std::to_string(i) + "-" + std::string(40, 'n')));
    console_->type("ls " + quoted(dir) + "\r");
    ASSERT_TRUE(console_->waitForOutput("entry-", 30000)) << console_->output();
    console_->readTerminal(false);
    console_->hangUp();
    const auto hungUp = std::chrono::steady_clock::now();
    EXPECT_EQ(console_->waitExit(30000), 1);
    const auto took = std::chrono::steady_clock::now() - hungUp;
    EXPECT_LT(took, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms from the hang-up to the exit";
}

// Ctrl-C cancels the command under way and the console goes on: a get's local file is gone, a
// put's remote partial stays, each says so on the terminal and in the Event Log and prompts again,
// and the next command runs on the same session. At the prompt Ctrl-C drops the line typed so far,
// also the part the console has read.
TEST_F(LurneSshd, CtrlCCancelsTheCommandAndTheConsoleGoesOn)
{
    struct Case {
        const char *command;
        bool leavesTarget;
    };
    const fs::path local = local_.path(), served = served_.path();
    // The prompt after the n-th, and the console still running.
    auto promptedAgain = [this](std::size_t n) {
        console_->waitUntil([&] { return count(console_->output(), "lurne> ") > n || console_->exited(); },
                            30000);
        EXPECT_FALSE(console_->exited()) << "Ctrl-C ended the console: " << console_->output();
        return count(console_->output(), "lurne> ") > n;
    };
    for (const Case &c : {Case{"get", false}, Case{"put", true}}) {
        SCOPED_TRACE(c.command);
        const bool get = std::string_view(c.command) == "get";
        // A large sparse file keeps the copy busy for far longer than the test waits.
        const fs::path source = (get ? served : local) / "big";
        const fs::path target = (get ? local : served) / "copy of big";
        sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
        const std::size_t prompts = count(console_->output(), "lurne> ");
        const std::size_t before = console_->output().size();
        ASSERT_NO_FATAL_FAILURE(startCopy(c.command, source, target));
        console_->type("\x03");
        ASSERT_TRUE(promptedAgain(prompts)) << console_->output().substr(before);
        const std::string said = console_->output().substr(before);
        EXPECT_NE(said.find("\nThe copy was cancelled."), std::string::npos) << said;
        EXPECT_NE(events(*console_).find("The copy was cancelled."), std::string::npos) << events(*console_);
        if (c.leavesTarget)
            EXPECT_GE(sshtest::fileSize(target).value_or(0), 1u << 20) << "the remote partial went";
        else
            EXPECT_FALSE(sshtest::fileSize(target))
                << *sshtest::fileSize(target) << " bytes left at the target";
        EXPECT_NE(command("pwd").find("Remote directory is /"), std::string::npos);
        fs::remove(source);
        fs::remove(target);
    }
    // At the prompt: half a line, which ^D hands to the console unfinished, then Ctrl-C, seen at
    // once.
    const std::size_t prompts = count(console_->output(), "lurne> ");
    console_->type("rm " + quoted(served / "typed") + "\x04");
    ASSERT_TRUE(console_->waitUntil([&] { return console_->unreadInput() == 0; }));
    console_->type("\x03");
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(promptedAgain(prompts)) << console_->output();
    EXPECT_LT(since(pressed), std::chrono::seconds(1)) << "from Ctrl-C to the prompt";
    std::string said = command("pwd");
    EXPECT_NE(said.find("Remote directory is /"), std::string::npos) << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    EXPECT_FALSE(console_->exited());
}

// SIGTERM or a hang-up during a get ends the console with status 1, not by the signal, saying the
// copy was cancelled, and nothing stays at the target; with the terminal gone, the Event Log
// still hears it.
TEST_F(LurneSshd, SigtermOrAHangUpDuringAGetEndsTheConsoleCleanly)
{
    struct Case {
        const char *name;
        std::function<void(HelperProcess &)> signal;
        bool terminalKept;
    };
    const fs::path source = fs::path(served_.path()) / "big";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
    for (const Case &c :
         {Case{"SIGTERM", [](HelperProcess &lurne) { ASSERT_EQ(kill(lurne.pid(), SIGTERM), 0); }, true},
          Case{"hang-up", [](HelperProcess &lurne) { lurne.hangUp(); }, true},
          Case{"terminal closed, then a hang-up",
               [](HelperProcess &lurne) {
                   lurne.closeTerminal();
                   lurne.hangUp();
               },
               false}}) {
        SCOPED_TRACE(c.name);
        if (console_->exited())
            startConsole();
        const fs::path target = fs::path(local_.path()) / (std::string("copy of big, ") + c.name);
        if (!c.terminalKept) {
            // Lines still queued for it when it goes, so its writes have failed by the time the
            // hang-up is heard: help's lines, left unread, fill the terminal before the get starts.
            console_->readTerminal(false);
            for (int i = 0; i < 150; i++)
                console_->type("help\r");
        }
        ASSERT_NO_FATAL_FAILURE(startCopy("get", source, target));
        c.signal(*console_);
        EXPECT_EQ(console_->waitExit(10000), 1) << console_->output();
        if (c.terminalKept) {
            EXPECT_NE(console_->output().find("\nThe copy was cancelled."), std::string::npos)
                << console_->output();
        }
        EXPECT_NE(events(*console_).find("The copy was cancelled."), std::string::npos) << events(*console_);
        EXPECT_FALSE(sshtest::fileSize(target)) << *sshtest::fileSize(target) << " bytes left at the target";
    }
}

// A script on standard input (not a terminal that would drop its own lines) whose get SIGINT
// cancels, with 3,000 lines and an rm behind it: the console ends with status 1 once the cancel
// is done, says so once in each place, and runs none of the lines after it, whatever its reads
// held of them.
TEST_F(LurneSshd, CtrlCEndsAScriptWithNoneOfItsLaterLinesRun)
{
    const fs::path source = fs::path(served_.path()) / "big", kept = fs::path(served_.path()) / "kept";
    const fs::path target = fs::path(local_.path()) / "copy of big",
                   input = fs::path(local_.path()) / "input";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
    std::ofstream(kept) << "x";
    {
        std::ofstream script(input);
        script << "get " << quoted(source) << " " << quoted(target) << "\n";
        for (int i = 0; i < 3000; i++)
            script << "pwd\n";
        script << "rm " << quoted(kept) << "\n";
    }
    std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" < \"$CONSOLE_INPUT\"", helperPath("lurne")};
    for (const std::string &argument : consoleArguments())
        arguments.push_back(argument);
    HelperProcess::Environment environment = copyEnvironment();
    environment["CONSOLE_INPUT"] = input.string();
    HelperProcess piped("/bin/sh", arguments, environment, true);
    piped.onMessage = std::ref(app_);
    ASSERT_TRUE(piped.waitUntil(
        [&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20) || piped.exited(); }, 30000))
        << piped.output();
    ASSERT_EQ(kill(piped.pid(), SIGINT), 0);
    EXPECT_EQ(piped.waitExit(30000), 1) << piped.output().substr(0, 2000);
    EXPECT_EQ(count(piped.output(), "The copy was cancelled."), 1u) << piped.output().substr(0, 2000);
    EXPECT_EQ(eventLines(piped, "The copy was cancelled."), 1u) << events(piped);
    EXPECT_EQ(count(piped.output(), "Remote directory is"), 0u) << "lines after the cancel ran";
    EXPECT_TRUE(fs::exists(kept)) << "the rm after the cancel ran";
    EXPECT_FALSE(sshtest::fileSize(target));
}

// A connection lost in a command ends the console as one lost at the prompt does: status 1, the
// loss in its fatal line and in the Event Log, and nothing left at a get's target.
TEST_F(LurneSshd, ALostConnectionEndsTheConsoleWhereverItWaits)
{
    struct Case {
        const char *name;
        bool inGet;
        int signal; // to the server's processes of the connection
    };
    const fs::path source = fs::path(served_.path()) / "big";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
    for (const Case &c : {Case{"killed in a get", true, SIGKILL}, Case{"terminated in a get", true, SIGTERM},
                          Case{"killed at the prompt", false, SIGKILL}}) {
        SCOPED_TRACE(c.name);
        if (console_->exited())
            startConsole();
        const fs::path target = fs::path(local_.path()) / (std::string("copy of big, ") + c.name);
        if (c.inGet) {
            ASSERT_NO_FATAL_FAILURE(startCopy("get", source, target));
        }
        signalSessions(c.signal);
        ASSERT_NO_FATAL_FAILURE(expectEndedByItsFatalLine(*console_));
        EXPECT_FALSE(sshtest::fileSize(target));
    }
}

// The server's processes stopped during a copy: Ctrl-C waits the cancel's bound of silence for the
// replies on their way, then gives the connection up in its own words and ends the console as a lost
// connection does; a get leaves nothing at its target, a put's remote partial stays.
TEST_F(LurneSshd, ACancelGivesUpAServerThatStoppedAnswering)
{
    const fs::path local = local_.path(), served = served_.path();
    for (const char *command : {"get", "put"}) {
        SCOPED_TRACE(command);
        const bool get = std::string_view(command) == "get";
        const fs::path source = (get ? served : local) / "big";
        const fs::path target = (get ? local : served) / "copy of big";
        sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
        if (console_->exited())
            startConsole();
        ASSERT_NO_FATAL_FAILURE(startCopy(command, source, target));
        signalSessions(SIGSTOP);
        console_->type("\x03");
        const auto pressed = std::chrono::steady_clock::now();
        const std::optional<int> status = console_->waitExit(30000);
        const auto took = since(pressed);
        signalSessions(SIGKILL);
        EXPECT_EQ(status, 1) << console_->output();
        // One bound of silence for the whole cancel: the replies, then the cancelled file's CLOSE.
        EXPECT_LT(took, std::chrono::seconds(6));
        const std::string givenUp = "After the cancel the server sent nothing for 2 seconds, so the "
                                    "connection was given up.";
        for (const std::string &said : {console_->output(), events(*console_)}) {
            EXPECT_NE(said.find("The copy was cancelled."), std::string::npos) << said;
            EXPECT_NE(said.find(givenUp), std::string::npos) << said;
        }
        EXPECT_NE(console_->output().find("\nFATAL ERROR: " + givenUp), std::string::npos)
            << console_->output();
        if (get)
            EXPECT_FALSE(sshtest::fileSize(target))
                << *sshtest::fileSize(target) << " bytes left at the target";
        else
            EXPECT_GE(sshtest::fileSize(target).value_or(0), 1u << 20) << "the remote partial went";
        fs::remove(source);
        fs::remove(target);
    }
}

// Ctrl-C while open waits for the server's greeting (its listener stopped): the prompt comes
// back within a second, the command cancelled and nothing connected, and open then connects. (At
// a question the application shows, Ctrl-C ends the console: lurne_console_words_test.cpp.)
TEST_F(LurneSshd, CtrlCCancelsAnOpenWaitingForTheServer)
{
    struct Resume {
        ~Resume() { kill(server_->pid(), SIGCONT); }
    } resume;
    EXPECT_NE(command("close").find("closed"), std::string::npos);
    ASSERT_EQ(kill(server_->pid(), SIGSTOP), 0);
    const std::size_t prompts = count(console_->output(), "lurne> ");
    const std::size_t before = console_->output().size();
    const std::string connecting = "Connecting to 127.0.0.1 port";
    const std::size_t connects = count(events(*console_), connecting);
    console_->type("open\r");
    ASSERT_TRUE(console_->waitUntil(
        [&] { return count(events(*console_), connecting) > connects && asleep(console_->pid()); }));
    console_->type("\x03");
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitForPrompts(prompts + 1)) << console_->output();
    EXPECT_LT(since(pressed), std::chrono::seconds(1)) << "from Ctrl-C to the prompt";
    kill(server_->pid(), SIGCONT);
    const std::string said = console_->output().substr(before);
    EXPECT_NE(said.find("The command was cancelled."), std::string::npos) << said;
    EXPECT_EQ(said.find("Connected to"), std::string::npos) << said;
    EXPECT_NE(command("ls").find("not connected"), std::string::npos);
    EXPECT_NE(command("open").find("Connected to 127.0.0.1."), std::string::npos) << console_->output();
    EXPECT_NE(command("pwd").find("Remote directory is /"), std::string::npos);
    EXPECT_EQ(count(events(*console_), "The command was cancelled."), 1u) << events(*console_);
}

// Ctrl-C stops a long listing at its next batch of names while the terminal is left unread:
// most names are never written, the command says it was cancelled, and the prompt comes back.
TEST_F(LurneSshd, CtrlCStopsALongListingAtItsNextBatch)
{
    constexpr std::size_t kEntries = 20000;
    const fs::path dir = fs::path(served_.path()) / "many";
    fs::create_directory(dir);
    for (std::size_t i = 0; i < kEntries; i++)
        std::ofstream(dir / ("entry-" + std::to_string(i) + "-" + std::string(40, 'n')));
    const std::size_t before = console_->output().size();
    // Read until the line's echo, so its names are still to come, then left unread: the console
    // lists, sorts and writes names until its terminal is full, and waits.
    const std::string line = "ls " + quoted(dir);
    console_->type(line + "\r");
    ASSERT_TRUE(console_->waitForOutput(line + "\r\n")) << console_->output();
    console_->readTerminal(false);
    ASSERT_TRUE(
        console_->waitUntil([&] { return console_->unreadOutput() > 0 && asleep(console_->pid()); }, 30000));
    // The signal the key sends: the key itself waits in the terminal behind the unread names.
    ASSERT_EQ(kill(console_->pid(), SIGINT), 0);
    console_->readTerminal(true);
    ASSERT_TRUE(console_->waitUntil([&] { return console_->output().ends_with("lurne> "); }, 30000))
        << console_->output().substr(console_->output().size() - 2000);
    const std::string said = console_->output().substr(before);
    EXPECT_NE(said.find("The command was cancelled."), std::string::npos) << said.substr(said.size() - 600);
    EXPECT_LT(count(said, "entry-"), kEntries / 2);
    EXPECT_NE(command("pwd").find("Remote directory is /"), std::string::npos);
}

// Names with spaces, quotes and backslashes, absolute and relative to both directories.
TEST_F(LurneSshd, PutAndGetMoveExactBytesWhateverTheName)
{
    const std::string name = "with space \"quoted\" it's \\ here";
    fs::path local = local_.path(), served = served_.path();
    writePattern(local / name);
    command("put " + quoted(local / name) + " " + quoted(served / (name + " up")));
    EXPECT_TRUE(sshtest::sameContents((local / name).string(), (served / (name + " up")).string()));

    // Relative: the remote name defaults to the local one's, and back again.
    command("lcd " + quoted(local));
    command("cd " + quoted(served));
    EXPECT_NE(command("pwd").find("Remote directory is " + served.string()), std::string::npos);
    EXPECT_NE(command("lpwd").find("Local directory is " + local.string()), std::string::npos);
    command("put " + quoted(name));
    EXPECT_TRUE(sshtest::sameContents((local / name).string(), (served / name).string()));
    command("get " + quoted(name + " up") + " " + quoted(name + " down"));
    EXPECT_TRUE(sshtest::sameContents((local / name).string(), (local / (name + " down")).string()));

    // ls shows the names; rename, rm, mkdir and rmdir act on the server.
    std::string listing = command("ls");
    EXPECT_NE(listing.find(name + " up"), std::string::npos) << listing;
    command("rename " + quoted(name) + " renamed");
    EXPECT_TRUE(fs::exists(served / "renamed"));
    command("rm renamed");
    command("mkdir folder");
    EXPECT_TRUE(fs::is_directory(served / "folder"));
    command("rmdir folder");
    EXPECT_FALSE(fs::exists(served / "renamed"));
    EXPECT_FALSE(fs::exists(served / "folder"));
}

// A get whose local writes fail partway (the console's file size limited) says so on a line of its
// own, not after the progress line it cuts, and in the Event Log; the console goes on.
TEST_F(LurneSshd, ACopyThatFailsPartwaySaysSoOnALineOfItsOwn)
{
    const fs::path source = fs::path(served_.path()) / "big",
                   target = fs::path(local_.path()) / "copy of big";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 20);
    // 1 MiB of 1 KiB blocks; a write past it fails with EFBIG, as its signal is ignored.
    std::vector<std::string> arguments{"-c", "trap '' XFSZ; ulimit -f 1024; exec \"$0\" \"$@\"",
                                       helperPath("lurne")};
    for (const std::string &argument : consoleArguments())
        arguments.push_back(argument);
    console_ = std::make_unique<HelperProcess>("/bin/sh", arguments, copyEnvironment(), true);
    console_->onMessage = std::ref(app_);
    ASSERT_TRUE(waitForPrompts(1)) << console_->output();
    const std::string said = command("get " + quoted(source) + " " + quoted(target));
    const std::size_t error = said.find("Error: Downloading " + source.string() + " failed: File too large");
    ASSERT_NE(error, std::string::npos) << said;
    EXPECT_NE(said.find(" bytes"), std::string::npos) << "no progress line: " << said;
    EXPECT_EQ(said[error - 1], '\n') << said;
    EXPECT_NE(events(*console_).find("Downloading " + source.string() + " failed: File too large"),
              std::string::npos)
        << events(*console_);
    EXPECT_FALSE(sshtest::fileSize(target));
    EXPECT_NE(command("pwd").find("Remote directory is /"), std::string::npos);
}

// Each malformed or failing command answers with one error and a new prompt; the console goes on.
TEST_F(LurneSshd, EveryBadCommandAnswersAndPromptsAgain)
{
    fs::path served = served_.path();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"frobnicate", "unknown command \"frobnicate\""},
        {"mkdir", "usage: mkdir DIR"},
        {"put", "usage: put LOCAL [REMOTE]"},
        {"rename onlyone", "usage: rename FROM TO"},
        {"pwd extra", "usage: pwd"},
        {"cd a b", "usage: cd DIR"},
        {"get \"unclosed name", "a double quote is not closed"},
        {"cd " + (served / "absent").string(), "is not a remote directory"},
        {"cd " + (served / "file").string(), "is not a remote directory"},
        {"rm " + (served / "absent").string(), "Cannot remove"},
        {"put " + (served / "absent").string() + " /tmp/x", "does not exist"},
        {"get " + (served / "file").string() + " " + (served / "file").string(), "conflicting local names"},
        {"lcd " + (served / "absent").string(), "Cannot change to local"},
        {"open", "already connected"},
    };
    std::ofstream(served / "file") << "x";
    for (const auto &[line, answer] : cases) {
        SCOPED_TRACE(line);
        std::string said = command(line);
        EXPECT_NE(said.find("Error: "), std::string::npos) << said;
        EXPECT_NE(said.find(answer), std::string::npos) << said;
        EXPECT_FALSE(console_->exited());
    }
    EXPECT_NE(command("pwd").find("Remote directory"), std::string::npos);
    EXPECT_NE(command("help").find("rename FROM TO"), std::string::npos);
}

// ls shows at most 100,000 entries of a folder, "." and ".." aside: a folder of exactly that
// many is listed in full, and one more is refused with the bound named, nothing listed.
TEST_F(LurneSshd, AListingShowsUpToItsBoundOfEntriesAndNamesTheBoundPastIt)
{
    constexpr int kBound = 100000;
    const fs::path many = fs::path(served_.path()) / "many";
    fs::create_directory(many);
    auto addEntry = [&](int i) { std::ofstream(many / ("entry-" + std::to_string(i))); };
    for (int i = 0; i < kBound; i++)
        addEntry(i);
    // The console's own prompt ends what ls wrote; a wait that searches only the end keeps the
    // harness from scanning megabytes of names on every read.
    auto listing = [&] {
        std::size_t before = console_->output().size();
        console_->type("ls " + quoted(many) + "\r");
        EXPECT_TRUE(console_->waitUntil(
            [&] { return console_->output().size() > before && console_->output().ends_with("lurne> "); },
            120000));
        return console_->output().substr(before);
    };

    std::string full = listing();
    EXPECT_EQ(full.find("Error: "), std::string::npos) << full.substr(0, 2000);
    EXPECT_EQ(count(full, "entry-"), std::size_t{kBound});

    addEntry(kBound);
    std::string refused = listing();
    EXPECT_NE(
        refused.find("Error: Cannot list " + many.string() + ": a listing holds at most 100000 entries."),
        std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("entry-"), std::string::npos) << refused;
    EXPECT_FALSE(console_->exited());
}

// After close nothing reaches the server until open connects the same target again; the end of
// input ends the console like quit.
TEST_F(LurneSshd, CloseAndOpenAgainThenTheEndOfInput)
{
    EXPECT_NE(command("close").find("closed"), std::string::npos);
    EXPECT_NE(command("ls").find("not connected"), std::string::npos);
    EXPECT_NE(command("open 127.0.0.1").find("Connected to 127.0.0.1"), std::string::npos);
    EXPECT_NE(command("pwd").find("Remote directory is /"), std::string::npos);
    EXPECT_EQ(app_.hostKeyRequests.size(), 2u); // asked again, answered once each
    console_->type("\x04"); // end of input at the start of a line
    EXPECT_EQ(console_->waitExit(30000), 0) << console_->output();
}

// A console through a jump host whose user the route leaves open, which the application answers,
// at its first prompt.
class LurneJumpHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(destination_.running() && jump_.running());
        kit::TransportOverrides transport = ed25519Only();
        kit::ProxyOptions proxy;
        proxy.method = kit::ProxyMethod::sshJump;
        proxy.host = "127.0.0.1";
        proxy.port = jump_.port();
        proxy.jumpPrivateKeyPath = jump_.userKeyPath();
        transport.proxy = proxy;
        HelperProcess::Environment env = copyEnvironment();
        env["TIDEWELL_TRANSPORT_OPTIONS"] = *transport.encodedValue();
        app_.answers = {"root"};
        console_ = std::make_unique<HelperProcess>(
            helperPath("lurne"),
            std::vector<std::string>{"-P", std::to_string(destination_.port()), "-noagent", "-l", "root",
                                     "-i", destination_.userKeyPath(), "127.0.0.1"},
            env, true);
        console_->onMessage = std::ref(app_);
        ASSERT_TRUE(console_->waitUntil([&] { return count(console_->output(), "lurne> ") >= 1; }, 30000))
            << console_->output() << events(*console_);
    }

    sshtest::SshdServer destination_{{}, "Subsystem sftp internal-sftp\n"};
    sshtest::SshdServer jump_;
    TrelkApplication app_;
    std::unique_ptr<HelperProcess> console_;
};

// That name is asked alone, echoed and scoped to the jump host, before any secret, and the
// console then reaches the destination.
TEST_F(LurneJumpHost, AnOpenJumpUserIsAskedFirstAndAlone)
{
    using Scope = kit::SSHAuthenticationRequest::Scope;
    ASSERT_FALSE(app_.prompts.empty());
    const kit::SSHAuthenticationRequest &first = app_.prompts.front();
    EXPECT_EQ(first.scope, Scope::jumpHost);
    ASSERT_EQ(first.prompts.size(), 1u);
    EXPECT_EQ(first.prompts[0].text, "login as: ");
    EXPECT_TRUE(first.prompts[0].echo);
    console_->type("quit\r");
    EXPECT_EQ(console_->waitExit(30000), 0) << console_->output();
}

// The jump host's connection lost during a get ends the console as the destination's does.
TEST_F(LurneJumpHost, ItsLostConnectionEndsTheConsole)
{
    TempDir dir;
    const fs::path source = fs::path(dir.path()) / "big", target = fs::path(dir.path()) / "copy-of-big";
    sshtest::writeSparseFile(source, std::uint64_t(16) << 30);
    console_->type("get " + source.string() + " " + target.string() + "\r");
    ASSERT_TRUE(console_->waitUntil(
        [&] { return sshtest::fileSize(target).value_or(0) >= (1u << 20) || console_->exited(); }, 30000))
        << console_->output();
    for (pid_t pid : descendantsOf(jump_.pid()))
        kill(pid, SIGKILL);
    ASSERT_NO_FATAL_FAILURE(expectEndedByItsFatalLine(*console_));
    EXPECT_NE(console_->output().find("FATAL ERROR: SSH jump host: "), std::string::npos)
        << console_->output();
    EXPECT_FALSE(sshtest::fileSize(target));
}

TEST(LurneCommandLine, TheHostComesLastAfterTheOptions)
{
    uint16_t port = 0;
    int listener = sshtest::holdLoopbackPort(port);
    ASSERT_GE(listener, 0);
    const std::string p = std::to_string(port);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "Give the host last, after the options."},
        {{"-P", p}, "Give the host last, after the options."},
        {{"-P", p, "127.0.0.1", "-l", "user"}, "Give the host last, after the options."},
        {{"-P", p, "-r", "127.0.0.1"}, "Unknown option \"-r\"."},
        {{"-P", p, "-L", "1:h:2", "127.0.0.1"}, "Unknown option \"-L\"."},
        {{"-P", p, "-sftp", "127.0.0.1"}, "Unknown option \"-sftp\"."},
        {{"-P", "0", "127.0.0.1"}, "Invalid port number \"0\"."},
    };
    for (const auto &[arguments, line] : cases) {
        SCOPED_TRACE(line);
        HelperProcess lurne(helperPath("lurne"), arguments);
        EXPECT_EQ(lurne.waitExit(), 1) << lurne.output();
        EXPECT_NE(lurne.output().find("FATAL ERROR: " + line), std::string::npos) << lurne.output();
    }
    // "::1" is a host, not an option or a bracketed form: the console tries to connect to it.
    HelperProcess lurne(helperPath("lurne"), {"-P", p, "-4", "-noagent", "::1"});
    EXPECT_EQ(lurne.waitExit(), 1);
    EXPECT_EQ(lurne.output().find("Give the host last"), std::string::npos) << lurne.output();
    EXPECT_NE(lurne.output().find("FATAL ERROR: "), std::string::npos) << lurne.output();
    close(listener);
}

} // namespace

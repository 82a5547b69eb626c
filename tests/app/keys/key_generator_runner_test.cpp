/*
 * KeyTool's runner with /bin/sh fakes in place of the generator: the passphrase and public-line
 * limits refused before anything starts, the output limit, statuses and invalid UTF-8, a fake
 * that exits without reading its input, the environment without agent and helper variables, a
 * child with only its three descriptors and SIGPIPE at its default, the secret kept off the
 * command line, and no fake left running or unreaped after a failure.
 */
#include "app/keys/key_tool.h"
#include "app/session/launch_environment.h"

#include "../../kit/kit_test_support.h"
#include "../process/signal_mask.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using app::KeyTool;
using kit_test::profileErrorOf;

using kit_test::noError;

// A fake generator: a shell script that first records that it started.
class FakeGenerator {
public:
    explicit FakeGenerator(const std::string &body)
    {
        kit_test::writeFile(path(), "#!/bin/sh\necho $$ >> '" + started().string() + "'\n" + body + "\n");
        std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
    }
    std::filesystem::path path() const { return folder_ / "quorlet"; }
    std::filesystem::path started() const { return folder_ / "started"; }
    bool everStarted() const { return std::filesystem::exists(started()); }
    // The pids of every start, which must all be gone (exited and reaped).
    bool allGone() const
    {
        std::istringstream pids(kit_test::readFile(started()));
        for (pid_t pid; pids >> pid;)
            if (::kill(pid, 0) == 0 || errno != ESRCH)
                return false;
        return true;
    }

private:
    kit_test::TemporaryFolder folder_;
};

std::string repeated(const std::string &piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(KeyGeneratorRunner, PassphraseLinesAreCheckedBeforeAnythingStarts)
{
    const FakeGenerator echo("cat");
    const std::string euro = "\u20ac"; // three UTF-8 bytes
    struct Case {
        std::string passphrase;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {std::string(4096, 'p'), true},
        {repeated(euro, 1365), true}, // 4095 bytes
        {std::string(4097, 'p'), false},
        {repeated(euro, 1366), false}, // 4098 bytes though 1366 characters
        {"two\nlines", false},
        {"carriage\rreturn", false},
        {std::string("nul\0inside", 10), false},
        {"trailing\n", false},
    };
    for (const Case &c : cases) {
        const std::string label = std::to_string(c.passphrase.size()) + " bytes";
        std::string output;
        const std::string sentence =
            profileErrorOf([&] { output = KeyTool::run(echo.path(), {}, c.passphrase); });
        if (c.accepted) {
            EXPECT_EQ(sentence, noError) << label;
            EXPECT_EQ(output, c.passphrase + "\n") << label << ": one line feed added";
        } else {
            EXPECT_EQ(sentence, KeyTool::passphraseSentence) << label;
        }
    }
    std::filesystem::remove(echo.started());
    EXPECT_EQ(profileErrorOf([&] { KeyTool::run(echo.path(), {}, "a\nb"); }), KeyTool::passphraseSentence);
    EXPECT_FALSE(echo.everStarted());
}

TEST(KeyGeneratorRunner, PublicLinesAreCheckedBeforeAnythingStarts)
{
    // Counts what it was given, so a large input is never echoed back into a full pipe.
    const FakeGenerator count("wc -c");
    const std::string type = "ssh-ed25519 ";
    struct Case {
        std::string line;
        const char *sentence; // nullptr: accepted
    };
    const Case cases[] = {
        {type + std::string(KeyTool::publicLineLimit - type.size(), 'A'), nullptr},
        {"ssh-ed25519\tAAAA comment", nullptr},
        {"   ecdsa-sha2-nistp256 AAAA", nullptr},
        {"sk-ssh-ed25519@openssh.com AAAA", nullptr},
        {type + std::string(KeyTool::publicLineLimit - type.size() + 1, 'A'), KeyTool::publicLineSentence},
        {"", KeyTool::publicLineSentence},
        {"ssh-ed25519 AAAA\n", KeyTool::publicLineSentence},
        {"ssh-ed25519 AAAA\rx", KeyTool::publicLineSentence},
        {std::string("ssh-ed25519 AA\0AA", 17), KeyTool::publicLineSentence},
        {"ssh-ed25519 AAAA zero\u200bwidth", KeyTool::publicLineSentence}, // a format character
        {"ssh-ed25519 \xff\xfe", KeyTool::publicLineSentence},
        {"SSH-ED25519 AAAA", KeyTool::publicFormatSentence},
        {"rsa-sha2-256 AAAA", KeyTool::publicFormatSentence},
        {" \t ", KeyTool::publicFormatSentence},
    };
    for (const Case &c : cases) {
        const std::string label = c.line.substr(0, 40) + " (" + std::to_string(c.line.size()) + ")";
        std::filesystem::remove(count.started());
        std::string output;
        const std::string sentence =
            profileErrorOf([&] { output = KeyTool::publicFingerprint(count.path(), c.line); });
        EXPECT_EQ(sentence, c.sentence ? c.sentence : noError) << label;
        EXPECT_EQ(count.everStarted(), c.sentence == nullptr) << label;
        if (!c.sentence) {
            EXPECT_EQ(output, std::to_string(c.line.size() + 1)) << label;
        }
    }
}

TEST(KeyGeneratorRunner, OnlyACleanExitWithBoundedUtf8OutputSucceeds)
{
    struct Case {
        std::string body;
        bool succeeds;
    };
    const Case cases[] = {
        {"head -c 2097152 /dev/zero | tr '\\0' x", true},
        {"head -c 2097153 /dev/zero | tr '\\0' x", false},
        {"printf 'ssh-ed25519 AAAA \\316\\272\\n'", true},
        {"printf 'ssh-ed25519 AAAA\\n'; exit 1", false},
        {"printf '\\377\\n'", false},
        {"printf 'fine\\n'; kill -9 $$", false},
    };
    for (const Case &c : cases) {
        const FakeGenerator fake(c.body);
        std::string output;
        const std::string sentence = profileErrorOf([&] { output = KeyTool::run(fake.path(), {}, ""); });
        EXPECT_EQ(sentence, c.succeeds ? noError : KeyTool::generatorFailureSentence) << c.body;
        EXPECT_TRUE(fake.allGone()) << c.body;
        if (c.succeeds && c.body.starts_with("head")) {
            EXPECT_EQ(output, std::string(KeyTool::outputLimit, 'x'));
        }
    }
}

TEST(KeyGeneratorRunner, AGeneratorThatNeverReadsItsInputStillSucceeds)
{
    // The line is far larger than a pipe holds, so the write meets the closed pipe; with
    // SIGPIPE at its default action this process would end if the write raised it.
    const sighandler_t previous = std::signal(SIGPIPE, SIG_DFL);
    const FakeGenerator quick("echo SHA256:fingerprint; exit 0");
    const std::string line = "ssh-rsa " + std::string(KeyTool::publicLineLimit - 8, 'A');
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KeyTool::publicFingerprint(quick.path(), line), "SHA256:fingerprint");
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(quick.allGone());
}

TEST(KeyGeneratorRunner, TheEnvironmentLosesAgentAndHelperVariablesOnly)
{
    const char *withheld[] = {"SSH_AUTH_SOCK",
                              "SSH_AGENT_PID",
                              "ENV",
                              "BASH_ENV",
                              "TIDEWELL_EVENT_FD",
                              "TIDEWELL_NATIVE_SERIAL",
                              "TIDEWELL_NATIVE_REKEY",
                              "TIDEWELL_NATIVE_HOSTKEYS",
                              "TIDEWELL_NATIVE_AUTH",
                              "TIDEWELL_NATIVE_WARNINGS",
                              "TIDEWELL_TRANSPORT_OPTIONS"};
    for (const char *name : withheld)
        ::setenv(name, "set by the test", 1);
    ::setenv("KESTRUNE_KEPT", "kept as it is", 1);
    app::Environment expected = app::processEnvironment();
    for (const char *name : withheld)
        expected.erase(name);
    const std::string output = KeyTool::run("/usr/bin/env", {}, "");
    for (const char *name : withheld)
        ::unsetenv(name);
    ::unsetenv("KESTRUNE_KEPT");
    // env prints the environment in the order received, which the runner keeps sorted.
    std::string wanted;
    for (const std::string &entry : app::environmentEntries(expected))
        wanted += entry + "\n";
    EXPECT_EQ(output, wanted);
    EXPECT_NE(output.find("\nPATH="), std::string::npos);
    EXPECT_NE(output.find("KESTRUNE_KEPT=kept as it is\n"), std::string::npos);
}

TEST(KeyGeneratorRunner, TheChildSeesOnlyItsPipesAndNeverTheSecret)
{
    const int leaked = ::open("/dev/null", O_RDONLY); // no close-on-exec, on purpose
    const sighandler_t previous = std::signal(SIGPIPE, SIG_IGN); // as the application runs
    const std::string secret = "correct horse battery staple";
    const std::string output =
        KeyTool::run("/bin/sh",
                     {"-c", "ls /proc/$$/fd; readlink /proc/$$/fd/2; grep '^SigIgn' /proc/$$/status;"
                            "tr '\\0' ' ' < /proc/$$/cmdline; echo; read line; echo \"read: $line\"; exit 0"},
                     secret);
    std::signal(SIGPIPE, previous);
    ::close(leaked);
    const std::string expectedStart = "0\n1\n2\n/dev/null\nSigIgn:\t";
    ASSERT_TRUE(output.starts_with(expectedStart)) << output;
    EXPECT_EQ(app_test::standardSignals(output.substr(expectedStart.size())), 0u) << output;
    EXPECT_NE(output.find("\n/bin/sh -c "), std::string::npos) << output;
    EXPECT_TRUE(output.ends_with("\nread: " + secret + "\n")) << output;
    EXPECT_EQ(output.find(secret), output.rfind(secret)) << "the secret is on standard input only";
}

TEST(KeyGeneratorRunner, AGeneratorThatCannotStartIsThePlatformsError)
{
    const kit_test::TemporaryFolder folder;
    const std::filesystem::path notExecutable = folder / "quorlet";
    kit_test::writeFile(notExecutable, "#!/bin/sh\n");
    for (const auto &[path, error] :
         {std::pair{folder / "missing", ENOENT}, std::pair{notExecutable, EACCES}}) {
        try {
            KeyTool::run(path, {}, "");
            ADD_FAILURE() << path << " ran";
        } catch (const std::system_error &e) {
            EXPECT_EQ(e.code().value(), error) << path;
        }
    }
}

} // namespace

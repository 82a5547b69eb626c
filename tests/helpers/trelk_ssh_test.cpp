/*
 * trelk's SSH sessions against OpenSSH sshd started by the test, driven from the application's
 * side of a real event channel: the three host-key decisions with the trust file checked after
 * each, a key chosen for storing that cannot be written (reported on the terminal), pins, a
 * changed key, key and password logins with the closing local prompt, remote commands with their
 * output, exit status and pseudo-terminal choice, typed lines with and without a remote
 * pseudo-terminal, text typed ahead of the session or pasted reaching a command whole, the weak-algorithm warning, repeat key exchanges on request, by data limit,
 * none with both limits "0" and one the server starts (never logged as the helper's own), QKF key
 * files, a command ended by a signal, and keyboard-interactive rounds from python3-asyncssh,
 * answered or cancelled; of its extended data only standard error shown.
 */
#include "support/qkf_keys.h"
#include "../shared/ssh_agent_process.h"
#include "support/shared_sshd_test.h"
#include "support/trelk_application.h"

#include "kit/records/transport_overrides.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <variant>

namespace {

using namespace trelktest;
using Application = TrelkApplication;

const TrelkProcess::Environment &kNative = nativeRequests;

class TrelkSsh : public sshtest::SharedSshdTest {
protected:
    static void SetUpTestSuite() { server_ = new sshtest::SshdServer({}, "", "test-password"); }

    static std::vector<std::string> keyLogin(const std::string &command, std::vector<std::string> extra = {})
    {
        return keyLoginTo(*server_, command, std::move(extra));
    }

    static std::string fingerprint() { return ed25519Fingerprint(*server_); }
};

TEST_F(TrelkSsh, HostKeyDecisionsAndTheTrustFile)
{
    const std::string trustFile = "/sshhostkeys";
    struct Case {
        kit::SSHHostKeyDecision decision;
        int status;
        bool stored;
    };
    for (Case c : {Case{kit::SSHHostKeyDecision::cancel, 1, false},
                   Case{kit::SSHHostKeyDecision::connectOnce, 7, false},
                   Case{kit::SSHHostKeyDecision::trustAndConnect, 7, true}}) {
        SCOPED_TRACE(static_cast<int>(c.decision));
        Application app;
        app.hostKey = c.decision;
        TrelkProcess trelk(keyLogin("echo remote-$((6*7)); exit 7"), nativeWith(ed25519Only()), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), c.status) << trelk.output() << events(trelk);
        ASSERT_EQ(app.hostKeyRequests.size(), 1u);
        const auto &request = app.hostKeyRequests[0];
        EXPECT_FALSE(request.isJumpHost);
        EXPECT_EQ(request.host, "127.0.0.1");
        EXPECT_EQ(request.port, server_->port());
        EXPECT_NE(request.algorithm.find("ed25519"), std::string::npos);
        EXPECT_FALSE(request.isChangedKey());
        std::string items = itemsText(request.items);
        EXPECT_NE(items.find(fingerprint()), std::string::npos) << items;
        EXPECT_NE(items.find("fingerprint"), std::string::npos);

        std::string trust = sshtest::readFile(trelk.storage() + trustFile);
        EXPECT_EQ(trust.find("ssh-ed25519@" + std::to_string(server_->port()) + ":127.0.0.1 ") == 0, c.stored)
            << trust;
        EXPECT_EQ(hasEvent(trelk, "Access granted"), c.status != 1);
        EXPECT_EQ(trelk.output().find("remote-42") != std::string::npos, c.status != 1);
        EXPECT_EQ(hasEvent(trelk, "Started a shell/command"), c.status != 1);
        if (!c.stored)
            continue;

        // Trusted now: the next connection asks nothing and leaves the file as it is.
        Application again;
        again.hostKey = kit::SSHHostKeyDecision::cancel;
        sshtest::TempDir storage;
        std::ofstream(storage.path() + trustFile) << trust;
        TrelkProcess second(keyLogin("exit 0"), inStorage(nativeWith(ed25519Only()), storage), true);
        second.onMessage = std::ref(again);
        EXPECT_EQ(second.waitExit(30000), 0) << second.output() << events(second);
        EXPECT_TRUE(again.hostKeyRequests.empty());
        EXPECT_EQ(sshtest::readFile(storage.path() + trustFile), trust);
    }
}

// A key the user chose to store that cannot be written is reported on the terminal where the
// session shows, not only in the event log, whether the sheet or the terminal took the answer;
// the connection goes on and what sits at the trust file's name is left as it was.
TEST_F(TrelkSsh, AHostKeyThatCannotBeStoredIsReportedOnTheTerminal)
{
    const struct {
        const char *what;
        void (*make)(const std::string &trust);
        bool answeredOnTheTerminal;
    } cases[] = {
        {"a FIFO", [](const std::string &trust) { ASSERT_EQ(mkfifo(trust.c_str(), 0600), 0); }, false},
        {"a FIFO, answered on the terminal",
         [](const std::string &trust) { ASSERT_EQ(mkfifo(trust.c_str(), 0600), 0); }, true},
        {"a link to /dev/zero",
         [](const std::string &trust) { ASSERT_EQ(symlink("/dev/zero", trust.c_str()), 0); }, false},
        {"another account's file",
         [](const std::string &trust) {
             sshtest::writeFile(trust, "");
             ASSERT_EQ(geteuid(), 0u) << "the other account's file needs root";
             ASSERT_EQ(lchown(trust.c_str(), 65534, 65534), 0);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sshtest::TempDir storage;
        const std::string trust = storage.path() + "/sshhostkeys";
        c.make(trust);
        struct stat before {};
        ASSERT_EQ(lstat(trust.c_str(), &before), 0);
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::trustAndConnect;
        auto environment = inStorage(nativeWith(ed25519Only()), storage);
        if (c.answeredOnTheTerminal)
            environment.erase("TIDEWELL_NATIVE_HOSTKEYS");
        TrelkProcess trelk(keyLogin("echo remote-$((6*7)); exit 7"), environment, true);
        trelk.onMessage = std::ref(app);
        if (c.answeredOnTheTerminal) {
            ASSERT_TRUE(trelk.waitForOutput("Trust this key and connect (y)", 30000)) << trelk.output();
            trelk.type("y\r");
        }
        EXPECT_EQ(trelk.waitExit(30000), 7) << trelk.output() << events(trelk);
        EXPECT_EQ(app.hostKeyRequests.size(), c.answeredOnTheTerminal ? 0u : 1u);
        const std::string output = trelk.output();
        const std::size_t shown = output.find("Unable to store host key: ");
        EXPECT_NE(shown, std::string::npos) << output << events(trelk);
        if (shown == std::string::npos)
            continue;
        // One line of its own, before the session's output.
        const std::string line = output.substr(shown, output.find("\r\n", shown) - shown);
        EXPECT_LT(shown, output.find("remote-42")) << output;
        EXPECT_TRUE(hasEvent(trelk, line)) << line << "\n" << events(trelk);
        EXPECT_FALSE(hasEvent(trelk, "Stored the host key")) << events(trelk);
        struct stat after {};
        ASSERT_EQ(lstat(trust.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(TrelkSsh, TheTerminalSizeFollowsWindowChanges)
{
    Application app;
    TrelkProcess trelk(
        {"-ssh", "-P", std::to_string(server_->port()), "-t", "-noagent", "-l", "root", "-i",
         server_->userKeyPath(), "127.0.0.1",
         // The second size once it changes (at most 10 s).
         " stty size; echo resized?; i=0; while [ \"$(stty size)\" = '30 100' ] && [ $i -lt 200 ];"
         " do sleep 0.05; i=$((i+1)); done; stty size"},
        kNative, true);
    trelk.onMessage = std::ref(app);
    ASSERT_TRUE(trelk.waitForOutput("resized?", 30000)) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("30 100"), std::string::npos) << trelk.output();
    trelk.resize(132, 50);
    EXPECT_EQ(trelk.waitExit(30000), 0);
    EXPECT_NE(trelk.output().find("50 132"), std::string::npos) << trelk.output();
}

TEST_F(TrelkSsh, AChangedKeyCarriesAWarning)
{
    Application app;
    app.hostKey = kit::SSHHostKeyDecision::cancel;
    // Another host's Ed25519 key on record for this one.
    sshtest::TempDir storage;
    std::string other = "ssh-ed25519@" + std::to_string(server_->port()) +
                        ":127.0.0.1 0x29f5a2d8c6e0e8f0a3b0d6d21b51c1c0bd7a9ea0d61c6a0c2f5c3b5d21bd0f13,"
                        "0x6f3c0a0f44e64ae4aa1ff1f9d8a53ecda58d2a9ab63a58c7b0f2ac1a1b1b8ac2\n";
    std::ofstream(storage.path() + "/sshhostkeys") << other;
    TrelkProcess trelk(keyLogin("exit 0"), inStorage(nativeWith(ed25519Only()), storage), true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 1);
    ASSERT_EQ(app.hostKeyRequests.size(), 1u);
    EXPECT_TRUE(app.hostKeyRequests[0].isChangedKey());
    EXPECT_FALSE(hasEvent(trelk, "Access granted"));
    EXPECT_EQ(sshtest::readFile(storage.path() + "/sshhostkeys"), other);
}

TEST_F(TrelkSsh, PinsDecideWithoutARequest)
{
    for (bool match : {true, false}) {
        SCOPED_TRACE(match ? "match" : "mismatch");
        Application app;
        std::string pin = match ? fingerprint() : "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        TrelkProcess trelk(keyLogin("echo pinned", {"-hostkey", "SHA256:nothing-like-it", "-hostkey", pin}),
                           nativeWith(ed25519Only()), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), match ? 0 : 1) << trelk.output() << events(trelk);
        EXPECT_TRUE(app.hostKeyRequests.empty());
        EXPECT_TRUE(app.prompts.empty());
        EXPECT_EQ(hasEvent(trelk, "Access granted"), match);
        EXPECT_EQ(trelk.output().find("Host key not in manually configured list") != std::string::npos,
                  !match)
            << trelk.output();
        EXPECT_EQ(sshtest::readFile(trelk.storage() + "/sshhostkeys"), "");
    }
}

TEST_F(TrelkSsh, PasswordLoginEndsWithTheLocalPrompt)
{
    Application app;
    // No user name given: asked first, echoed, for the server; then the password.
    app.answers = {"root", "test-password"};
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-t", "-noagent", "127.0.0.1",
                        " whoami; test -t 0 && echo has-a-tty"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
    ASSERT_GE(app.prompts.size(), 3u) << events(trelk);
    const auto &user = app.prompts[0];
    EXPECT_TRUE(user.toServer);
    EXPECT_TRUE(user.prompts[0].echo);
    const auto &password = app.prompts[1];
    EXPECT_TRUE(password.toServer);
    EXPECT_FALSE(password.fromServer);
    EXPECT_FALSE(password.prompts[0].echo);
    const auto &last = app.prompts.back();
    EXPECT_FALSE(last.toServer);
    EXPECT_FALSE(last.fromServer);
    ASSERT_EQ(last.prompts.size(), 1u);
    EXPECT_FALSE(last.prompts[0].echo);
    for (const auto &p : app.prompts)
        EXPECT_EQ(p.scope, kit::SSHAuthenticationRequest::Scope::destination);
    EXPECT_NE(trelk.output().find("root"), std::string::npos);
    EXPECT_NE(trelk.output().find("has-a-tty"), std::string::npos);
    EXPECT_EQ(trelk.output().find("test-password"), std::string::npos);
    EXPECT_EQ(events(trelk).find("test-password"), std::string::npos);
}

// A key login answers nothing, yet a shell still begins only after the one local question, so
// whatever the server prints first follows the application's own sheet.
TEST_F(TrelkSsh, AKeyLoginAsksToBeginBeforeAShell)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        Application app;
        app.cancelAuthentication = cancel;
        TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-t", "-noagent", "-l", "root",
                            "-i", server_->userKeyPath(), "127.0.0.1"},
                           kNative, true);
        trelk.onMessage = std::ref(app);
        if (!cancel) {
            ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Started a shell/command"); }, 30000))
                << events(trelk);
            trelk.type("exit\r");
        }
        EXPECT_EQ(trelk.waitExit(30000), cancel ? 1 : 0) << trelk.output() << events(trelk);
        ASSERT_EQ(app.prompts.size(), 1u) << events(trelk);
        const auto &question = app.prompts[0];
        EXPECT_EQ(question.name, "Access granted");
        EXPECT_FALSE(question.toServer);
        EXPECT_FALSE(question.fromServer);
        ASSERT_EQ(question.prompts.size(), 1u);
        EXPECT_EQ(question.prompts[0].text, "Press Return to begin session. ");
        EXPECT_FALSE(question.prompts[0].echo);
        // Asked after the login, before the shell.
        const std::string log = events(trelk);
        EXPECT_NE(log.find("Access granted"), std::string::npos) << log;
        // A cancel is told once on the terminal too, a whole line, as every other cancel is.
        EXPECT_EQ(lineCount(log, "Session start cancelled"), cancel ? 1u : 0u) << log;
        EXPECT_EQ(occurrences(trelk.output(), "Session start cancelled"), cancel ? 1u : 0u) << trelk.output();
        EXPECT_EQ(occurrences(trelk.output(), "Session start cancelled\r\n"), cancel ? 1u : 0u)
            << trelk.output();
        EXPECT_EQ(log.find("Started a shell/command") != std::string::npos, !cancel) << log;
    }
}

// Return reaches a shell without a pseudo-terminal as LF: nothing on the server turns CR into a
// line end there, so trelk echoes and edits the line itself. With a terminal the server does that,
// and a command reads exactly the bytes typed; an explicit echo setting still wins.
TEST_F(TrelkSsh, TypedLinesFollowWhetherTheServerHasATerminal)
{
    const auto shell = [](const char *terminal) {
        return std::vector<std::string>{
            "-ssh", "-P", std::to_string(server_->port()), terminal,   "-noagent", "-l",
            "root", "-i", server_->userKeyPath(),          "127.0.0.1"};
    };
    kit::TransportOverrides echoOff;
    echoOff.localEcho = 1;
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        TrelkProcess::Environment environment;
        // Typed once this is in the output: the shell reads its line itself.
        std::string ready;
        std::string typed;
        // Each in the output exactly so many times.
        std::vector<std::pair<std::string, std::size_t>> output;
    } cases[] = {
        {"a shell without a terminal: edited and echoed here, ended by LF",
         shell("-T"),
         kNative,
         "",
         "echo typed-$((6*7))x\x7f; exit\r",
         {{"echo typed-$((6*7))x\b \b; exit\r\n", 1}, {"\ntyped-42\n", 1}}},
        {"a shell without a terminal, echo turned off: still edited and ended by LF",
         shell("-T"),
         nativeWith(echoOff),
         "",
         "echo typed-$((6*7)); exit\r",
         {{"echo typed", 0}, {"typed-42\n", 1}}},
        // Echoed once, by the server, after its prompt: what the terminal there sends before the
        // shell reads its line would show a second time.
        {"a shell with a terminal: the bytes typed, echoed by the server alone",
         shell("-t"),
         kNative,
         "# ",
         "echo typed-$((6*7)); exit\r",
         {{"echo typed-$((6*7)); exit", 1}, {"typed-42\r\n", 1}}},
        {"a command without a terminal: the bytes typed, CR included, and no echo",
         keyLogin("head -c 3 | od -An -tx1"),
         kNative,
         "",
         "ab\r",
         {{"61 62 0d", 1}, {"ab", 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        TrelkProcess trelk(c.arguments, c.environment, true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Started a shell/command"); }, 30000))
            << events(trelk);
        ASSERT_TRUE(trelk.waitForOutput(c.ready, 30000)) << trelk.output();
        trelk.type(c.typed);
        EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
        for (const auto &[text, times] : c.output) {
            std::size_t found = 0;
            for (std::size_t at = trelk.output().find(text); at != std::string::npos;
                 at = trelk.output().find(text, at + 1))
                ++found;
            EXPECT_EQ(found, times) << "\"" << text << "\" in " << trelk.output();
        }
    }
}

// What is typed reaches the command whole and in order: typed ahead, before trelk has even
// connected, with or without a remote terminal, or pasted once the command runs.
TEST_F(TrelkSsh, TypedTextReachesTheCommandWholeWhenItIsTyped)
{
    sshtest::TempDir dir;
    const std::string file = dir.file("typed");
    const std::string readLine = "IFS= read -r x; printf %s \"$x\" > " + file;
    const std::string paste = pastedLines();
    const struct {
        const char *what;
        std::string command;
        std::vector<std::string> extra;
        bool ahead; // typed as trelk starts, else once the command started
        std::string typed, received;
    } cases[] = {
        {"ahead, without a remote terminal", readLine, {}, true, "AHEAD\n", "AHEAD"},
        {"ahead, with a remote terminal", readLine, {"-t"}, true, "AHEAD\n", "AHEAD"},
        {"a paste", "head -c 16384 > " + file, {}, false, paste, paste},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        Application app;
        TrelkProcess trelk(keyLogin(c.command, c.extra), kNative, true);
        trelk.onMessage = std::ref(app);
        if (!c.ahead) {
            ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Started a shell/command"); }, 30000))
                << events(trelk);
        }
        trelk.type(c.typed);
        EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
        EXPECT_EQ(sshtest::readFile(file), c.received);
    }
}

TEST_F(TrelkSsh, CancelledPasswordNeverGrantsAccess)
{
    Application app;
    app.cancelAuthentication = true;
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-noagent", "-l", "root", "127.0.0.1"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_NE(trelk.waitExit(30000), 0);
    EXPECT_FALSE(app.prompts.empty());
    EXPECT_FALSE(hasEvent(trelk, "Access granted"));
}

TEST_F(TrelkSsh, WithoutAPseudoTerminalTheCommandSeesNoneAndCompressionIsOn)
{
    Application app;
    kit::TransportOverrides t;
    t.compression = true;
    TrelkProcess trelk(keyLogin("test -t 0 && echo tty || echo no-tty"), nativeWith(t), true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("no-tty"), std::string::npos);
    EXPECT_TRUE(hasEvent(trelk, "zlib (RFC1950) compression"));
    // A command after a key without a passphrase asks nothing, not even the closing question.
    EXPECT_TRUE(app.prompts.empty());
}

TEST_F(TrelkSsh, ACommandEndedByASignalEndsTheHelperWithThatSignalsStatus)
{
    for (auto [signal, status] : {std::pair{"TERM", 143}, std::pair{"KILL", 137}}) {
        SCOPED_TRACE(signal);
        Application app;
        TrelkProcess trelk(keyLogin(std::string("echo before-the-signal; kill -") + signal + " $$"), kNative,
                           true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), status) << trelk.output() << events(trelk);
        EXPECT_NE(trelk.output().find("before-the-signal"), std::string::npos);
        EXPECT_TRUE(hasEvent(trelk, std::string("Remote process ended with signal ") + signal))
            << events(trelk);
        // The session's end is the application's line, written as the session completes.
        EXPECT_FALSE(hasEvent(trelk, "Session ended")) << events(trelk);
    }
}

TEST_F(TrelkSsh, AWeakCipherIsWarnedAndCancelEndsTheConnection)
{
    const std::vector<std::string> order{"WARN", "aes", "chacha20", "aesgcm",
                                         "3des", "des", "blowfish", "arcfour"};
    kit::TransportOverrides t;
    t.sshCipherOrder = order;
    for (bool proceed : {false, true}) {
        SCOPED_TRACE(proceed ? "continue" : "cancel");
        // The order from the transport line when cancelling, from the stored defaults otherwise.
        sshtest::TempDir storage;
        std::string joined;
        for (const auto &name : order)
            joined += (joined.empty() ? "" : ",") + name;
        trelktest::writeDefaultSettings(storage.path(), {"Present=1", "Cipher=" + joined});
        Application app;
        app.continueWarnings = proceed;
        TrelkProcess trelk(keyLogin("echo after-warning"),
                           proceed ? inStorage(kNative, storage) : nativeWith(t), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), proceed ? 0 : 1) << trelk.output() << events(trelk);
        ASSERT_EQ(app.warnings.size(), 1u);
        EXPECT_EQ(app.warnings[0].kind, kit::SSHAlgorithmWarning::Kind::weakAlgorithm);
        EXPECT_NE(itemsText(app.warnings[0].items).find("aes"), std::string::npos);
        EXPECT_EQ(app.hostKeyRequests.size(), proceed ? 1u : 0u);
        EXPECT_EQ(trelk.output().find("after-warning") != std::string::npos, proceed);
        EXPECT_EQ(hasEvent(trelk, "Access granted"), proceed);
    }
}

TEST_F(TrelkSsh, RepeatKeyExchangeOnRequestAndByData)
{
    kit::TransportOverrides t;
    t.sshRekeyData = "64K";
    Application app;
    // The output waits until the requested exchange has finished, so the data's exchange comes second.
    const std::string requestDone = server_->dir().file("rekeyed");
    TrelkProcess trelk(keyLogin("while ! test -f '" + requestDone +
                                "'; do sleep 0.05; done; "
                                "head -c 300000 /dev/zero | tr '\\0' x; echo; echo done-$((1+1))"),
                       nativeWith(t), true);
    bool asked = false;
    std::vector<std::uint8_t> results;
    trelk.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &channel) {
        app(m, channel);
        if (auto *c = std::get_if<kit::HelperMessage::RekeyCapability>(&m.value);
            c && c->status == 1 && !asked) {
            asked = true;
            channel.respond(
                kit::ByteView(kit::RepeatKeyExchange::frame.data(), kit::RepeatKeyExchange::frame.size()));
        }
        if (auto *r = std::get_if<kit::HelperMessage::RekeyResult>(&m.value)) {
            results.push_back(r->status);
            sshtest::writeFile(requestDone, "");
        }
    };
    EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
    EXPECT_TRUE(asked);
    EXPECT_EQ(results, std::vector<std::uint8_t>{0});
    EXPECT_TRUE(hasEvent(trelk, "at user request"));
    EXPECT_TRUE(hasEvent(trelk, "Initiating key re-exchange (too much data"));
    EXPECT_NE(trelk.output().find(std::string(300000, 'x')), std::string::npos);
    EXPECT_NE(trelk.output().find("done-2"), std::string::npos);
}

// 300 KB of output, well past a 64 KiB data limit.
constexpr char bulkOutput[] = "head -c 300000 /dev/zero | tr '\\0' x; echo; echo done-$((1+1))";

TEST_F(TrelkSsh, LimitsOfZeroOnTheTransportLineStartNoExchangeOverStoredLimits)
{
    const struct {
        const char *name;
        std::optional<std::string> minutes, data;
        bool exchanges;
    } cases[] = {
        {"the stored limits alone", std::nullopt, std::nullopt, true},
        {"both switched off by 0", "0", "0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        trelktest::writeDefaultSettings(storage.path(), {"Present=1", "RekeyTime=1", "RekeyBytes=64K"});
        kit::TransportOverrides t;
        t.sshRekeyMinutes = c.minutes;
        t.sshRekeyData = c.data;
        Application app;
        // The command stays until released: the exchange the data starts may still be under way
        // when the last output arrives, and a session that ends then never sees it complete.
        const std::string released = storage.path() + "/released";
        // With no field set, the application sends no transport line.
        const auto environment = t.encodedValue() ? nativeWith(t) : kNative;
        TrelkProcess trelk(
            keyLogin(std::string(bulkOutput) + "; while ! test -f '" + released + "'; do sleep 0.05; done"),
            inStorage(environment, storage), true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitForOutput("done-2", 30000)) << events(trelk);
        if (c.exchanges) {
            EXPECT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Key re-exchange complete"); }, 30000))
                << events(trelk);
        }
        sshtest::writeFile(released, "");
        EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
        EXPECT_NE(trelk.output().find(std::string(300000, 'x')), std::string::npos);
        EXPECT_NE(trelk.output().find("done-2"), std::string::npos);
        EXPECT_EQ(hasEvent(trelk, "Initiating key re-exchange (too much data"), c.exchanges) << events(trelk);
        EXPECT_EQ(hasEvent(trelk, "Initiating key re-exchange"), c.exchanges) << events(trelk);
        EXPECT_EQ(hasEvent(trelk, "Key re-exchange complete"), c.exchanges) << events(trelk);
    }
}

TEST(TrelkSshServerRekey, AnExchangeTheServerStartsIsNotLoggedAsTheHelpersOwn)
{
    sshtest::SshdServer server({}, "RekeyLimit 16K\n");
    ASSERT_TRUE(server.running());
    Application app;
    TrelkProcess trelk(keyLoginTo(server, bulkOutput), kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
    EXPECT_NE(trelk.output().find(std::string(300000, 'x')), std::string::npos);
    EXPECT_TRUE(hasEvent(trelk, "Server initiated key re-exchange")) << events(trelk);
    EXPECT_TRUE(hasEvent(trelk, "Key re-exchange complete")) << events(trelk);
    EXPECT_FALSE(hasEvent(trelk, "Initiating key re-exchange")) << events(trelk);
}

// The trust file after the server's RSA key was trusted: one "rsa2@" line.
std::string trustedRsaRecord(const std::vector<std::string> &login)
{
    kit::TransportOverrides rsaFirst;
    rsaFirst.sshHostKeyOrder = std::vector<std::string>{"rsa", "ed25519", "ed448", "ecdsa", "dsa", "WARN"};
    Application first;
    first.hostKey = kit::SSHHostKeyDecision::trustAndConnect;
    TrelkProcess trust(login, nativeWith(rsaFirst), true);
    trust.onMessage = std::ref(first);
    EXPECT_EQ(trust.waitExit(30000), 0) << events(trust);
    return sshtest::readFile(trust.storage() + "/sshhostkeys");
}

TEST_F(TrelkSsh, PreferKnownHostKeysAndTheWeakCachedKeyWarning)
{
    // An RSA key on record, below the marker, while the server also has an uncached Ed25519 key.
    const std::string record = trustedRsaRecord(keyLogin("exit 0"));
    ASSERT_EQ(record.rfind("rsa2@", 0), 0u) << record;

    kit::TransportOverrides t;
    t.sshHostKeyOrder = std::vector<std::string>{"ed25519", "ed448", "ecdsa", "WARN", "rsa", "dsa"};
    for (bool prefer : {true, false}) {
        SCOPED_TRACE(prefer ? "prefer known" : "configured order");
        t.sshPreferKnownHostKeys = prefer;
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        sshtest::TempDir storage;
        std::ofstream(storage.path() + "/sshhostkeys") << record;
        TrelkProcess trelk(keyLogin("echo connected"), inStorage(nativeWith(t), storage), true);
        trelk.onMessage = std::ref(app);
        auto status = trelk.waitExit(30000);
        if (prefer) {
            // The cached key is used, asked about only as a weak cached key.
            EXPECT_EQ(status, 0) << events(trelk);
            ASSERT_EQ(app.warnings.size(), 1u);
            EXPECT_EQ(app.warnings[0].kind, kit::SSHAlgorithmWarning::Kind::weakCachedHostKey);
            EXPECT_NE(itemsText(app.warnings[0].items).find("ssh-ed25519"), std::string::npos);
            EXPECT_TRUE(app.hostKeyRequests.empty());
            EXPECT_TRUE(hasEvent(trelk, "Using host key algorithm rsa-sha2-512"));
        } else {
            // The configured order picks the uncached Ed25519 key, which must be asked about.
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(app.warnings.empty());
            ASSERT_EQ(app.hostKeyRequests.size(), 1u);
            EXPECT_NE(app.hostKeyRequests[0].algorithm.find("ed25519"), std::string::npos);
        }
        EXPECT_EQ(sshtest::readFile(storage.path() + "/sshhostkeys"), record);
    }
}

TEST_F(TrelkSsh, APolicyLeftOffTheLineIsTheStoredOneAndTheWeakCachedKeyStillWarns)
{
    // Ed25519 first, as a profile orders it; only the RSA key is on record.
    const std::string record = trustedRsaRecord(keyLogin("exit 0"));
    ASSERT_EQ(record.rfind("rsa2@", 0), 0u) << record;
    const std::vector<std::string> ordinary{"ed25519", "rsa", "ed448", "ecdsa", "dsa", "WARN"};
    const std::vector<std::string> weak{"ed25519", "WARN", "rsa", "ed448", "ecdsa", "dsa"};
    const struct {
        const char *name;
        const char *stored;
        std::optional<bool> policy;
        std::vector<std::string> order;
        bool cachedKeyUsed;
    } cases[] = {
        {"stored on", "PreferKnownHostKeys=1", std::nullopt, ordinary, true},
        {"stored off", "PreferKnownHostKeys=0", std::nullopt, ordinary, false},
        {"explicit on over stored off, the cached type below the marker", "PreferKnownHostKeys=0", true, weak,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir storage;
        trelktest::writeDefaultSettings(storage.path(), {c.stored});
        std::ofstream(storage.path() + "/sshhostkeys") << record;
        kit::TransportOverrides t;
        t.sshHostKeyOrder = c.order;
        t.sshPreferKnownHostKeys = c.policy;
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        TrelkProcess trelk(keyLogin("echo connected"), inStorage(nativeWith(t), storage), true);
        trelk.onMessage = std::ref(app);
        const auto status = trelk.waitExit(30000);
        const bool warns = c.order == weak;
        if (c.cachedKeyUsed) {
            EXPECT_EQ(status, 0) << events(trelk);
            EXPECT_TRUE(app.hostKeyRequests.empty());
            EXPECT_TRUE(hasEvent(trelk, "Using host key algorithm rsa-sha2-")) << events(trelk);
        } else {
            EXPECT_EQ(status, 1) << events(trelk);
            ASSERT_EQ(app.hostKeyRequests.size(), 1u);
            EXPECT_NE(app.hostKeyRequests[0].algorithm.find("ed25519"), std::string::npos);
        }
        ASSERT_EQ(app.warnings.size(), warns ? 1u : 0u) << events(trelk);
        if (warns) {
            EXPECT_EQ(app.warnings[0].kind, kit::SSHAlgorithmWarning::Kind::weakCachedHostKey);
        }
        EXPECT_EQ(sshtest::readFile(storage.path() + "/sshhostkeys"), record);
    }
}

TEST_F(TrelkSsh, WithoutAnOrderOnTheLineTheStoredHostKeyOrderDecides)
{
    // The server offers RSA and Ed25519 keys; the built-in order alone would always ask Ed25519.
    for (const char *stored : {"ed25519,ed448,ecdsa,rsa,dsa,WARN", "rsa,ed448,ed25519,ecdsa,dsa,WARN"}) {
        SCOPED_TRACE(stored);
        sshtest::TempDir storage;
        trelktest::writeDefaultSettings(storage.path(), {std::string("HostKey=") + stored});
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        TrelkProcess trelk(keyLogin("echo stored-order"), inStorage(kNative, storage), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 1) << events(trelk);
        ASSERT_EQ(app.hostKeyRequests.size(), 1u);
        const std::string first(stored, std::string_view(stored).find(','));
        EXPECT_NE(app.hostKeyRequests[0].algorithm.find(first), std::string::npos)
            << app.hostKeyRequests[0].algorithm;
    }
}

TEST_F(TrelkSsh, EncryptedKeyAsksItsPassphraseLocally)
{
    sshtest::TempDir dir;
    std::string key = dir.file("id_locked");
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t ed25519 -N 'open sesame' -C locked -f " + key), 0);
    server_->authorize(sshtest::readFile(key + ".pub"));
    Application app;
    app.answers = {"open sesame"};
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-T", "-noagent", "-l", "root", "-i",
                        key, "127.0.0.1", " echo unlocked"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << events(trelk);
    ASSERT_EQ(app.prompts.size(), 2u);
    for (const auto &p : app.prompts) {
        EXPECT_FALSE(p.toServer);
        EXPECT_FALSE(p.fromServer);
        ASSERT_EQ(p.prompts.size(), 1u);
        EXPECT_FALSE(p.prompts[0].echo);
    }
    EXPECT_NE(trelk.output().find("unlocked"), std::string::npos);
    EXPECT_EQ(events(trelk).find("open sesame"), std::string::npos);
}

TEST_F(TrelkSsh, QkfKeysLogInPlainOrWithTheirPassphraseAskedLocally)
{
    struct Case {
        const char *name;
        ssh::QkfVersion version;
        std::string passphrase;
        std::vector<std::string> answers;
    } cases[] = {
        {"version 3, plain", ssh::QkfVersion::current, "", {}},
        {"version 3, protected, a wrong answer first",
         ssh::QkfVersion::current,
         "qkf sesame",
         {"not it", "qkf sesame"}},
        {"version 2, protected", ssh::QkfVersion::legacy, "old sesame", {"old sesame"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::TempDir dir;
        sshtest::QkfKey key = sshtest::writeQkfKey(dir.file("id.qkf"), c.version, c.passphrase);
        server_->authorize(key.public_line);
        Application app;
        app.answers = c.answers;
        TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-T", "-noagent", "-l", "root",
                            "-i", key.path, "127.0.0.1", " echo qkf-$((2+3))"},
                           kNative, true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
        EXPECT_NE(trelk.output().find("qkf-5"), std::string::npos) << trelk.output();
        EXPECT_TRUE(hasEvent(trelk, "Server accepts key file " + key.path)) << events(trelk);
        // Each passphrase request, then the closing prompt; all of them local and hidden.
        std::size_t asked = c.answers.size();
        ASSERT_EQ(app.prompts.size(), asked == 0 ? 0u : asked + 1) << events(trelk);
        for (const auto &p : app.prompts) {
            EXPECT_FALSE(p.toServer);
            EXPECT_FALSE(p.fromServer);
            ASSERT_EQ(p.prompts.size(), 1u);
            EXPECT_FALSE(p.prompts[0].echo);
        }
        if (asked > 1) {
            EXPECT_EQ(app.prompts[1].instruction, "Wrong passphrase.");
        }
        if (!c.passphrase.empty()) {
            EXPECT_EQ(events(trelk).find(c.passphrase), std::string::npos);
            EXPECT_EQ(trelk.output().find(c.passphrase), std::string::npos);
        }
    }
}

TEST_F(TrelkSsh, AQkfKeyAskingTooMuchOfArgon2IsSkippedWithoutAskingItsPassphrase)
{
    sshtest::TempDir dir;
    sshtest::QkfKey key = sshtest::writeQkfKey(dir.file("id.qkf"), ssh::QkfVersion::current, "costly");
    std::string text = sshtest::readFile(key.path);
    std::size_t at = text.find("Argon2-Memory-KiB: ");
    text.replace(at, text.find('\n', at) - at, "Argon2-Memory-KiB: 4194304");
    sshtest::writeFile(key.path, text);
    server_->authorize(key.public_line);
    Application app;
    app.cancelAuthentication = true; // the password asked next is cancelled
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-T", "-noagent", "-l", "root", "-i",
                        key.path, "127.0.0.1", " echo never"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
    EXPECT_TRUE(
        hasEvent(trelk, "Unable to use key file " + key.path + ": its passphrase protection asks for more"))
        << events(trelk);
    ASSERT_FALSE(app.prompts.empty());
    for (const auto &p : app.prompts)
        EXPECT_TRUE(p.toServer) << p.name; // no local passphrase prompt
    EXPECT_FALSE(hasEvent(trelk, "Access granted"));
}

TEST_F(TrelkSsh, AnAgentKeyLogsInUnlessTheAgentIsTurnedOff)
{
    test_support::AgentProcess agent;
    server_->authorize(sshtest::readFile(agent.publicKeyPath()));
    TrelkProcess::Environment env = kNative;
    env["SSH_AUTH_SOCK"] = agent.socket();
    for (bool useAgent : {true, false}) {
        SCOPED_TRACE(useAgent ? "-agent" : "-noagent");
        Application app;
        app.cancelAuthentication = true; // a password prompt means the agent was not used
        TrelkProcess trelk({"-ssh", "-P", std::to_string(server_->port()), "-T",
                            useAgent ? "-agent" : "-noagent", "-l", "root", "127.0.0.1",
                            " echo signed-by-the-agent"},
                           env, true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), useAgent ? 0 : 1) << trelk.output() << events(trelk);
        EXPECT_EQ(trelk.output().find("signed-by-the-agent") != std::string::npos, useAgent)
            << trelk.output();
        EXPECT_EQ(app.prompts.empty(), useAgent);
        EXPECT_EQ(hasEvent(trelk, "Access granted"), useAgent);
        EXPECT_EQ(hasEvent(trelk, "Server accepts agent key \"forwarded-key\""), useAgent) << events(trelk);
    }
}

TEST_F(TrelkSsh, AnAgentThatNeverListsItsKeysIsLeftAndTheKeyFileLogsIn)
{
    // It takes the identity request and answers nothing; sshd would drop a login that waited
    // for it as long as a signature may wait.
    sshtest::TempDir dir;
    PeerServer agent("agent-silent", {"--socket", dir.file("agent.sock")}, "hostile_ssh_server.py");
    TrelkProcess::Environment env = kNative;
    env["SSH_AUTH_SOCK"] = dir.file("agent.sock");
    std::vector<std::string> arguments = keyLogin("echo logged-in-with-the-file");
    std::replace(arguments.begin(), arguments.end(), std::string("-noagent"), std::string("-agent"));
    Application app;
    TrelkProcess trelk(arguments, env, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(60000), 0) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("logged-in-with-the-file"), std::string::npos) << trelk.output();
    EXPECT_TRUE(hasEvent(trelk, "Agent: the agent did not answer within 5 s; going on without the agent"))
        << events(trelk);
    EXPECT_EQ(agent.report(5000).value("requests", 0), 1);
}

TEST(TrelkSshKeyboardInteractive, EveryRoundWithSomethingToShowGoesOverTheEventChannel)
{
    sshtest::AsyncsshServer server(0, "auth");
    ASSERT_TRUE(server.running());
    Application app;
    std::map<std::string, std::string> replies{{"Name: ", "kestrune"}, {"Secret: ", "s3cret"}};
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l", "kbd",
                        "127.0.0.1", " anything"},
                       kNative, true);
    trelk.onMessage = [&](const kit::HelperMessage &m, kit::HelperEventChannel &channel) {
        auto *request = std::get_if<kit::SSHAuthenticationRequest>(&m.value);
        if (!request)
            return app(m, channel);
        app.prompts.push_back(*request);
        std::vector<std::string> given;
        for (const auto &prompt : request->prompts)
            given.push_back(replies[prompt.text]);
        channel.respond(request->response(std::span<const std::string>(given)));
    };
    EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
    EXPECT_TRUE(hasEvent(trelk, "Access granted"));
    // The two questions, the round that only greets, then the closing local prompt; the server's
    // last round shows nothing and is answered without asking.
    ASSERT_EQ(app.prompts.size(), 3u) << events(trelk);
    const auto &questions = app.prompts[0];
    EXPECT_TRUE(questions.toServer);
    EXPECT_TRUE(questions.fromServer);
    EXPECT_EQ(questions.name, "Round one");
    EXPECT_EQ(questions.instruction, "Answer the questions\nbelow.");
    ASSERT_EQ(questions.prompts.size(), 2u);
    EXPECT_TRUE(questions.prompts[0].echo);
    EXPECT_FALSE(questions.prompts[1].echo);
    const auto &greeting = app.prompts[1];
    EXPECT_TRUE(greeting.fromServer);
    EXPECT_TRUE(greeting.prompts.empty());
    EXPECT_EQ(greeting.instruction, "Welcome, kestrune.");
    const auto &closing = app.prompts[2];
    EXPECT_FALSE(closing.toServer);
    EXPECT_FALSE(closing.fromServer);
    EXPECT_EQ(closing.name, "Access granted");
    EXPECT_EQ(events(trelk).find("s3cret"), std::string::npos);
    EXPECT_EQ(trelk.output().find("s3cret"), std::string::npos);
}

TEST(TrelkSshKeyboardInteractive, CancelledQuestionsEndTheHelperWithoutAccess)
{
    sshtest::AsyncsshServer server(0, "auth");
    ASSERT_TRUE(server.running());
    Application app;
    app.cancelAuthentication = true;
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l", "kbd",
                        "127.0.0.1", " anything"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    const std::optional<int> status = trelk.waitExit(4000);
    ASSERT_TRUE(status) << "still running 4 s after the cancel" << events(trelk);
    EXPECT_NE(*status, 0);
    ASSERT_EQ(app.prompts.size(), 1u) << events(trelk);
    EXPECT_TRUE(app.prompts[0].fromServer);
    EXPECT_FALSE(hasEvent(trelk, "Access granted")) << events(trelk);
}

TEST(TrelkSshExtendedData, OnlyStandardErrorIsShownBesideTheOutput)
{
    sshtest::AsyncsshServer server;
    ASSERT_TRUE(server.running());
    Application app;
    TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l", "anyone",
                        "127.0.0.1", " extended"},
                       kNative, true);
    trelk.onMessage = std::ref(app);
    EXPECT_EQ(trelk.waitExit(30000), 0) << trelk.output() << events(trelk);
    EXPECT_NE(trelk.output().find("shown-out shown-err"), std::string::npos) << trelk.output();
    EXPECT_EQ(trelk.output().find("HIDDEN"), std::string::npos);
}

TEST(TrelkSshCertificates, AHostCertificateFromATrustedAuthorityConnectsWithoutAQuestion)
{
    sshtest::SshdServer server({{"host_ed25519", "127.0.0.1", "-1d:+1d"}});
    ASSERT_TRUE(server.running());
    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted authority" : "no authority");
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        sshtest::TempDir storage;
        if (trusted) {
            std::string folder = storage.path() + "/sshhostcas";
            ASSERT_EQ(sshtest::run("mkdir -p " + folder), 0);
            std::ofstream(folder + "/test%20ca") << "PublicKey=" << server.caPublicBase64()
                                                 << "\nValidity=127.0.0.1\nPermitRSASHA1=0\n"
                                                    "PermitRSASHA256=1\nPermitRSASHA512=1\n";
        }
        TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l", "root", "-i",
                            server.userKeyPath(), "127.0.0.1", " echo certified"},
                           inStorage(kNative, storage), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), trusted ? 0 : 1) << events(trelk);
        EXPECT_EQ(app.hostKeyRequests.empty(), trusted);
        EXPECT_EQ(trelk.output().find("certified") != std::string::npos, trusted);
        EXPECT_EQ(sshtest::readFile(storage.path() + "/sshhostkeys"), "");
    }
}

TEST(TrelkSshCertificates, AnRsaAuthorityIsTrustedOnlyForTheSignatureKindsItsRecordPermits)
{
    sshtest::SshdServer server({{"host_ed25519", "127.0.0.1", "-1d:+1d", "rsa-sha2-256"}}, "", "",
                               "-t rsa -b 2048");
    ASSERT_TRUE(server.running());
    struct Case {
        const char *permissions;
        bool trusted;
    };
    for (Case c : {Case{"PermitRSASHA1=0\nPermitRSASHA256=0\nPermitRSASHA512=0\n", false},
                   Case{"PermitRSASHA1=0\nPermitRSASHA256=0\nPermitRSASHA512=1\n", false},
                   Case{"PermitRSASHA1=0\nPermitRSASHA256=1\nPermitRSASHA512=0\n", true}}) {
        SCOPED_TRACE(c.permissions);
        Application app;
        app.hostKey = kit::SSHHostKeyDecision::cancel;
        sshtest::TempDir storage;
        std::string folder = storage.path() + "/sshhostcas";
        ASSERT_EQ(sshtest::run("mkdir -p " + folder), 0);
        std::ofstream(folder + "/rsa%20ca")
            << "PublicKey=" << server.caPublicBase64() << "\nValidity=127.0.0.1\n"
            << c.permissions;
        TrelkProcess trelk({"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l", "root", "-i",
                            server.userKeyPath(), "127.0.0.1", " echo certified"},
                           inStorage(kNative, storage), true);
        trelk.onMessage = std::ref(app);
        EXPECT_EQ(trelk.waitExit(30000), c.trusted ? 0 : 1) << events(trelk);
        ASSERT_EQ(app.hostKeyRequests.size(), c.trusted ? 0u : 1u);
        if (!c.trusted) {
            std::string items = itemsText(app.hostKeyRequests[0].items);
            EXPECT_NE(items.find("rsa-sha2-256 is not permitted"), std::string::npos) << items;
        }
    }
}

} // namespace

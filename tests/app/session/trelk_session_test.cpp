/*
 * The real connection helper through a TerminalSession: trelk over raw TCP to a python3 peer on
 * 127.0.0.1, with the event channel on. The peer's text reaches the screen, typed input reaches
 * the peer, trelk's event lines reach the session's log, and the peer's close ends the session;
 * the terminal's reply to the peer's request goes out once, however trelk echoes locally. Over
 * SSH to python3-asyncssh, the second step of a two-step login cancelled in the application is
 * one line of the session's log, and a server that leaves while the password is asked ends the
 * session with trelk's reason on the screen.
 */
#include "../../helpers/support/sshd_server.h"
#include "../qt_application.h"
#include "event_count.h"
#include "session_test_support.h"

#include "../../shared/hex_text.h"
#include "app/session/terminal_session.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;
using app_test::logged;

namespace {

const std::string trelk = test_support::binaryDir() + "/libexec/kestrune/trelk";

// Accepts one connection, greets, answers one line and closes; gives up after 20 s.
const char *const peerScript =
    "import socket, sys\n"
    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "c, _ = s.accept(); c.settimeout(20)\n"
    "c.sendall(b'peer says hi\\r\\n')\n"
    "line = b''\n"
    "while not line.endswith(b'\\n'):\n"
    "    chunk = c.recv(100)\n"
    "    if not chunk: break\n"
    "    line += chunk\n"
    "c.sendall(b'peer got: ' + line.strip() + b'\\r\\n'); c.close()\n";

// Accepts one connection and asks for the terminal's secondary attributes; writes what comes
// back, up to the end given in hex as its argument (or 64 KiB), to "received" beside itself.
const char *const askingPeerScript =
    "import os, socket, sys\n"
    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); s.settimeout(20)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "c, _ = s.accept(); c.settimeout(20)\n"
    "c.sendall(b'\\x1b[>casked\\r\\n')\n"
    "end, got = bytes.fromhex(sys.argv[1]), b''\n"
    "while not got.endswith(end) and len(got) < 65536:\n"
    "    chunk = c.recv(4096)\n"
    "    if not chunk: break\n"
    "    got += chunk\n"
    "open(os.path.join(os.path.dirname(sys.argv[0]), 'received'), 'wb').write(got)\n"
    "c.sendall(b'peer done\\r\\n'); c.close()\n";

// The peer as a child of the test, read through a pipe; closing waits for it.
class Peer {
public:
    explicit Peer(const char *script = peerScript, const std::string &arguments = {})
    {
        kit_test::writeFile(folder_ / "peer.py", script);
        pipe_ = popen(("/usr/bin/python3 " + (folder_ / "peer.py").string() + " " + arguments).c_str(), "r");
        char line[32] = {};
        if (pipe_ && fgets(line, sizeof line, pipe_))
            port_ = std::atoi(line);
    }
    ~Peer()
    {
        if (pipe_)
            pclose(pipe_);
    }
    int port() const { return port_; }
    std::filesystem::path file(const std::string &name) const { return folder_ / name; }

private:
    kit_test::TemporaryFolder folder_;
    FILE *pipe_ = nullptr;
    int port_ = 0;
};

// Starts trelk for a raw session to the peer, with the event channel on.
void launchRaw(app::TerminalSession &session, const Peer &peer)
{
    app::LaunchRequest request =
        app_test::launchRequest(trelk, {"-raw", "-P", std::to_string(peer.port()), "127.0.0.1"}, "Raw");
    request.flags.collectEvents = true;
    session.launch(request, {{"PATH", "/usr/bin:/bin"}});
}

// The screen shows the text within 10 s.
bool shows(const app::TerminalSession &session, const std::string &text)
{
    return app_test::waitUntil([&] { return session.copy(true).find(text) != std::string::npos; }, 10s);
}

bool endsWithin10s(const app::TerminalSession &session)
{
    return app_test::waitUntil([&] { return session.state() == "Session ended"; }, 10s);
}

// Starts trelk for an SSH login as "partial" to the asyncssh server, the application answering
// natively.
void launchPartialLogin(app::TerminalSession &session, const sshtest::AsyncsshServer &server)
{
    app::LaunchRequest request = app_test::launchRequest(
        trelk, {"-ssh", "-P", std::to_string(server.port()), "-l", "partial", "-noagent", "-N", "127.0.0.1"},
        "SSH");
    request.flags = app_test::sshLaunchFlags();
    session.launch(request, {{"PATH", "/usr/bin:/bin"}});
}

// Accepts the server's key and an algorithm warning once, as a user would.
void acceptTheServer(app::NativeHelperRequests &requests)
{
    if (const kit::SSHHostKeyRequest *hostKey = requests.hostKeyRequest())
        requests.respondToHostKey(hostKey->id, kit::SSHHostKeyDecision::connectOnce);
    if (const kit::SSHAlgorithmWarning *warning = requests.algorithmWarning())
        requests.respondToAlgorithmWarning(warning->id, true);
}

TEST(TrelkSession, RawConnectionToALocalPeer)
{
    Peer peer;
    ASSERT_GT(peer.port(), 0);
    app_test::ensureApplication();
    app::TerminalSession session(kit::TerminalOptions{});
    int exitStatus = -1;
    session.onExit = [&](int status) { exitStatus = status; };
    launchRaw(session, peer);
    ASSERT_TRUE(session.nativeRequests().hasChannel());

    ASSERT_TRUE(shows(session, "peer says hi")) << session.copy(true);
    session.input("hello\r");
    ASSERT_TRUE(endsWithin10s(session)) << session.state() << "\n" << session.copy(true);
    EXPECT_NE(session.copy(true).find("peer got: hello"), std::string::npos) << session.copy(true);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(logged(session, "Connected to 127.0.0.1"));
    EXPECT_TRUE(logged(session, "Session opened"));
}

TEST(TrelkSession, AReplyToThePeerIsNotEchoedBackIntoTheTerminal)
{
    // trelk echoes what reaches it on the terminal side, the terminal's replies included; echoed
    // raw, a reply read as a new request would answer itself without end.
    const std::string reply = "\x1b[>0;136;0c";
    struct Case {
        const char *name;
        std::int64_t echo, edit; // 0 forced on, 1 forced off, 2 automatic
        std::string received; // after the one reply
    };
    for (const Case &c : {Case{"automatic: edited and echoed", 2, 2, "hello\r\n"},
                          Case{"echoed, not edited", 0, 1, "hello\r"}}) {
        SCOPED_TRACE(c.name);
        Peer peer(askingPeerScript, test_support::hex(c.received.substr(c.received.size() - 1)));
        ASSERT_GT(peer.port(), 0);
        app_test::ensureApplication();
        kit::TerminalOptions options;
        options.setValue(kit::TerminalValue::localecho, c.echo);
        options.setValue(kit::TerminalValue::localedit, c.edit);
        app::TerminalSession session(options);
        launchRaw(session, peer);

        ASSERT_TRUE(shows(session, "asked")) << session.copy(true);
        ASSERT_TRUE(shows(session, "^[[>0;136;0c")) << session.copy(true); // the reply's echo, as text
        session.input("hello\r");
        ASSERT_TRUE(endsWithin10s(session)) << session.state() << "\n" << session.copy(true);
        const std::string received = kit_test::readFile(peer.file("received"));
        EXPECT_EQ(received, reply + c.received) << test_support::hex(received.substr(0, 200));
        EXPECT_TRUE(shows(session, "peer done")) << session.copy(true);
    }
}

// The application answers the host key and the first password, a partial success, and cancels the
// password prompt that follows: trelk's sentence is one entry of the session's log.
TEST(TrelkSession, ACancelledSecondLoginStepIsLoggedOnce)
{
    sshtest::AsyncsshServer server(0, "auth"); // user "partial": "letmein", then "second"
    ASSERT_TRUE(server.running());
    app_test::ensureApplication();
    app::TerminalSession session(kit::TerminalOptions{});
    launchPartialLogin(session, server);
    const std::string password = "letmein";
    int prompts = 0;
    const bool ended = app_test::waitUntil(
        [&] {
            app::NativeHelperRequests &requests = session.nativeRequests();
            acceptTheServer(requests);
            if (const kit::SSHAuthenticationRequest *prompt = requests.authenticationRequest())
                requests.respondToAuthentication(
                    prompt->id, prompts++ == 0 ? std::optional(std::span(&password, 1)) : std::nullopt);
            return !session.isRunning();
        },
        30s);
    ASSERT_TRUE(ended) << session.state() << "\n" << session.eventLog().text();
    EXPECT_EQ(prompts, 2) << session.eventLog().text();
    EXPECT_TRUE(logged(session, "Password accepted")) << session.eventLog().text();
    EXPECT_EQ(app_test::eventCount(session, "Authentication cancelled"), 1) << session.eventLog().text();
}

// The server goes while the application asks for the password: the sheet's question is withdrawn
// and the session ends as at any of trelk's ends, its reason on the screen, with no disconnect
// the user did not ask for.
TEST(TrelkSession, AServerThatLeavesDuringThePasswordPromptEndsTheSessionWithTrelksReason)
{
    std::optional<sshtest::AsyncsshServer> server(std::in_place, 0, "auth");
    ASSERT_TRUE(server->running());
    app_test::ensureApplication();
    app::TerminalSession session(kit::TerminalOptions{});
    std::optional<int> exitStatus;
    session.onExit = [&](int status) { exitStatus = status; };
    launchPartialLogin(session, *server);
    const bool asked = app_test::waitUntil(
        [&] {
            acceptTheServer(session.nativeRequests());
            return session.nativeRequests().authenticationRequest() != nullptr || !session.isRunning();
        },
        30s);
    ASSERT_TRUE(asked && session.isRunning()) << session.state() << "\n" << session.eventLog().text();
    server.reset();
    ASSERT_TRUE(app_test::waitUntil([&] { return !session.hasChildProcess(); }, 30s))
        << session.state() << "\n"
        << session.eventLog().text();
    EXPECT_FALSE(session.nativeRequests().authenticationRequest());
    EXPECT_EQ(session.state(), "Session ended (1)") << session.eventLog().text();
    EXPECT_EQ(exitStatus, 1);
    EXPECT_EQ(app_test::eventCount(session, "Session ended (1)"), 1) << session.eventLog().text();
    EXPECT_FALSE(logged(session, "Disconnect requested")) << session.eventLog().text();
    EXPECT_FALSE(logged(session, "Disconnected")) << session.eventLog().text();
    EXPECT_NE(session.copy(true).find("FATAL ERROR: "), std::string::npos) << session.copy(true);
}

} // namespace

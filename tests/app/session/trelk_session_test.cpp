/*
 * The real connection helper through a TerminalSession: trelk over raw TCP to a python3 peer on
 * 127.0.0.1, with the event channel on. The peer's text reaches the screen, typed input reaches
 * the peer, trelk's event lines reach the session's log, and the peer's close ends the session.
 */
#include "../qt_application.h"
#include "session_test_support.h"

#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;
using app_test::logged;

namespace {

const std::string trelk = std::string(KESTRUNE_BINARY_DIR) + "/libexec/kestrune/trelk";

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

// The peer as a child of the test, read through a pipe; closing waits for it.
class Peer {
public:
    Peer()
    {
        kit_test::writeFile(folder_ / "peer.py", peerScript);
        pipe_ = popen(("/usr/bin/python3 " + (folder_ / "peer.py").string()).c_str(), "r");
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

private:
    kit_test::TemporaryFolder folder_;
    FILE *pipe_ = nullptr;
    int port_ = 0;
};

TEST(TrelkSession, RawConnectionToALocalPeer)
{
    Peer peer;
    ASSERT_GT(peer.port(), 0);
    app_test::ensureApplication();
    app::TerminalSession session(kit::TerminalOptions{});
    int exitStatus = -1;
    session.onExit = [&](int status) { exitStatus = status; };
    app::LaunchRequest request =
        app_test::launchRequest(trelk, {"-raw", "-P", std::to_string(peer.port()), "127.0.0.1"}, "Raw");
    request.flags.collectEvents = true;
    session.launch(request, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_TRUE(session.nativeRequests().hasChannel());

    ASSERT_TRUE(app_test::waitUntil(
        [&] { return session.copy(true).find("peer says hi") != std::string::npos; }, 10s))
        << session.copy(true);
    session.input("hello\r");
    ASSERT_TRUE(app_test::waitUntil([&] { return session.state() == "Session ended"; }, 10s))
        << session.state() << "\n"
        << session.copy(true);
    EXPECT_NE(session.copy(true).find("peer got: hello"), std::string::npos) << session.copy(true);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_TRUE(logged(session, "Connected to 127.0.0.1"));
    EXPECT_TRUE(logged(session, "Session opened"));
}

} // namespace

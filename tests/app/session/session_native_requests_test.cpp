/*
 * TerminalSession against a python3 fake helper (fixtures/fake_helper.py) on the real event
 * channel named by TIDEWELL_EVENT_FD: the fail-closed table end to end, an answered host-key
 * prompt reaching the helper, and event lines in the session's log.
 */
#include "../qt_application.h"
#include "event_count.h"
#include "session_test_support.h"
#include "session_ticks.h"

#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

using kit::HelperMessage;
using Scope = kit::SSHAuthenticationRequest::Scope;
using app_test::authenticationRequest;
using app_test::fakeHelper;
using app_test::hostKeyRequest;
using app_test::sendStep;

app::LaunchFlags serialFlags()
{
    app::LaunchFlags flags;
    flags.collectEvents = true;
    flags.nativeSerial = true;
    return flags;
}

kit::TransportOverrides throughHttpProxy()
{
    kit::TransportOverrides overrides;
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::http;
    proxy.host = "127.0.0.1";
    proxy.port = 3128;
    overrides.proxy = proxy;
    return overrides;
}

// One session running the fake helper with the steps; the report file holds what it read.
struct FakeHelperSession {
    kit_test::TemporaryFolder folder;
    std::unique_ptr<app::TerminalSession> session;

    FakeHelperSession(app::LaunchFlags flags, std::vector<std::string> steps,
                      kit::TransportOverrides overrides = {})
    {
        app_test::ensureApplication();
        session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        std::vector<std::string> arguments{fakeHelper, report().string()};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        app::LaunchRequest request = app_test::launchRequest("/usr/bin/python3", arguments);
        request.flags = flags;
        request.transportOverrides = std::move(overrides);
        session->launch(request, {{"PATH", "/usr/bin:/bin"}});
    }

    std::filesystem::path report() const { return folder / "report"; }
    std::string reportText() const { return kit_test::readFile(report()); }
    bool logged(std::string_view line) const { return app_test::logged(*session, line); }
    bool waitForLog(std::string_view line) const
    {
        return app_test::waitUntil([&] { return logged(line); }, 10s);
    }
};

TEST(SessionNativeRequests, ChannelViolationsFailClosed)
{
    struct Case {
        const char *name;
        app::LaunchFlags flags;
        std::vector<std::string> steps; // a "reply" step waits for the answer to host key 7
        kit::TransportOverrides overrides;
        std::string reason;
        bool stops;
    };
    const std::string stale = "Unexpected or stale SSH host-key request.";
    const std::vector<Case> cases = {
        {"stale identifier",
         app_test::sshLaunchFlags(),
         {sendStep(hostKeyRequest(7)), "reply", sendStep(hostKeyRequest(5))},
         {},
         stale,
         true},
        {"repeated identifier",
         app_test::sshLaunchFlags(),
         {sendStep(hostKeyRequest(7)), "reply", sendStep(hostKeyRequest(7))},
         {},
         stale,
         true},
        {"overlapping requests",
         app_test::sshLaunchFlags(),
         {sendStep(hostKeyRequest(1)), sendStep(hostKeyRequest(2))},
         {},
         stale,
         true},
        {"host keys not enabled", serialFlags(), {sendStep(hostKeyRequest(1))}, {}, stale, false},
        {"unexpected rekey result",
         serialFlags(),
         {sendStep(HelperMessage::RekeyResult{0})},
         {},
         "Unexpected SSH rekey result",
         false},
        {"unexpected serial message",
         serialFlags(),
         {sendStep(HelperMessage::SerialReady{}), sendStep(HelperMessage::SerialReady{})},
         {},
         "Unexpected serial capability",
         false},
        {"proxy authentication alone",
         app::LaunchFlags{},
         {sendStep(authenticationRequest(1, Scope::proxy)), sendStep(authenticationRequest(2, Scope::proxy))},
         throughHttpProxy(),
         "Unexpected or stale authentication request.",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHelperSession fake(c.flags, c.steps, c.overrides);
        app::TerminalSession &session = *fake.session;
        if (std::find(c.steps.begin(), c.steps.end(), "reply") != c.steps.end()) {
            ASSERT_TRUE(app_test::waitUntil(
                [&] { return session.nativeRequests().hostKeyRequest() != nullptr; }, 10s));
            ASSERT_TRUE(session.nativeRequests().respondToHostKey(7, kit::SSHHostKeyDecision::connectOnce));
        }
        ASSERT_TRUE(fake.waitForLog("Event channel error: " + c.reason));
        EXPECT_FALSE(session.nativeRequests().channelOpen());
        EXPECT_FALSE(session.nativeRequests().hostKeyRequest());
        EXPECT_FALSE(session.nativeRequests().authenticationRequest());
        if (c.stops) {
            EXPECT_TRUE(app_test::waitUntil([&] { return session.state() == "Disconnected"; }, 10s))
                << session.state();
            EXPECT_TRUE(fake.logged("Disconnect requested"));
        } else {
            ASSERT_TRUE(app_test::waitForTicks(session, 5));
            EXPECT_TRUE(session.isRunning());
            EXPECT_EQ(session.state(), "Session open");
        }
    }
}

TEST(SessionNativeRequests, AnsweredHostKeyReachesTheHelperAndEventLinesAreLogged)
{
    FakeHelperSession fake(app_test::sshLaunchFlags(),
                           {sendStep(HelperMessage::Event{"Looking up 127.0.0.1"}),
                            sendStep(hostKeyRequest(7)), "reply", "exit:0"});
    app::TerminalSession &session = *fake.session;
    ASSERT_TRUE(
        app_test::waitUntil([&] { return session.nativeRequests().hostKeyRequest() != nullptr; }, 10s));
    EXPECT_TRUE(fake.logged("Looking up 127.0.0.1"));
    EXPECT_TRUE(fake.logged("SSH host-key verification requested"));
    EXPECT_TRUE(session.nativeRequests().respondToHostKey(7, kit::SSHHostKeyDecision::cancel));
    ASSERT_TRUE(app_test::waitUntil([&] { return session.state() == "Session ended"; }, 10s));
    // 02 02, the identifier 7, the decision cancel.
    EXPECT_NE(fake.reportText().find("reply 02020000000700"), std::string::npos) << fake.reportText();
    EXPECT_TRUE(session.nativeRequests().cancelledSSHDialog());
}

// The helper's half of the channel ends under a prompt. A helper whose connection ended withdraws
// its question so, says why on its terminal and exits once the session has closed its half: the
// session ends as at any helper's end, claiming no disconnect. One that only lost its channel and
// runs on is stopped.
TEST(SessionNativeRequests, APromptGoneWithItsChannelEndsTheSessionAsTheHelperDid)
{
    const std::string fatal = "FATAL ERROR: Server closed network connection";
    struct Case {
        const char *name;
        std::vector<std::string> steps;
        std::string end;
        bool stopped;
    };
    const Case cases[] = {
        {"withdrawn by the helper's end",
         {sendStep(hostKeyRequest(1)), "print:" + fatal, "shut", "exit:1"},
         "Session ended (1)",
         false},
        {"the channel lost under a running helper",
         {sendStep(hostKeyRequest(1)), "close"},
         "Disconnected",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHelperSession fake(app_test::sshLaunchFlags(), c.steps);
        app::TerminalSession &session = *fake.session;
        ASSERT_TRUE(
            app_test::waitUntil([&] { return !session.isRunning() && !session.hasChildProcess(); }, 10s))
            << session.state();
        EXPECT_EQ(session.state(), c.end);
        EXPECT_FALSE(session.nativeRequests().hostKeyRequest());
        EXPECT_TRUE(fake.logged("SSH host-key verification requested")) << session.eventLog().text();
        EXPECT_EQ(app_test::eventCount(session, c.end), 1) << session.eventLog().text();
        EXPECT_EQ(fake.logged("Disconnect requested"), c.stopped) << session.eventLog().text();
        EXPECT_EQ(fake.logged("Disconnected"), c.stopped) << session.eventLog().text();
        // Nothing the helper said before it ended is thrown away.
        EXPECT_EQ(session.copy(true).find(fatal) != std::string::npos, !c.stopped) << session.copy(true);
    }
}

} // namespace

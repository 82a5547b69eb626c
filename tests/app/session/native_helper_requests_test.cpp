/*
 * NativeHelperRequests on a real socket pair, with kit's helper end sending the messages and
 * reading the answers: the fail-closed table, the prompts and their answers, and the rekey and
 * serial Break commands with their deadlines on a clock the test moves.
 */
#include "app/session/native_helper_requests.h"

#include "../../kit/wire_test_support.h"
#include "session_test_support.h"

#include "kit/channel/helper_channel_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace std::chrono_literals;

namespace {

using app::NativeHelperRequests;
using app::NativePermissions;
using kit::HelperMessage;
using Clock = NativeHelperRequests::Clock;

using app_test::authenticationRequest;
using app_test::hostKeyRequest;

kit::SSHAlgorithmWarning warning(std::uint32_t id, bool jumpHost = false)
{
    kit::SSHAlgorithmWarning w;
    w.id = id;
    w.isJumpHost = jumpHost;
    w.items = {{kit::SSHDialogItem::Kind::paragraph, "The cipher 3des-cbc is below the threshold."}};
    return w;
}

kit::ProxyOptions proxy(kit::ProxyMethod method)
{
    kit::ProxyOptions p;
    p.method = method;
    p.host = "proxy.example";
    return p;
}

using Permit = bool NativePermissions::*;

NativePermissions permits(std::initializer_list<Permit> on,
                          std::optional<kit::ProxyOptions> connectionProxy = std::nullopt)
{
    NativePermissions permissions;
    for (Permit permit : on)
        permissions.*permit = true;
    permissions.connectionProxy = std::move(connectionProxy);
    return permissions;
}

const NativePermissions sshSession =
    permits({&NativePermissions::rekey, &NativePermissions::hostKeys, &NativePermissions::authentication,
             &NativePermissions::warnings});
const NativePermissions serialSession = permits({&NativePermissions::serial});

// The session around the object under test: its event log, its stop() (which resets the native
// state and closes the channel, as the session's does) and a clock the test moves.
struct NativeRequests : ::testing::Test {
    kit_test::SocketPair pair;
    std::optional<kit::HelperChannelEnd> helper;
    Clock::time_point now{};
    std::vector<std::string> events;
    int stops = 0;
    bool running = true;
    bool helperEnded = false;
    NativeHelperRequests requests{{[this](std::string_view line) { events.emplace_back(line); },
                                   [this] {
                                       ++stops;
                                       running = false;
                                       requests.resetForStop();
                                       requests.closeChannel();
                                   },
                                   [this] { return running; }, [this] { return helperEnded; }},
                                  [this] { return now; }};

    void start(NativePermissions permissions)
    {
        helper.emplace(pair.release(1));
        requests.begin(kit::HelperEventChannel(pair.release(0), -1), std::move(permissions));
    }
    void send(HelperMessage::Value value) { helper->send(HelperMessage{std::move(value)}); }
    void sendAndTick(HelperMessage::Value value)
    {
        send(std::move(value));
        requests.tick();
    }
    std::vector<kit::ApplicationMessage> answers() { return helper->poll(); }
    bool logged(std::string_view line) const
    {
        return std::find(events.begin(), events.end(), line) != events.end();
    }
};

TEST_F(NativeRequests, EveryViolationFailsTheChannelClosed)
{
    using Scope = kit::SSHAuthenticationRequest::Scope;
    struct Case {
        const char *name;
        NativePermissions permissions;
        std::vector<HelperMessage::Value> accepted; // the host-key request 7 is answered at once
        HelperMessage::Value violation;
        std::string reason;
        bool stops;
    };
    const std::string staleHostKey = "Unexpected or stale SSH host-key request.";
    const std::vector<Case> cases = {
        {"stale identifier", sshSession, {hostKeyRequest(7)}, hostKeyRequest(5), staleHostKey, true},
        {"repeated identifier", sshSession, {hostKeyRequest(7)}, hostKeyRequest(7), staleHostKey, true},
        {"overlapping requests",
         sshSession,
         {authenticationRequest(1)},
         hostKeyRequest(2),
         staleHostKey,
         true},
        {"host keys off", serialSession, {}, hostKeyRequest(1), staleHostKey, false},
        {"jump host key without a jump host", sshSession, {}, hostKeyRequest(1, true), staleHostKey, true},
        {"authentication off",
         permits({&NativePermissions::hostKeys}),
         {},
         authenticationRequest(1),
         "Unexpected or stale authentication request.",
         true},
        {"proxy scope without a proxy",
         sshSession,
         {},
         authenticationRequest(1, Scope::proxy),
         "Unexpected or stale authentication request.",
         true},
        {"stale warning",
         sshSession,
         {hostKeyRequest(7)},
         warning(3),
         "Unexpected or stale SSH algorithm warning.",
         true},
        {"jump host warning without a jump host",
         sshSession,
         {},
         warning(1, true),
         "Unexpected or stale SSH algorithm warning.",
         true},
        {"rekey capability with rekey off",
         serialSession,
         {},
         HelperMessage::RekeyCapability{1},
         "Unexpected SSH rekey capability",
         false},
        {"rekey result with none requested",
         sshSession,
         {},
         HelperMessage::RekeyResult{0},
         "Unexpected SSH rekey result",
         true},
        {"second serial ready",
         serialSession,
         {HelperMessage::SerialReady{}},
         HelperMessage::SerialReady{},
         "Unexpected serial capability",
         false},
        {"serial ready with serial off",
         sshSession,
         {},
         HelperMessage::SerialReady{},
         "Unexpected serial capability",
         true},
        {"Break result with none sent",
         serialSession,
         {HelperMessage::SerialReady{}},
         HelperMessage::SerialBreakResult{0},
         "Unexpected serial break result",
         false},
        // The only native flag in force comes from an authenticating proxy: the session stops.
        {"proxy-only session",
         permits({}, proxy(kit::ProxyMethod::http)),
         {authenticationRequest(1, Scope::proxy)},
         authenticationRequest(1, Scope::proxy),
         "Unexpected or stale authentication request.",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kit_test::SocketPair fresh;
        std::swap(pair.ends, fresh.ends);
        events.clear();
        stops = 0;
        running = true;
        start(c.permissions);
        for (const HelperMessage::Value &message : c.accepted) {
            sendAndTick(message);
            if (requests.hostKeyRequest()) {
                ASSERT_TRUE(requests.respondToHostKey(7, kit::SSHHostKeyDecision::connectOnce));
            }
        }
        ASSERT_TRUE(requests.channelOpen());
        ASSERT_TRUE(std::none_of(events.begin(), events.end(),
                                 [](const std::string &e) { return e.starts_with("Event channel error"); }));
        // The event line behind the violation in the same poll is dropped with the channel.
        send(c.violation);
        send(HelperMessage::Event{"after the violation"});
        requests.tick();

        EXPECT_FALSE(requests.channelOpen());
        EXPECT_TRUE(requests.hasChannel());
        EXPECT_FALSE(requests.hostKeyRequest());
        EXPECT_FALSE(requests.authenticationRequest());
        EXPECT_FALSE(requests.algorithmWarning());
        EXPECT_EQ(events.back(), "Event channel error: " + c.reason);
        EXPECT_FALSE(logged("after the violation"));
        EXPECT_EQ(stops, c.stops ? 1 : 0);
    }
}

TEST_F(NativeRequests, UndecodableFrameFailsWithTheDecodersSentence)
{
    start(sshSession);
    const kit_test::Bytes junk = kit_test::framed(kit_test::hexBytes("02 09 00"));
    ASSERT_EQ(write(helper->descriptor(), junk.data(), junk.size()), ssize_t(junk.size()));
    requests.tick();
    EXPECT_EQ(events.back(),
              "Event channel error: Invalid SSH host-key request on the private helper channel.");
    EXPECT_FALSE(requests.channelOpen());
    EXPECT_EQ(stops, 1);
}

TEST_F(NativeRequests, EventLinesAreLoggedWithoutAnyNativeFlag)
{
    start({});
    sendAndTick(HelperMessage::Event{"Connecting to 127.0.0.1 port 22"});
    EXPECT_EQ(events, (std::vector<std::string>{"Connecting to 127.0.0.1 port 22"}));
    EXPECT_TRUE(requests.channelOpen());
}

TEST_F(NativeRequests, HostKeyPromptIsAnsweredOnceWithTheDecision)
{
    start(sshSession);
    sendAndTick(hostKeyRequest(7));
    ASSERT_TRUE(requests.hostKeyRequest());
    EXPECT_EQ(requests.hostKeyRequest()->host, "127.0.0.1");
    EXPECT_EQ(requests.lastSSHRequestID(), 7u);
    EXPECT_TRUE(logged("SSH host-key verification requested"));
    EXPECT_FALSE(requests.canRepeatKeyExchange()) << "no rekey while a prompt is shown";

    EXPECT_FALSE(requests.respondToHostKey(8, kit::SSHHostKeyDecision::trustAndConnect));
    EXPECT_TRUE(requests.hostKeyRequest());
    EXPECT_TRUE(requests.respondToHostKey(7, kit::SSHHostKeyDecision::trustAndConnect));
    EXPECT_FALSE(requests.hostKeyRequest());
    EXPECT_TRUE(logged("SSH host-key verification trust requested"));
    EXPECT_FALSE(requests.cancelledSSHDialog());
    EXPECT_FALSE(requests.respondToHostKey(7, kit::SSHHostKeyDecision::cancel));

    const auto received = answers();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].value, (kit::ApplicationMessage::Value{kit::ApplicationMessage::HostKeyDecision{
                                     7, kit::SSHHostKeyDecision::trustAndConnect}}));
}

TEST_F(NativeRequests, JumpHostRequestsNeedAJumpHostProxy)
{
    using Scope = kit::SSHAuthenticationRequest::Scope;
    start(permits({&NativePermissions::hostKeys, &NativePermissions::warnings},
                  proxy(kit::ProxyMethod::sshJump)));
    sendAndTick(hostKeyRequest(1, true));
    EXPECT_TRUE(logged("SSH jump host key verification requested"));
    ASSERT_TRUE(requests.respondToHostKey(1, kit::SSHHostKeyDecision::connectOnce));
    sendAndTick(authenticationRequest(2, Scope::jumpHost));
    EXPECT_TRUE(logged("SSH jump host authentication requested"));
    ASSERT_TRUE(requests.respondToAuthentication(2, std::nullopt));
    sendAndTick(warning(3, true));
    EXPECT_TRUE(logged("SSH algorithm warning requested"));
    EXPECT_TRUE(requests.algorithmWarning());
    EXPECT_TRUE(requests.channelOpen());
}

TEST_F(NativeRequests, ProxyAuthenticationNeedsNoLaunchFlag)
{
    start(permits({}, proxy(kit::ProxyMethod::socks5)));
    sendAndTick(authenticationRequest(4, kit::SSHAuthenticationRequest::Scope::proxy));
    ASSERT_TRUE(requests.authenticationRequest());
    EXPECT_TRUE(logged("Proxy authentication requested"));
}

TEST_F(NativeRequests, AuthenticationAnswersAndCancelReachTheHelper)
{
    start(sshSession);
    sendAndTick(authenticationRequest(3));
    EXPECT_TRUE(logged("SSH authentication requested"));
    const std::vector<std::string> values{"hunter2"};
    EXPECT_TRUE(requests.respondToAuthentication(3, values));
    EXPECT_TRUE(logged("SSH authentication response sent"));
    EXPECT_FALSE(requests.respondToAuthentication(3, values)) << "already answered";
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const std::string &e) { return e.find("hunter2") != std::string::npos; }));

    sendAndTick(authenticationRequest(4));
    EXPECT_TRUE(requests.respondToAuthentication(4, std::nullopt));
    EXPECT_TRUE(logged("SSH authentication cancelled"));
    EXPECT_TRUE(requests.cancelledSSHDialog());

    const auto received = answers();
    ASSERT_EQ(received.size(), 2u);
    const auto &first = std::get<kit::ApplicationMessage::AuthenticationAnswers>(received[0].value);
    ASSERT_TRUE(first.answers);
    ASSERT_EQ(first.answers->size(), 1u);
    EXPECT_EQ(std::string((*first.answers)[0].begin(), (*first.answers)[0].end()), "hunter2");
    EXPECT_FALSE(std::get<kit::ApplicationMessage::AuthenticationAnswers>(received[1].value).answers);
}

TEST_F(NativeRequests, AnswerThatCannotBeBuiltOrWrittenStopsTheSession)
{
    start(sshSession);
    sendAndTick(authenticationRequest(3));
    const std::vector<std::string> twoAnswers{"a", "b"}; // the request has one prompt
    EXPECT_FALSE(requests.respondToAuthentication(3, twoAnswers));
    EXPECT_EQ(events.back(), "Unable to answer SSH authentication request");
    EXPECT_FALSE(requests.authenticationRequest());
    EXPECT_FALSE(requests.channelOpen());
    EXPECT_EQ(stops, 1);
}

TEST_F(NativeRequests, HostKeyReplyToAGoneHelperIsLoggedWithItsOwnText)
{
    start(sshSession);
    sendAndTick(hostKeyRequest(1));
    helper->close();
    EXPECT_FALSE(requests.respondToHostKey(1, kit::SSHHostKeyDecision::connectOnce));
    EXPECT_EQ(events.back(), "Unable to send the SSH host-key decision.");
    EXPECT_FALSE(requests.channelOpen());
    EXPECT_EQ(stops, 1);
}

TEST_F(NativeRequests, WarningAnswersAndTheirCancel)
{
    start(sshSession);
    sendAndTick(warning(1));
    EXPECT_TRUE(requests.respondToAlgorithmWarning(1, true));
    EXPECT_TRUE(logged("SSH algorithm warning accepted once"));
    sendAndTick(warning(2));
    EXPECT_TRUE(requests.respondToAlgorithmWarning(2, false));
    EXPECT_TRUE(logged("SSH algorithm warning cancelled"));
    EXPECT_TRUE(requests.cancelledSSHDialog());
    const auto received = answers();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].value,
              (kit::ApplicationMessage::Value{kit::ApplicationMessage::AlgorithmWarningDecision{2, false}}));
}

// The prompt goes with the channel at once; the helper then has the grace to end on its own,
// and one still running after it is stopped, once.
TEST_F(NativeRequests, HelperThatGoesAwayWithAPromptShownIsStoppedUnlessItEnds)
{
    for (bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "the helper ends" : "the helper runs on");
        kit_test::SocketPair fresh;
        stops = 0;
        running = true;
        helperEnded = false;
        helper.emplace(fresh.release(1));
        requests.begin(kit::HelperEventChannel(fresh.release(0), -1), sshSession);
        sendAndTick(hostKeyRequest(1));
        ASSERT_TRUE(requests.hostKeyRequest());
        helper->close();
        requests.tick();
        EXPECT_FALSE(requests.hostKeyRequest());
        EXPECT_FALSE(requests.channelOpen());
        now += NativeHelperRequests::helperEndGrace - 1ms;
        requests.tick();
        EXPECT_EQ(stops, 0);
        helperEnded = ends;
        now += 1ms;
        requests.tick();
        now += NativeHelperRequests::helperEndGrace;
        requests.tick();
        EXPECT_EQ(stops, ends ? 0 : 1);
    }
}

TEST_F(NativeRequests, RekeyResultsByStatus)
{
    struct Case {
        std::uint8_t status;
        std::optional<std::string> error;
        bool readyAfter;
        std::string line;
    };
    const std::string unsupported = "Repeat Key Exchange is unavailable for this SSH connection.";
    const std::string busy = "Key exchange is already in progress. Try again when it finishes.";
    for (const Case &c : {Case{0, std::nullopt, true, "Repeat key exchange completed"},
                          Case{1, unsupported, false, unsupported}, Case{2, busy, true, busy}}) {
        SCOPED_TRACE(int(c.status));
        kit_test::SocketPair fresh;
        std::swap(pair.ends, fresh.ends);
        start(sshSession);
        EXPECT_FALSE(requests.canRepeatKeyExchange());
        sendAndTick(HelperMessage::RekeyCapability{1});
        ASSERT_TRUE(requests.canRepeatKeyExchange());
        ASSERT_TRUE(requests.repeatKeyExchange());
        EXPECT_TRUE(requests.rekeyPending());
        EXPECT_EQ(events.back(), "Repeat key exchange requested");
        EXPECT_FALSE(requests.canRepeatKeyExchange());
        const auto received = answers();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(
            std::holds_alternative<kit::ApplicationMessage::RepeatKeyExchangeRequest>(received[0].value));

        sendAndTick(HelperMessage::RekeyResult{c.status});
        EXPECT_FALSE(requests.rekeyPending());
        EXPECT_EQ(requests.rekeyError(), c.error);
        EXPECT_EQ(requests.rekeyReady(), c.readyAfter);
        EXPECT_EQ(events.back(), c.line);
        EXPECT_EQ(requests.canRepeatKeyExchange(), c.readyAfter);
    }
}

TEST_F(NativeRequests, RekeyWithoutAResultIn30SecondsIsFinalUntilTheNextLaunch)
{
    start(sshSession);
    sendAndTick(HelperMessage::RekeyCapability{1});
    ASSERT_TRUE(requests.repeatKeyExchange());
    now += 30s;
    requests.tick();
    EXPECT_TRUE(requests.rekeyPending()) << "the deadline itself is still in time";
    now += 1ms;
    requests.tick();
    const std::string timedOut = "Key exchange result unavailable. The connection may still be "
                                 "negotiating; Restart before requesting another.";
    EXPECT_FALSE(requests.rekeyPending());
    EXPECT_EQ(requests.rekeyError(), timedOut);
    EXPECT_EQ(events.back(), timedOut);
    sendAndTick(HelperMessage::RekeyCapability{1});
    EXPECT_FALSE(requests.canRepeatKeyExchange());

    // A late result is only logged.
    sendAndTick(HelperMessage::RekeyResult{0});
    EXPECT_EQ(events.back(), "Late key exchange result received; Restart remains required for manual retry");
    EXPECT_TRUE(requests.channelOpen());
    EXPECT_EQ(requests.rekeyError(), timedOut);

    kit_test::SocketPair fresh;
    std::swap(pair.ends, fresh.ends);
    start(sshSession);
    sendAndTick(HelperMessage::RekeyCapability{1});
    EXPECT_TRUE(requests.canRepeatKeyExchange());
    EXPECT_FALSE(requests.rekeyError());
}

TEST_F(NativeRequests, SerialBreakResultCarriesTheSystemsText)
{
    start(serialSession);
    EXPECT_FALSE(requests.canSendBreak());
    sendAndTick(HelperMessage::SerialReady{});
    ASSERT_TRUE(requests.sendBreak());
    EXPECT_EQ(events.back(), "Serial break requested");
    EXPECT_FALSE(requests.canSendBreak());
    sendAndTick(HelperMessage::SerialBreakResult{25});
    const std::string failed = std::string("Serial break failed: ") + std::strerror(25) + ".";
    EXPECT_EQ(requests.serialBreakError(), failed);
    EXPECT_EQ(events.back(), failed);
    EXPECT_TRUE(requests.canSendBreak());

    ASSERT_TRUE(requests.sendBreak());
    EXPECT_FALSE(requests.serialBreakError());
    sendAndTick(HelperMessage::SerialBreakResult{0});
    EXPECT_EQ(events.back(), "Serial break accepted by driver; electrical signal not verified");
    EXPECT_FALSE(requests.serialBreakError());
}

TEST_F(NativeRequests, SerialBreakWithoutAResultIn5SecondsClosesTheChannel)
{
    start(serialSession);
    sendAndTick(HelperMessage::SerialReady{});
    ASSERT_TRUE(requests.sendBreak());
    now += 5s;
    requests.tick();
    EXPECT_TRUE(requests.serialBreakPending());
    now += 1ms;
    requests.tick();
    const std::string unavailable = "Serial break result unavailable. Do not assume the device received it.";
    EXPECT_EQ(requests.serialBreakError(), unavailable);
    EXPECT_EQ(events.back(), unavailable);
    EXPECT_FALSE(requests.serialBreakPending());
    EXPECT_FALSE(requests.serialBreakReady());
    EXPECT_FALSE(requests.channelOpen());
    EXPECT_FALSE(requests.canSendBreak());
    EXPECT_EQ(stops, 0);
}

TEST_F(NativeRequests, ClosedChannelEndsSerialReadiness)
{
    start(serialSession);
    sendAndTick(HelperMessage::SerialReady{});
    ASSERT_TRUE(requests.serialBreakReady());
    helper->close();
    requests.tick();
    EXPECT_FALSE(requests.serialBreakReady());
    EXPECT_FALSE(requests.serialBreakError());
    EXPECT_EQ(stops, 0);
}

TEST_F(NativeRequests, CommandsNeedARunningSession)
{
    start(permits({&NativePermissions::serial, &NativePermissions::rekey}));
    sendAndTick(HelperMessage::SerialReady{});
    sendAndTick(HelperMessage::RekeyCapability{1});
    running = false;
    EXPECT_FALSE(requests.repeatKeyExchange());
    EXPECT_FALSE(requests.sendBreak());
    EXPECT_TRUE(answers().empty());
}

TEST_F(NativeRequests, StopResetsCommandsAndPromptsButKeepsErrors)
{
    start(permits({&NativePermissions::serial, &NativePermissions::rekey, &NativePermissions::hostKeys}));
    sendAndTick(HelperMessage::SerialReady{});
    sendAndTick(HelperMessage::RekeyCapability{1});
    ASSERT_TRUE(requests.repeatKeyExchange());
    sendAndTick(HelperMessage::RekeyResult{2});
    sendAndTick(hostKeyRequest(1));
    int promptSignals = 0;
    QObject::connect(&requests, &NativeHelperRequests::promptChanged, [&] { ++promptSignals; });
    requests.resetForStop();
    EXPECT_EQ(promptSignals, 1);
    EXPECT_FALSE(requests.hostKeyRequest());
    EXPECT_FALSE(requests.rekeyReady());
    EXPECT_FALSE(requests.serialBreakReady());
    EXPECT_TRUE(requests.rekeyError());
    EXPECT_TRUE(requests.channelOpen()) << "the session closes the channel itself";
}

} // namespace

/*
 * The host-key order scenario's frame and its inherited and pin phases without a server: the
 * mode flags, the base and inherited profiles, the helper's stored
 * order, the diagnostic line, the data re-key report and the finish line.
 */
#include "../suite_value_modes.h"
#include "sample_pin_fixture.h"
#include "app/verification/hostkeys/host_key_order_frame.h"
#include "app/verification/hostkeys/host_key_order_remaining.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/host_key_order_passes.h"

#include "kit/channel/ssh_host_key_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace app::verification;
using Order = std::vector<std::string>;

using hostkeys_test::samplePinFixture;

TEST(HostKeyOrderFrame, EachSuiteKeySetsExactlyItsOwnMode)
{
    const struct {
        const char *value; // nullptr: unset
        bool full, layout, remaining;
    } cases[] = {
        {"host-key-order", true, false, false},           {"host-key-order-layout", false, true, false},
        {"host-key-order-remaining", false, false, true}, {"host-key-order-remaining ", false, false, false},
        {"Host-Key-Order", false, false, false},          {nullptr, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const HostKeyOrderModes modes = test::modesForSuiteValue(c.value, hostKeyOrderModes);
        EXPECT_EQ(modes.full, c.full);
        EXPECT_EQ(modes.layout, c.layout);
        EXPECT_EQ(modes.remaining, c.remaining);
    }
}

TEST(HostKeyOrderFrame, TheBaseProfileIsPinnedRekeyedAndPutsRsaFirst)
{
    EXPECT_EQ(explicitHostKeyOrder(), (Order{"rsa", "ed448", "ed25519", "ecdsa", "dsa", "WARN"}));
    const kit::ConnectionProfile profile = hostKeyOrderProfile(samplePinFixture());
    EXPECT_EQ(profile.name, "Host-key order");
    EXPECT_EQ(profile.kind, kit::ConnectionKind::ssh);
    EXPECT_EQ(profile.host, "127.0.0.1");
    EXPECT_EQ(profile.port, 2222);
    EXPECT_EQ(profile.username, "test");
    EXPECT_EQ(profile.privateKeyPath, "/k/user");
    EXPECT_EQ(profile.closeOnExit, kit::CloseOnExit::never);
    const kit::ConnectionOptions options = profile.connectionOptions();
    EXPECT_EQ(options.agentAuthentication, kit::AgentAuthentication::disabled);
    EXPECT_EQ(options.hostKeyPinsText, "SHA256:fixture");
    EXPECT_FALSE(options.allocatePTY);
    EXPECT_EQ(options.sshSessionMode, kit::SSHSessionMode::command);
    const std::string command = "head -c 98304 /dev/zero; sleep 0.5; printf 'HOST_ORDER_OK\\n'";
    EXPECT_EQ(command.size(), 60u);
    EXPECT_EQ(options.remoteCommand, command);
    EXPECT_EQ(options.sshRekeyMinutes, "0");
    EXPECT_EQ(options.sshRekeyData, "16K");
    EXPECT_EQ(options.sshHostKeyOrder, explicitHostKeyOrder());
}

TEST(HostKeyOrderFrame, TheInheritedProfileLeavesOrderAndPinToTheHelper)
{
    EXPECT_EQ(backendHostKeySettings(), "Present=1\nHostKey=ed25519,ed448,ecdsa,rsa,dsa,WARN\n");
    const kit::ConnectionProfile base = hostKeyOrderProfile(samplePinFixture());
    const kit::ConnectionProfile inherited = inheritedHostKeyProfile(base);
    kit::ConnectionOptions options = inherited.connectionOptions();
    EXPECT_FALSE(options.sshHostKeyOrder);
    EXPECT_FALSE(options.hostKeyPinsText);
    // Nothing else differs, the id included.
    options.sshHostKeyOrder = base.connectionOptions().sshHostKeyOrder;
    options.hostKeyPinsText = base.connectionOptions().hostKeyPinsText;
    kit::ConnectionProfile restored = inherited;
    restored.setConnectionOptions(options);
    EXPECT_EQ(restored, base);
}

TEST(HostKeyOrderFrame, TheDiagnosticLineShowsWhatTheSheetAndRequestWere)
{
    kit::SSHHostKeyRequest request;
    request.algorithm = "ssh-ed25519";
    EXPECT_EQ(inheritedRequestLine(&request, true),
              "Inherited HostKey request algorithm=ssh-ed25519 alert=true");
    EXPECT_EQ(inheritedRequestLine(nullptr, false), "Inherited HostKey request algorithm=none alert=false");
}

TEST(HostKeyOrderFrame, OnlyADataLimitReExchangeCounts)
{
    const struct {
        const char *name;
        std::vector<std::string> messages;
        bool exchanged;
    } cases[] = {
        {"an empty log", {}, false},
        {"a re-exchange for another reason", {"Initiating key re-exchange (timeout)"}, false},
        {"a re-exchange without a reason", {"Initiating key re-exchange"}, false},
        {"another case", {"initiating key re-exchange (too much data sent)"}, false},
        {"the data limit among others",
         {"Access granted", "Initiating key re-exchange (too much data received: 16384 bytes)"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kit::SessionEventLog log;
        for (const std::string &message : c.messages)
            log.append(message, kit::Date(std::chrono::seconds(0)));
        EXPECT_EQ(loggedDataRekey(log), c.exchanged);
    }
}

TEST(HostKeyOrderFrame, TheFinishLineNamesTheChecksOfItsMode)
{
    const struct {
        HostKeyOrderModes modes;
        const char *line;
    } cases[] = {
        {{true, false, false}, "PASS Host-key lifecycle and warning checks; SNAPSHOT done /s"},
        {{false, true, false}, "PASS Host-key remaining visual checks; SNAPSHOT done /s"},
        {{false, false, true}, "PASS Host-key remaining visual checks; SNAPSHOT done /s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hostKeyOrderFinishLine(c.modes, "/s"), c.line);
}

} // namespace

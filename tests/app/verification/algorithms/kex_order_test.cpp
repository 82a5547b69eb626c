/*
 * The key-exchange order scenario without a server: the mode flags of its three keys, the
 * captured and warning orders, the base profile, the log lines that prove a Diffie-Hellman
 * exchange with its data re-key, the fixture's own refusals and the finish line.
 */
#include "../pin_fixture_refusals.h"
#include "../suite_value_modes.h"
#include "app/verification/algorithms/kex_order_scenario.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace app::verification;
using Order = std::vector<std::string>;

TEST(KexOrderScenario, EachSuiteKeySetsItsOwnModes)
{
    const struct {
        const char *value; // nullptr: unset
        bool full, layout;
    } cases[] = {
        {"kex-order", true, false},        {"kex-order-visual", false, false},
        {"kex-order-layout", false, true}, {"kex-order-layout-remaining", false, false},
        {nullptr, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const KexOrderModes modes = test::modesForSuiteValue(c.value, kexOrderModes);
        EXPECT_EQ(modes.full, c.full);
        EXPECT_EQ(modes.layout, c.layout);
    }
}

TEST(KexOrderScenario, TheCapturedAndWarningOrdersComeFromTheStockList)
{
    const struct {
        const char *name;
        Order order;
        Order expected;
    } cases[] = {
        {"captured",
         capturedKexOrder(),
         {"dh-group14-sha1", "ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "ecdh", "dh-gex-sha1",
          "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512", "rsa", "WARN",
          "dh-group1-sha1"}},
        {"warning",
         warningKexOrder(),
         {"WARN", "ecdh", "ntru-curve25519", "mlkem-curve25519", "mlkem-nist", "dh-gex-sha1",
          "dh-group18-sha512", "dh-group17-sha512", "dh-group16-sha512", "dh-group15-sha512",
          "dh-group14-sha1", "rsa", "dh-group1-sha1"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.order, c.expected) << c.name;
        // Both must stay orders the profile can store.
        EXPECT_NO_THROW(kit::SSHKexOrder.validate(c.order)) << c.name;
    }
}

TEST(KexOrderScenario, TheBaseProfileIsPinnedAndAnotherOrderChangesNothingElse)
{
    const kit::ConnectionProfile profile = kexOrderProfile({2222, "/k/user", "SHA256:fixture", "/k"});
    EXPECT_EQ(profile.name, "KEX order");
    EXPECT_EQ(profile.port, 2222);
    EXPECT_EQ(profile.privateKeyPath, "/k/user");
    const kit::ConnectionOptions options = profile.connectionOptions();
    EXPECT_EQ(options.hostKeyPinsText, "SHA256:fixture");
    const std::string command = "head -c 98304 /dev/zero; sleep 0.5; printf 'KEX_ORDER_OK\\n'";
    EXPECT_EQ(command.size(), 59u);
    EXPECT_EQ(options.remoteCommand, command);
    EXPECT_EQ(options.sshRekeyData, "16K");
    EXPECT_EQ(options.sshKexOrder, capturedKexOrder());
    const kit::ConnectionProfile warned = withKexOrder(profile, warningKexOrder());
    EXPECT_EQ(warned.connectionOptions().sshKexOrder, warningKexOrder());
    EXPECT_NE(warned, profile);
    EXPECT_EQ(withKexOrder(warned, capturedKexOrder()), profile);
}

TEST(KexOrderScenario, ADiffieHellmanLineAndADataReExchangeAreBothNeeded)
{
    const std::string dh = "Doing Diffie-Hellman key exchange with standard group 14 (2048-bit)";
    const std::string rekey = "Initiating key re-exchange (too much data received: 16384 bytes)";
    const struct {
        const char *name;
        std::vector<std::string> messages;
        bool exchanged;
    } cases[] = {
        {"an empty log", {}, false},
        {"both, in separate events and either order", {rekey, "Access granted", dh}, true},
        {"both in one event", {dh + "; " + rekey}, true},
        {"Diffie-Hellman without the data re-exchange", {dh, "Initiating key re-exchange (timeout)"}, false},
        {"an ECDH exchange", {"Doing ECDH key exchange with curve Curve25519", rekey}, false},
        {"another case", {"Doing diffie-hellman key exchange", rekey}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kit::SessionEventLog log;
        for (const std::string &message : c.messages)
            log.append(message, kit::Date(std::chrono::seconds(0)));
        EXPECT_EQ(loggedEach(log, std::span(&diffieHellman, 1)) && loggedDataRekey(log), c.exchanged);
    }
}

TEST(KexOrderScenario, TheFixtureIsRefusedWithTheScenariosOwnSentences)
{
    test::expectOwnFixtureRefusals(readKexOrderFixture, missingKexFixture, kexFixtureKeyNotPrivate);
}

TEST(KexOrderScenario, TheFinishLineNamesTheChecksOfItsMode)
{
    EXPECT_EQ(kexOrderFinishLine({true, false}, "/s"),
              "PASS KEX lifecycle and warning checks; SNAPSHOT done /s");
    EXPECT_EQ(kexOrderFinishLine({false, false}, "/s"), "PASS KEX remaining visual checks; SNAPSHOT done /s");
    EXPECT_EQ(kexOrderFinishLine({false, true}, "/s"), "PASS KEX remaining visual checks; SNAPSHOT done /s");
}

} // namespace

/*
 * The cipher-order scenario's frame without a server: the mode flags, the three orders, the
 * base profile and its variants, the fixture's own refusals and the finish line.
 */
#include "../pin_fixture_refusals.h"
#include "../suite_value_modes.h"
#include "app/verification/algorithms/cipher_order_frame.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app::verification;
using Order = std::vector<std::string>;

PinFixture sampleFixture() { return {2222, "/k/user", "SHA256:fixture", "/k"}; }

// The flags' own rules are the snapshot table's; here each key reaches its own fields.
TEST(CipherOrderFrame, EachSuiteKeySetsItsOwnModes)
{
    const struct {
        const char *value; // nullptr: unset
        bool full, layout, remaining;
    } cases[] = {
        {"cipher-order", true, false, false},
        {"cipher-order-layout", false, true, false},
        {"cipher-order-layout-remaining", false, true, true},
        {nullptr, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const CipherOrderModes modes = test::modesForSuiteValue(c.value, cipherOrderModes);
        EXPECT_EQ(modes.full, c.full);
        EXPECT_EQ(modes.layout, c.layout);
        EXPECT_EQ(modes.layoutRemaining, c.remaining);
    }
}

TEST(CipherOrderFrame, TheThreeOrders)
{
    const struct {
        const char *name;
        Order order;
        Order expected;
    } cases[] = {
        {"stock",
         kit::SSHCipherOrder.identifiers(),
         {"aes", "chacha20", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"}},
        {"explicit",
         explicitCipherOrder(),
         {"chacha20", "aes", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"}},
        {"warned",
         warnedCipherOrder(),
         {"WARN", "chacha20", "aes", "aesgcm", "3des", "des", "blowfish", "arcfour"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.order, c.expected) << c.name;
}

// The rest of the session is the shared data re-key profile's.
TEST(CipherOrderFrame, TheBaseProfileIsPinnedToTheFixtureAndPutsChaCha20First)
{
    const kit::ConnectionProfile profile = cipherOrderProfile(sampleFixture());
    EXPECT_EQ(profile.name, "Cipher order");
    EXPECT_EQ(profile.port, 2222);
    EXPECT_EQ(profile.privateKeyPath, "/k/user");
    const kit::ConnectionOptions options = profile.connectionOptions();
    EXPECT_EQ(options.hostKeyPinsText, "SHA256:fixture");
    const std::string command = "head -c 98304 /dev/zero; sleep 0.5; printf 'CIPHER_ORDER_OK\\n'";
    EXPECT_EQ(command.size(), 62u);
    EXPECT_EQ(options.remoteCommand, command);
    EXPECT_EQ(options.sshRekeyData, "16K");
    EXPECT_EQ(options.sshCipherOrder, explicitCipherOrder());
}

TEST(CipherOrderFrame, AnotherOrderChangesNothingElse)
{
    const kit::ConnectionProfile base = cipherOrderProfile(sampleFixture());
    for (const std::optional<Order> &order : {std::optional(warnedCipherOrder()), std::optional<Order>()}) {
        const kit::ConnectionProfile changed = withCipherOrder(base, order);
        EXPECT_EQ(changed.connectionOptions().sshCipherOrder, order);
        EXPECT_NE(changed, base);
        // The id and every other field stay, so only the order tells them apart.
        EXPECT_EQ(withCipherOrder(changed, explicitCipherOrder()), base);
    }
}

TEST(CipherOrderFrame, TheFixtureIsRefusedWithTheScenariosOwnSentences)
{
    test::expectOwnFixtureRefusals(readCipherOrderFixture, missingCipherFixture, cipherFixtureKeyNotPrivate);
}

TEST(CipherOrderFrame, TheFinishLineNamesTheChecksOfItsMode)
{
    const struct {
        CipherOrderModes modes;
        const char *line;
    } cases[] = {
        {{true, false, false}, "PASS Cipher lifecycle and warning checks; SNAPSHOT done /s"},
        {{false, true, false}, "PASS Cipher remaining visual checks; SNAPSHOT done /s"},
        {{false, true, true}, "PASS Cipher remaining visual checks; SNAPSHOT done /s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cipherOrderFinishLine(c.modes, "/s"), c.line);
}

} // namespace

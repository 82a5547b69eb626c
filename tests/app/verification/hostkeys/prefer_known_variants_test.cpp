/*
 * The profiles the prefer-known connecting phases launch and the helper settings they store:
 * each variant changes exactly what it names, the placeholder pin is one the model accepts, and
 * a Windows run never falls back to a built profile when the import lacks a session.
 */
#include "app/verification/hostkeys/prefer_known_variants.h"

#include "app/verification/hostkeys/prefer_known_frame.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_host_key_pins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace app::verification;

kit::ConnectionProfile scenarioProfile()
{
    return preferKnownProfile({{2222, "/k/user", "SHA256:fixture", "/k"}, "rsa2@2222:127.0.0.1 0x1\n"});
}

TEST(PreferKnownVariants, StoredDefaultsAreTheTwoLinesTheHelperReads)
{
    EXPECT_EQ(preferKnownDefaults(false), "Present=1\nPreferKnownHostKeys=0\n");
    EXPECT_EQ(preferKnownDefaults(true), "Present=1\nPreferKnownHostKeys=1\n");
    EXPECT_EQ(preferKnownDefaults(true).size(), 32u);
}

TEST(PreferKnownVariants, ThePlaceholderPinIsWellFormed)
{
    const std::string pin = placeholderPin();
    EXPECT_EQ(pin, "SHA256:" + std::string(43, 'A'));
    EXPECT_EQ(kit::SSHHostKeyPins::parse(pin), std::vector<std::string>{pin});
    kit::ConnectionProfile pinned = withPolicyAndPins(scenarioProfile(), true, pin);
    pinned.host = "127.0.0.1";
    EXPECT_NO_THROW(pinned.validated(false));
}

TEST(PreferKnownVariants, PolicyAndPinsChangeNothingElse)
{
    const kit::ConnectionProfile base = scenarioProfile();
    const struct {
        std::optional<bool> policy;
        std::optional<std::string> pins;
    } cases[] = {{false, std::nullopt}, {std::nullopt, std::nullopt}, {true, "SHA256:other"}};
    for (const auto &wanted : cases) {
        const kit::ConnectionProfile changed = withPolicyAndPins(base, wanted.policy, wanted.pins);
        kit::ConnectionOptions options = changed.connectionOptions();
        EXPECT_EQ(options.sshPreferKnownHostKeys, wanted.policy);
        EXPECT_EQ(options.hostKeyPinsText, wanted.pins);
        options.sshPreferKnownHostKeys = true;
        options.hostKeyPinsText = "SHA256:fixture";
        kit::ConnectionProfile restored = changed;
        restored.setConnectionOptions(options);
        EXPECT_EQ(restored, base);
    }
}

TEST(PreferKnownVariants, TheWeakCachedProfileHasOnlyEd25519AboveTheMarkerAndNoPin)
{
    const kit::ConnectionProfile base = scenarioProfile();
    const kit::ConnectionProfile warned = weakCachedProfile(base);
    kit::ConnectionOptions options = warned.connectionOptions();
    EXPECT_EQ(options.sshHostKeyOrder,
              (std::vector<std::string>{"ed25519", "WARN", "rsa", "ed448", "ecdsa", "dsa"}));
    EXPECT_EQ(options.hostKeyPinsText, std::nullopt);
    EXPECT_EQ(options.sshPreferKnownHostKeys, true);
    options.sshHostKeyOrder = base.connectionOptions().sshHostKeyOrder;
    options.hostKeyPinsText = base.connectionOptions().hostKeyPinsText;
    kit::ConnectionProfile restored = warned;
    restored.setConnectionOptions(options);
    EXPECT_EQ(restored, base);
}

TEST(PreferKnownVariants, WindowsRunsTakeTheImportedSessionOrStop)
{
    const kit::ConnectionProfile built = scenarioProfile();
    kit::ConnectionProfile imported = built;
    imported.name = "Disabled";
    const ImportedProfiles sessions{{"Disabled", imported}};
    EXPECT_EQ(preferKnownVariant(built, sessions, false, "Disabled"), built);
    EXPECT_EQ(preferKnownVariant(built, sessions, true, "Disabled"), imported);
    try {
        preferKnownVariant(built, sessions, true, "Missing");
        FAIL() << "a missing session was replaced";
    } catch (const kit::ProfileError &error) {
        EXPECT_EQ(error.message(), "Missing imported session Missing");
    }
}

} // namespace

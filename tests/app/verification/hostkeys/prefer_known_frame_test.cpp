/*
 * The prefer-known scenario's frame without a server: the mode each key sets, the trust line a
 * fixture may hand over, the fixture refused with the frame's one sentence, the scenario
 * profile, the trust file seeded whole and privately, and the Host keys page's drafts.
 */
#include "app/verification/hostkeys/prefer_known_frame.h"
#include "sample_pin_fixture.h"

#include "../../model/fake_helper.h"
#include "../../model/model_environment.h"
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;
using Order = std::vector<std::string>;

using kit_test::modeOf;

PreferKnownFixture sampleFixture()
{
    return {hostkeys_test::samplePinFixture(), "rsa2@2222:127.0.0.1 0x10001,0xc0ffee\n"};
}

TEST(PreferKnownFrame, TheCachedKeyIsOneLineForThisServerAndNoLonger)
{
    const std::string prefix = "rsa2@2222:127.0.0.1 ";
    const auto sized = [&prefix](std::size_t size) {
        return prefix + std::string(size - prefix.size(), 'f');
    };
    const struct {
        const char *name;
        std::string key;
        bool fits;
    } cases[] = {
        {"the right prefix", prefix + "0x10001,0xc0ffee", true},
        {"a trailing line feed", prefix + "0x10001,0xc0ffee\n", true},
        {"a trailing CR and LF, kept as written", prefix + "0x10001,0xc0ffee\r\n", true},
        {"4096 bytes", sized(4096), true},
        {"4097 bytes", sized(4097), false},
        {"another port", "rsa2@2223:127.0.0.1 0x10001,0xc0ffee", false},
        {"a port with a leading zero", "rsa2@02222:127.0.0.1 0x10001,0xc0ffee", false},
        {"no blank after the address", "rsa2@2222:127.0.0.1\t0x10001", false},
        {"another key type", "ssh-ed25519@2222:127.0.0.1 0x1", false},
        {"a second line", prefix + "0x1\nrsa2@22:evil.example 0x1\n", false},
        {"a second line after CR", prefix + "0x1\rsecond", false},
        {"a second line after LS", prefix + "0x1\xE2\x80\xA8second", false},
        {"a second line after NEL", prefix + "0x1\xC2\x85second", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cachedKeyFits(c.key, 2222), c.fits) << c.name;
}

class PreferKnownFixtureFileTest : public testing::Test {
protected:
    // The description with these members, less `without` when named; its path.
    fs::path describe(const std::string &key, const std::string &cachedKey,
                      const char *without = nullptr) const
    {
        kit::Json document = {
            {"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}, {"cachedKey", cachedKey}};
        if (without)
            document.erase(without);
        const fs::path file = folder / "fixture.json";
        std::ofstream(file) << document.dump();
        return file;
    }

    static std::string outcome(const std::optional<std::string> &named)
    {
        const app_test::ScopedVariable variable(pinFixtureVariable, named);
        try {
            const PreferKnownFixture fixture = readPreferKnownFixture();
            return fixture.login.privateKeyPath + " " + fixture.cachedKey;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    kit_test::TemporaryFolder elsewhere{std::string(TIDEWELL_TEMPORARY_ROOT) + "/kestrune-elsewhere-"};
    const std::string key = (folder / "user").string();
    const std::string line = "rsa2@2222:127.0.0.1 0x10001,0xc0ffee\n";
};

TEST_F(PreferKnownFixtureFileTest, TheFixtureAndItsKeyAreRefusedWithTheFrameSentence)
{
    const fs::path file = describe(key, line);
    EXPECT_EQ(outcome(file.string()), key + " " + line);
    EXPECT_EQ(outcome(std::nullopt), missingPreferKnownFixture);
    // A copy in another folder; the fixture folder through a link elsewhere, which is not
    // resolved; through ".."; with an empty component.
    fs::copy_file(file, elsewhere / "fixture.json");
    EXPECT_EQ(outcome((elsewhere / "fixture.json").string()), missingPreferKnownFixture);
    const kit_test::TemporaryFolder linkFolder{"/var/tmp/kestrune-link-"};
    fs::create_directory_symlink(folder.path(), linkFolder / "fixture");
    EXPECT_EQ(outcome((linkFolder / "fixture" / "fixture.json").string()), missingPreferKnownFixture);
    EXPECT_EQ(outcome((folder / ".." / folder.path().filename() / "fixture.json").string()),
              missingPreferKnownFixture);
    EXPECT_EQ(outcome(folder.path().string() + "//fixture.json"), missingPreferKnownFixture);
    for (const std::string &bad :
         {folder.path().string() + "/../user", key + "\n", std::string("/etc/key")}) {
        describe(bad, line);
        EXPECT_EQ(outcome(file.string()), missingPreferKnownFixture) << bad;
    }
}

TEST_F(PreferKnownFixtureFileTest, AMissingCacheIsTheDecodersErrorAndABadOneTheCacheSentence)
{
    const fs::path file = describe(key, line, "cachedKey");
    const std::string missing = outcome(file.string());
    EXPECT_NE(missing, invalidFixtureCache);
    EXPECT_NE(missing.find("cachedKey"), std::string::npos) << missing;
    describe(key, "rsa2@2223:127.0.0.1 0x1\n");
    EXPECT_EQ(outcome(file.string()), invalidFixtureCache);
}

TEST(PreferKnownFrame, TheScenarioProfilePrefersEd25519AndTheCachedKeyPolicyAndIsPinned)
{
    EXPECT_EQ(preferKnownHostKeyOrder(), (Order{"ed25519", "rsa", "ed448", "ecdsa", "dsa", "WARN"}));
    const kit::ConnectionProfile profile = preferKnownProfile(sampleFixture());
    EXPECT_EQ(profile.name, "Prefer known");
    EXPECT_EQ(profile.connectionOptions().remoteCommand,
              "head -c 98304 /dev/zero; sleep 0.5; printf 'KNOWN_POLICY_OK\\n'");
    EXPECT_EQ(profile.connectionOptions().remoteCommand->size(), 62u);
    // The data re-key session to the fixture with the order, the policy and the pin; nothing else.
    kit::ConnectionProfile expected = dataRekeyProfile("Prefer known", 2222, "/k/user", preferKnownMarker);
    kit::ConnectionOptions options = expected.connectionOptions();
    options.sshHostKeyOrder = Order{"ed25519", "rsa", "ed448", "ecdsa", "dsa", "WARN"};
    options.sshPreferKnownHostKeys = true;
    options.hostKeyPinsText = "SHA256:fixture";
    expected.setConnectionOptions(options);
    expected.id = profile.id;
    EXPECT_EQ(profile, expected);
}

TEST(PreferKnownFrame, TheTrustFileIsTheCachedKeyAloneWrittenWholeAndPrivately)
{
    const app_test::ModelEnvironment world;
    const std::unique_ptr<app::AppModel> model = world.makeModel();
    const fs::path storage = model->storageDirectory();
    fs::create_directories(storage);
    fs::permissions(storage, fs::perms::owner_all);
    std::ofstream(storage / "sshhostkeys") << "ssh-ed25519@2222:127.0.0.1 0x1,0x2\nlonger@22:old 0x3\n";
    const std::string line = "rsa2@2222:127.0.0.1 0x10001,0xc0ffee\n";
    const SeededTrust seeded = seedPreferKnownTrust(*model, line);
    EXPECT_EQ(seeded.file, storage / "sshhostkeys");
    EXPECT_EQ(seeded.bytes, line);
    EXPECT_EQ(kit_test::readFile(seeded.file), line);
    EXPECT_EQ(modeOf(seeded.file), 0600u);
    EXPECT_EQ(modeOf(storage), 0700u);
}

TEST(PreferKnownFrame, TheStorageFolderOthersMayWriteIsRefusedBeforeTheSeed)
{
    const app_test::ModelEnvironment world;
    const std::unique_ptr<app::AppModel> model = world.makeModel();
    const fs::path storage = model->storageDirectory();
    fs::create_directories(storage);
    fs::permissions(storage, fs::perms::all);
    EXPECT_THROW(seedPreferKnownTrust(*model, "rsa2@2222:127.0.0.1 0x1\n"), std::exception);
    EXPECT_FALSE(fs::exists(storage / "sshhostkeys"));
}

TEST(PreferKnownFrame, TheHostKeysPageShowsFourPolicyStates)
{
    const kit::ConnectionProfile profile = preferKnownProfile(sampleFixture());
    const std::vector<DraftState> states = preferKnownPageStates(profile, {}, false);
    ASSERT_EQ(states.size(), 4u);
    const struct {
        const char *name;
        std::optional<bool> policy;
        kit::ConnectionKind kind;
        bool order;
    } expected[] = {
        {"enabled", true, kit::ConnectionKind::ssh, true},
        {"disabled", false, kit::ConnectionKind::ssh, true},
        {"inherited", std::nullopt, kit::ConnectionKind::ssh, false},
        {"nonssh", true, kit::ConnectionKind::raw, true},
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(states[i].name, expected[i].name);
        const kit::ConnectionProfile &draft = states[i].draft;
        EXPECT_EQ(draft.kind, expected[i].kind);
        EXPECT_EQ(draft.connectionOptions().sshPreferKnownHostKeys, expected[i].policy);
        EXPECT_EQ(draft.connectionOptions().sshHostKeyOrder.has_value(), expected[i].order);
        // Only the kind, the policy and the order differ from the profile.
        kit::ConnectionProfile restored = draft;
        restored.kind = profile.kind;
        kit::ConnectionOptions options = restored.connectionOptions();
        options.sshPreferKnownHostKeys = true;
        options.sshHostKeyOrder = profile.connectionOptions().sshHostKeyOrder;
        restored.setConnectionOptions(options);
        EXPECT_EQ(restored, profile);
    }
}

TEST(PreferKnownFrame, TheWindowsModesShowTheImportedSessionsByName)
{
    const kit::ConnectionProfile profile = preferKnownProfile(sampleFixture());
    ImportedProfiles imported;
    for (const char *name : {"Enabled", "Disabled", "Missing", "Dormant", "Extra"})
        imported.emplace(name,
                         kit::ConnectionProfile(name, kit::ConnectionKind::ssh,
                                                std::string(name) + ".example", std::nullopt, "", "", 9600));
    const std::vector<DraftState> states = preferKnownPageStates(profile, imported, true);
    std::vector<std::string> shown;
    for (const DraftState &state : states)
        shown.push_back(state.name + "=" + state.draft.name);
    EXPECT_EQ(shown, (Order{"enabled=Enabled", "disabled=Disabled", "inherited=Missing", "nonssh=Dormant"}));
    EXPECT_EQ(states[2].draft, imported.at("Missing"));
    imported.erase("Dormant");
    try {
        preferKnownPageStates(profile, imported, true);
        ADD_FAILURE() << "a missing session was shown";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Missing imported session Dormant");
    }
}

TEST(PreferKnownFrame, AHostKeyQuestionStaysInTheLogOnceAnswered)
{
    const struct {
        std::vector<std::string> messages;
        bool asked;
    } cases[] = {
        {{}, false},
        {{"Access granted", "Initiating key re-exchange (too much data)"}, false},
        {{"SSH host-key verification requested", "Access granted"}, true},
        {{"SSH jump host key verification requested"}, false},
        {{"SSH algorithm warning requested"}, false},
    };
    for (const auto &run : cases) {
        kit::SessionEventLog log;
        for (const std::string &message : run.messages)
            log.append(message, kit::Date(std::chrono::seconds(0)));
        EXPECT_EQ(askedAboutHostKey(log), run.asked) << testing::PrintToString(run.messages);
    }
}

} // namespace

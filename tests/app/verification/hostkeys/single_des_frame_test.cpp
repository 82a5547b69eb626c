/*
 * The single-DES scenario's frame without a server: the mode each key sets, the fixture refused
 * with the frame's one sentence, the three cipher orders, the template profile, the helper's
 * Default Settings byte for byte, the trust check, the judging of one connection's Event Log and
 * the Cipher page's drafts.
 */
#include "app/verification/hostkeys/single_des_frame.h"
#include "sample_pin_fixture.h"

#include "../../model/fake_helper.h"
#include "../../model/model_environment.h"
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/helper_default_settings.h"

#include "kit/base/json_coding.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;
using NameList = std::vector<std::string>;

using hostkeys_test::samplePinFixture;

std::string outcomeOf(void (*step)())
{
    try {
        step();
        return "passed";
    } catch (const std::exception &error) {
        return error.what();
    }
}

TEST(SingleDESFrame, TheFixtureAndItsKeyAreRefusedWithTheFrameSentence)
{
    const kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    const fs::path file = folder / "fixture.json";
    const auto describe = [&file](const std::string &key) {
        std::ofstream(file)
            << kit::Json{{"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}}.dump();
    };
    const auto outcome = [](const std::optional<std::string> &named) {
        const app_test::ScopedVariable variable(pinFixtureVariable, named);
        return outcomeOf([] { readSingleDESFixture(); });
    };
    describe((folder / "user").string());
    EXPECT_EQ(outcome(file.string()), "passed");
    EXPECT_EQ(outcome(std::nullopt), missingDESFixture);
    EXPECT_EQ(outcome(std::string(TIDEWELL_TEMPORARY_ROOT) + "/fixture.json"), missingDESFixture);
    EXPECT_EQ(outcome(folder.path().string() + "/../" + folder.path().filename().string() + "/fixture.json"),
              missingDESFixture);
    describe(folder.path().string() + "/../user");
    EXPECT_EQ(outcome(file.string()), missingDESFixture);
    describe((folder / "user\x01").string());
    EXPECT_EQ(outcome(file.string()), missingDESFixture);
    // The decoder's own word for a missing member.
    std::ofstream(file) << kit::Json{{"port", 2222}, {"privateKeyPath", (folder / "user").string()}}.dump();
    const std::string missing = outcome(file.string());
    EXPECT_NE(missing.find("fingerprint"), std::string::npos) << missing;
}

TEST(SingleDESFrame, TheCipherOrdersPutDESThenTheMarkerFirst)
{
    EXPECT_EQ(kit::SSHCipherOrder.identifiers(),
              (NameList{"aes", "chacha20", "aesgcm", "3des", "WARN", "des", "blowfish", "arcfour"}));
    EXPECT_EQ(singleDESFirstOrder(),
              (NameList{"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"}));
    EXPECT_EQ(warnFirstOrder(),
              (NameList{"WARN", "des", "aes", "chacha20", "aesgcm", "3des", "blowfish", "arcfour"}));
}

TEST(SingleDESFrame, TheTemplateIsTheDESFirstPinnedDataRekeySession)
{
    const kit::ConnectionProfile profile = singleDESProfile(samplePinFixture());
    EXPECT_EQ(profile.name, "Single DES");
    EXPECT_EQ(profile.connectionOptions().remoteCommand,
              "head -c 98304 /dev/zero; sleep 0.5; printf 'SSH2_DES_OK\\n'");
    EXPECT_EQ(profile.connectionOptions().remoteCommand->size(), 58u);
    // The data re-key session to the fixture with the order, the switch and the pin; nothing else.
    kit::ConnectionProfile expected = dataRekeyProfile("Single DES", 2222, "/k/user", desMarker);
    kit::ConnectionOptions options = expected.connectionOptions();
    options.sshCipherOrder =
        NameList{"des", "aes", "chacha20", "aesgcm", "3des", "WARN", "blowfish", "arcfour"};
    options.ssh2DES = true;
    options.hostKeyPinsText = "SHA256:fixture";
    expected.setConnectionOptions(options);
    expected.id = profile.id;
    EXPECT_EQ(profile, expected);
}

class SingleDESModelTest : public testing::Test {
protected:
    fs::path storage() const { return model->storageDirectory(); }

    app_test::ModelEnvironment world;
    std::unique_ptr<app::AppModel> model = world.makeModel();
    SingleDESRun run{*model, "", {}, samplePinFixture(), singleDESProfile(samplePinFixture())};
};

TEST_F(SingleDESModelTest, TheDefaultsAreExactlyThreeLinesReplacedWholeAndPrivate)
{
    const std::string on =
        "Present=1\nSSH2DES=1\nCipher=des,aes,chacha20,aesgcm,3des,WARN,blowfish,arcfour\n";
    const std::string off =
        "Present=1\nSSH2DES=0\nCipher=des,aes,chacha20,aesgcm,3des,WARN,blowfish,arcfour\n";
    EXPECT_EQ(singleDESDefaults(true), on);
    EXPECT_EQ(singleDESDefaults(false), off);
    writeSingleDESDefaults(run, true);
    writeSingleDESDefaults(run, false);
    const fs::path file = helperDefaultSettingsFile(storage());
    EXPECT_EQ(kit_test::readFile(file), off);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SingleDESModelTest, AnythingNamedLikeTheTrustFileChangedTrust)
{
    const auto untouched = [this] {
        try {
            requireTrustUntouched(*model);
            return std::string("untouched");
        } catch (const std::exception &error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(untouched(), "untouched");
    prepareHelperSessionsFolder(storage());
    EXPECT_EQ(untouched(), "untouched");
    const fs::path trust = storage() / "sshhostkeys";
    fs::create_symlink(storage() / "nowhere", trust);
    EXPECT_EQ(untouched(), desChangedTrust);
    fs::remove(trust);
    std::ofstream(trust) << "";
    EXPECT_EQ(untouched(), desChangedTrust);
}

TEST(SingleDESFrame, AConnectionNeedsTheLabelInBothDirectionsAndADataRekey)
{
    const std::string rekey = "Initiating key re-exchange (too much data received)";
    const std::string out = "Initialised single-DES CBC outbound encryption";
    const std::string in = "Initialised single-DES CBC inbound encryption";
    const struct {
        const char *name;
        std::vector<std::string> messages;
        const char *label;
        std::string outcome;
    } cases[] = {
        {"both directions and the re-key", {out, in, rekey}, "single-DES CBC", "passed"},
        {"AES in both",
         {"Initialised AES-256 SDCTR outbound encryption", "Initialised AES-256 SDCTR inbound encryption",
          rekey},
         "AES",
         "passed"},
        {"outbound only", {out, rekey}, "single-DES CBC", "Expected single-DES CBC in inbound"},
        {"inbound only", {in, rekey}, "single-DES CBC", "Expected single-DES CBC in outbound"},
        {"another cipher", {out, in, rekey}, "AES", "Expected AES in outbound"},
        {"the label and the direction on different lines",
         {"single-DES CBC chosen", "outbound encryption", "inbound encryption", rekey},
         "single-DES CBC",
         "Expected single-DES CBC in outbound"},
        {"the label in another case",
         {out, in, rekey},
         "Single-DES CBC",
         "Expected Single-DES CBC in outbound"},
        {"no data re-key",
         {out, in, "Initiating key re-exchange (timeout)"},
         "single-DES CBC",
         "Missing DES post-rekey output"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kit::SessionEventLog log;
        for (const std::string &message : c.messages)
            log.append(message, kit::Date(std::chrono::seconds(0)));
        std::string outcome = "passed";
        try {
            judgeDESConnection(log, c.label);
        } catch (const std::exception &error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

TEST(SingleDESFrame, TheCipherPageShowsFiveStates)
{
    const kit::ConnectionProfile profile = singleDESProfile(samplePinFixture());
    const std::vector<DraftState> states = singleDESPageStates(profile, {}, false);
    const struct {
        const char *name;
        std::optional<bool> singleDES;
        kit::ConnectionKind kind;
        bool order;
    } expected[] = {
        {"enabled", true, kit::ConnectionKind::ssh, true},
        {"disabled", false, kit::ConnectionKind::ssh, true},
        {"inherited", std::nullopt, kit::ConnectionKind::ssh, true},
        {"backend-order", true, kit::ConnectionKind::ssh, false},
        {"nonssh", true, kit::ConnectionKind::raw, true},
    };
    ASSERT_EQ(states.size(), std::size(expected));
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(states[i].name, expected[i].name);
        const kit::ConnectionOptions options = states[i].draft.connectionOptions();
        EXPECT_EQ(states[i].draft.kind, expected[i].kind);
        EXPECT_EQ(options.ssh2DES, expected[i].singleDES);
        EXPECT_EQ(options.sshCipherOrder.has_value(), expected[i].order);
        EXPECT_EQ(states[i].draft.id, profile.id);
    }
    ImportedProfiles imported;
    for (const char *name : {"Enabled", "Disabled", "Missing", "InheritedOrder", "Dormant"})
        imported.emplace(name, kit::ConnectionProfile(name, kit::ConnectionKind::ssh, "imported.example",
                                                      std::nullopt, "", "", 9600));
    std::vector<std::string> shown;
    for (const DraftState &state : singleDESPageStates(profile, imported, true))
        shown.push_back(state.name + "=" + state.draft.name);
    EXPECT_EQ(shown, (NameList{"enabled=Enabled", "disabled=Disabled", "inherited=Missing",
                               "backend-order=InheritedOrder", "nonssh=Dormant"}));
}

} // namespace

/*
 * What the live authentication checks take from their fixture and expect of a login, without a
 * server: the description's port range, the exact mode words and the encrypted key kept in the
 * fixture's own folder, each with its sentence; and the sheet table against the requests the
 * connection helper raises in each mode, in their order, so a table out of order fails here.
 */
#include "app/verification/forwarding/live_authentication_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using app::verification::LiveAuthenticationMode;
using Request = kit::SSHAuthenticationRequest;

class LiveAuthenticationFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(folder / "id_ed25519") << "key";
        std::ofstream(sibling / "id_ed25519") << "key";
        std::filesystem::create_symlink(sibling / "id_ed25519", folder / "linked_ed25519");
    }
    void TearDown() override { ::unsetenv("APP_AUTH_FIXTURE_INFO"); }

    // The description with these members beside a port, a key in the folder and a fingerprint
    // (a null member removes the default).
    void describe(const kit::Json &members)
    {
        kit::Json document = {{"port", 2222},
                              {"privateKeyPath", (folder / "id_ed25519").string()},
                              {"fingerprint", "SHA256:abc"}};
        for (const auto &[key, value] : members.items()) {
            if (value.is_null() && key != "authentication")
                document.erase(key);
            else
                document[key] = value;
        }
        std::ofstream(folder / "fixture.json") << document.dump();
        ::setenv("APP_AUTH_FIXTURE_INFO", (folder / "fixture.json").c_str(), 1);
    }

    // The mode read, or the sentence of what was thrown.
    std::string outcome(const kit::Json &members)
    {
        describe(members);
        try {
            const auto fixture = app::verification::readLiveAuthenticationFixture();
            const char *modes[] = {"password", "keyboard-interactive", "encrypted-key"};
            return std::string(modes[int(fixture.mode)]) + " " + std::to_string(fixture.port);
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder sibling{app::verification::kHostKeysFixturePrefix};
};

TEST_F(LiveAuthenticationFixtureTest, PortModeAndKeyFolderAreJudgedWithTheirSentences)
{
    const std::string siblingKey = (sibling / "id_ed25519").string();
    const std::string linkedKey = (folder / "linked_ed25519").string();
    const struct {
        const char *name;
        kit::Json members;
        std::string expected;
    } cases[] = {
        {"no mode", kit::Json::object(), "password 2222"},
        {"a null mode", {{"authentication", nullptr}}, "password 2222"},
        {"keyboard-interactive", {{"authentication", "keyboard-interactive"}}, "keyboard-interactive 2222"},
        {"encrypted-key", {{"authentication", "encrypted-key"}}, "encrypted-key 2222"},
        {"another letter case", {{"authentication", "Keyboard-Interactive"}}, "password 2222"},
        {"another word", {{"authentication", "publickey"}}, "password 2222"},
        {"the lowest port", {{"port", 1}}, "password 1"},
        {"the highest port", {{"port", 65535}}, "password 65535"},
        {"port 0", {{"port", 0}}, "Invalid fixture port"},
        {"port 65536", {{"port", 65536}}, "Invalid fixture port"},
        {"a key in a sibling folder",
         {{"authentication", "encrypted-key"}, {"privateKeyPath", siblingKey}},
         "Encrypted fixture key must stay in private temporary storage"},
        {"a key linked out of the folder",
         {{"authentication", "encrypted-key"}, {"privateKeyPath", linkedKey}},
         "Encrypted fixture key must stay in private temporary storage"},
        {"another mode's key anywhere", {{"privateKeyPath", siblingKey}}, "password 2222"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcome(c.members), c.expected) << c.name;

    for (const char *key : {"port", "privateKeyPath", "fingerprint"})
        EXPECT_NE(outcome({{key, nullptr}}).find(key), std::string::npos) << "without " << key;
    EXPECT_NE(outcome({{"authentication", 3}}).find("authentication"), std::string::npos);
}

TEST_F(LiveAuthenticationFixtureTest, TheFileIsRefusedFromItsSizeAndItsPlace)
{
    describe(kit::Json::object());
    std::ofstream(folder / "fixture.json", std::ios::app) << std::string(4096, ' ');
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readLiveAuthenticationFixture(); }),
              "Invalid authentication fixture");
    ::setenv("APP_AUTH_FIXTURE_INFO", "/tmp/elsewhere.json", 1);
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readLiveAuthenticationFixture(); }),
              "Authentication fixture must use private temporary storage");
    ::unsetenv("APP_AUTH_FIXTURE_INFO");
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readLiveAuthenticationFixture(); }),
              "Missing private authentication fixture");
}

Request request(bool toServer, bool fromServer, std::vector<bool> echo)
{
    Request made;
    made.toServer = toServer;
    made.fromServer = fromServer;
    for (const bool each : echo)
        made.prompts.push_back({"prompt", each});
    return made;
}

// What the helper raises, sheet by sheet, when the profile names no user.
const Request userName = request(true, false, {true});
const Request closing = request(false, false, {false});

TEST(LiveAuthenticationSteps, EachModesTableFollowsTheHelpersRequestsInOrder)
{
    const struct {
        LiveAuthenticationMode mode;
        std::vector<Request> recorded;
    } logins[] = {
        {LiveAuthenticationMode::password, {userName, request(true, false, {false}), closing}},
        {LiveAuthenticationMode::keyboardInteractive,
         {userName, request(true, true, {true, false}), request(true, true, {}), closing}},
        {LiveAuthenticationMode::encryptedKey, {userName, request(false, false, {false}), closing}},
    };
    for (const auto &login : logins) {
        bool shiftedPasses = true;
        for (std::size_t step = 0; step < login.recorded.size(); ++step) {
            const auto row = app::verification::liveAuthenticationStep(login.mode, int(step));
            EXPECT_TRUE(app::verification::matchesStep(login.recorded[step], row))
                << int(login.mode) << " " << step;
            EXPECT_EQ(row.answers.size(), login.recorded[step].prompts.size())
                << int(login.mode) << " " << step;
            if (step > 0)
                shiftedPasses = shiftedPasses &&
                                app::verification::matchesStep(
                                    login.recorded[step],
                                    app::verification::liveAuthenticationStep(login.mode, int(step) - 1));
        }
        // The same requests one sheet later than the table expects them do not pass it.
        EXPECT_FALSE(shiftedPasses) << int(login.mode);
    }
}

TEST(LiveAuthenticationSteps, TheAnswersAreTheFixturesOwnAndTheClosingPromptTakesAnEmptyOne)
{
    using app::verification::liveAuthenticationStep;
    using namespace app::verification;
    EXPECT_EQ(liveAuthenticationStep(LiveAuthenticationMode::password, 0).answers,
              std::vector<std::string>{kFixtureUser});
    EXPECT_EQ(liveAuthenticationStep(LiveAuthenticationMode::password, 1).answers,
              std::vector<std::string>{kAuthenticationPassword});
    EXPECT_EQ(liveAuthenticationStep(LiveAuthenticationMode::keyboardInteractive, 1).answers,
              (std::vector<std::string>{kKeyboardAnswer, kAuthenticationPassword}));
    EXPECT_EQ(liveAuthenticationStep(LiveAuthenticationMode::encryptedKey, 1).answers,
              std::vector<std::string>{kEncryptedKeyPassphrase});
    for (const auto mode : {LiveAuthenticationMode::password, LiveAuthenticationMode::keyboardInteractive,
                            LiveAuthenticationMode::encryptedKey})
        EXPECT_EQ(liveAuthenticationStep(mode, 4).answers, std::vector<std::string>{""});
    // A prompt more or fewer than the row is no match.
    EXPECT_FALSE(matchesStep(request(false, false, {false, false}),
                             liveAuthenticationStep(LiveAuthenticationMode::password, 2)));
    EXPECT_FALSE(
        matchesStep(request(false, false, {}), liveAuthenticationStep(LiveAuthenticationMode::password, 2)));
}

} // namespace

/*
 * What the agent-forwarding scenario takes from its fixture before anything connects: the probe
 * command it hands the server's shell, built from the fixture folder and refused for a folder the
 * shell would read as more than a path, and the key that must be a plain path inside the folder.
 */
#include "app/verification/agent/agent_forwarding_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;

TEST(ForwardingProbeCommand, IsTheSevenPartsAroundTheFoldersFiles)
{
    const std::string folder = "/tmp/tidewell-hostkeys-Ab3_x.y-9";
    const std::string u = folder + "/user.pub";
    const std::string t = folder + "/forwarding-remove-trigger";
    const std::string expected =
        std::string("if test -z \"$SSH_AUTH_SOCK\"; then printf 'NO_FORWARD_SOCKET\\n'; exit 1; fi; "
                    "/usr/bin/ssh-add -T '") +
        u + "' && printf 'FORWARD_%s_OK\\n' SIGN; while ! test -f '" + t +
        "'; do sleep 0.05; done; if /usr/bin/ssh-add -T '" + u +
        "'; then printf 'SECOND_SIGN_OK\\n'; else printf 'SECOND_SIGN_DENIED\\n'; fi";
    const std::string command = forwardingProbeCommand(folder);
    EXPECT_EQ(command, expected);
    // The marker the scenario waits for only ever comes from the server's printf.
    EXPECT_EQ(command.find("FORWARD_SIGN_OK"), std::string::npos);
}

TEST(ForwardingProbeCommand, RefusesAFolderTheShellWouldReadAsMore)
{
    const std::string prefix = "/tmp/tidewell-hostkeys-";
    for (const std::string &folder :
         {prefix + "a'b", prefix + "a';touch x;'", prefix + "a b", prefix + "a$b", prefix + "a\"b",
          prefix + "a\\b", prefix + "a\nb", prefix + std::string("a\x01", 2), prefix + "\u03ba",
          prefix + "a`id`", std::string()}) {
        try {
            forwardingProbeCommand(folder);
            ADD_FAILURE() << "accepted " << folder;
        } catch (const kit::ProfileError &error) {
            EXPECT_EQ(error.message(), missingForwardingFixture) << folder;
        }
    }
}

class ForwardingFixtureTest : public testing::Test {
protected:
    void SetUp() override { std::ofstream(folder / "user") << "key"; }
    void TearDown() override { ::unsetenv(forwardingFixtureVariable); }

    void describe(const std::string &key)
    {
        const kit::Json document = {{"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}};
        std::ofstream(folder / "fixture.json") << document.dump();
        ::setenv(forwardingFixtureVariable, (folder / "fixture.json").c_str(), 1);
    }

    static std::string outcome()
    {
        try {
            return readForwardingFixture().privateKeyPath;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    kit_test::TemporaryFolder elsewhere{"/tmp/kestrune-elsewhere-"};
};

TEST_F(ForwardingFixtureTest, TheKeyMustBeAPlainPathInsideTheFolder)
{
    const std::string inside = (folder / "user").string();
    describe(inside);
    EXPECT_EQ(outcome(), inside);

    fs::create_directory(folder / "sub");
    // Resolves into the folder, yet spells a way out of it.
    describe((folder / "sub" / ".." / "user").string());
    EXPECT_EQ(outcome(), forwardingKeyNotPrivate);
    std::ofstream(elsewhere / "user") << "key";
    describe((elsewhere / "user").string());
    EXPECT_EQ(outcome(), forwardingKeyNotPrivate);
}

TEST_F(ForwardingFixtureTest, AMissingOrMisplacedDescriptionIsRefused)
{
    EXPECT_EQ(outcome(), missingForwardingFixture);
    std::ofstream(elsewhere / "fixture.json") << "{}";
    ::setenv(forwardingFixtureVariable, (elsewhere / "fixture.json").c_str(), 1);
    EXPECT_EQ(outcome(), missingForwardingFixture);
}

} // namespace

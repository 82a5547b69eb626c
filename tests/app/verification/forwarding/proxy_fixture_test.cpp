/*
 * The authenticated-proxy fixture without a server: its keys with their strict types, the two
 * optional members, unknown keys ignored, the destination's key kept in the fixture's own folder
 * after resolution, and where the file itself may lie.
 */
#include "app/verification/forwarding/proxy_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class ProxyFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(folder / "user") << "key";
        std::ofstream(sibling / "user") << "key";
        std::filesystem::create_symlink(sibling / "user", folder / "linked");
    }
    void TearDown() override { ::unsetenv("APP_CONNECTION_FIXTURE_INFO"); }

    // The description with these members over a complete one (a null member removes the key).
    void describe(const kit::Json &members)
    {
        kit::Json document = {{"port", 2222},
                              {"httpPort", 3128},
                              {"socksPort", 1080},
                              {"jumpPort", 2200},
                              {"privateKeyPath", (folder / "user").string()},
                              {"fingerprint", "SHA256:dest"},
                              {"jumpFingerprint", "SHA256:jump"}};
        for (const auto &[key, value] : members.items()) {
            if (value.is_null())
                document.erase(key);
            else
                document[key] = value;
        }
        std::ofstream(folder / "fixture.json") << document.dump();
        ::setenv("APP_CONNECTION_FIXTURE_INFO", (folder / "fixture.json").c_str(), 1);
    }

    // The error's sentence, or "read" with the two optional members.
    std::string outcome(const kit::Json &members)
    {
        describe(members);
        try {
            const auto fixture = app::verification::readProxyFixture();
            return "read " + fixture.jumpKeyPath.value_or("-") + " " +
                   (fixture.windowsImport ? (*fixture.windowsImport ? "true" : "false") : "-");
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder sibling{app::verification::kHostKeysFixturePrefix};
};

TEST_F(ProxyFixtureTest, TheNineKeysAreReadWithTheirTypes)
{
    describe({{"jumpKeyPath", "/k/jump"}, {"windowsImport", true}, {"extra", 1}});
    const auto fixture = app::verification::readProxyFixture();
    EXPECT_EQ(fixture.port, 2222);
    EXPECT_EQ(fixture.httpPort, 3128);
    EXPECT_EQ(fixture.socksPort, 1080);
    EXPECT_EQ(fixture.jumpPort, 2200);
    EXPECT_EQ(fixture.privateKeyPath, (folder / "user").string());
    EXPECT_EQ(fixture.fingerprint, "SHA256:dest");
    EXPECT_EQ(fixture.jumpFingerprint, "SHA256:jump");
    EXPECT_EQ(fixture.jumpKeyPath, "/k/jump");
    EXPECT_EQ(fixture.windowsImport, true);
}

TEST_F(ProxyFixtureTest, OptionalMembersAndTheKeysFolder)
{
    const std::string dotted = (folder / ".." / sibling.path().filename() / "user").string();
    const struct {
        const char *name;
        kit::Json members;
        std::string expected;
    } cases[] = {
        {"neither optional member", kit::Json::object(), "read - -"},
        {"both null", {{"jumpKeyPath", nullptr}, {"windowsImport", nullptr}}, "read - -"},
        {"import off", {{"windowsImport", false}}, "read - false"},
        {"a key in a sibling folder",
         {{"privateKeyPath", (sibling / "user").string()}},
         "The fixture key must be private"},
        {"a key reached through ..", {{"privateKeyPath", dotted}}, "The fixture key must be private"},
        {"a key linked out of the folder",
         {{"privateKeyPath", (folder / "linked").string()}},
         "The fixture key must be private"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcome(c.members), c.expected) << c.name;
}

TEST_F(ProxyFixtureTest, AMissingOrMistypedKeyFailsTheDecodingNamingIt)
{
    for (const char *key :
         {"port", "httpPort", "socksPort", "jumpPort", "privateKeyPath", "fingerprint", "jumpFingerprint"})
        EXPECT_NE(outcome({{key, nullptr}}).find(key), std::string::npos) << "without " << key;
    EXPECT_NE(outcome({{"httpPort", "3128"}}).find("httpPort"), std::string::npos);
    EXPECT_NE(outcome({{"windowsImport", "yes"}}).find("windowsImport"), std::string::npos);
    EXPECT_NE(outcome({{"jumpKeyPath", 3}}).find("jumpKeyPath"), std::string::npos);
}

TEST_F(ProxyFixtureTest, TheFileMustLieInAPrivateFixtureFolder)
{
    ::unsetenv("APP_CONNECTION_FIXTURE_INFO");
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readProxyFixture(); }),
              "Missing private proxy fixture");
    ::setenv("APP_CONNECTION_FIXTURE_INFO", "/tmp/elsewhere.json", 1);
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readProxyFixture(); }),
              "Missing private proxy fixture");
    describe(kit::Json::object());
    std::ofstream(folder / "fixture.json", std::ios::app) << std::string(4096, ' ');
    EXPECT_EQ(kit_test::profileErrorOf([] { app::verification::readProxyFixture(); }),
              "Invalid proxy fixture");
}

} // namespace

/*
 * The manual rekey fixture without a server: the folder prefix judged on the resolved path, the
 * port's range at both ends, the key kept in the fixture's own folder (a sibling whose name only
 * begins with it is outside), and a missing member left to the decoder's own sentence.
 */
#include "app/verification/rekey/manual_rekey_fixture.h"

#include "../../../kit/kit_test_support.h"
#include "../fixture_description.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using app::verification::invalidManualRekeyFixture;
using app::verification::missingManualRekeyFixture;

constexpr char variable[] = "APP_CONNECTION_FIXTURE_INFO";

class ManualRekeyFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(folder / "user") << "key";
        std::ofstream(sibling / "user") << "key";
    }
    void TearDown() override { ::unsetenv(variable); }

    // The description in `where` with these members over a valid one (a null member removes it).
    static void describe(const kit_test::TemporaryFolder &where, const kit::Json &members,
                         const kit_test::TemporaryFolder &keyFolder)
    {
        kit::Json document = {
            {"port", 2222}, {"privateKeyPath", (keyFolder / "user").string()}, {"fingerprint", "SHA256:abc"}};
        for (const auto &[key, value] : members.items()) {
            if (value.is_null())
                document.erase(key);
            else
                document[key] = value;
        }
        app_test::describeFixture(where.path(), document, variable);
    }

    static std::string outcome()
    {
        return app_test::portOrSentence(app::verification::readManualRekeyFixture);
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    // "<folder>-XXXXXX": its name begins with the fixture folder's.
    kit_test::TemporaryFolder sibling{folder.path().string() + "-"};
};

TEST_F(ManualRekeyFixtureTest, PortsAndTheKeysFolderAreJudgedWithTheInvalidSentence)
{
    const struct {
        const char *name;
        kit::Json members;
        bool keyInSibling;
        std::string expected;
    } cases[] = {
        {"port 1", {{"port", 1}}, false, "port 1"},
        {"port 65535", {{"port", 65535}}, false, "port 65535"},
        {"port 0", {{"port", 0}}, false, invalidManualRekeyFixture},
        {"port 65536", {{"port", 65536}}, false, invalidManualRekeyFixture},
        {"a key in a sibling folder", kit::Json::object(), true, invalidManualRekeyFixture},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        describe(folder, c.members, c.keyInSibling ? sibling : folder);
        EXPECT_EQ(outcome(), c.expected);
    }
}

TEST_F(ManualRekeyFixtureTest, AMissingFingerprintFailsWithTheDecodersOwnSentence)
{
    describe(folder, {{"fingerprint", nullptr}}, folder);
    const std::string sentence = outcome();
    EXPECT_NE(sentence.find("fingerprint"), std::string::npos) << sentence;
    EXPECT_NE(sentence, invalidManualRekeyFixture);
    EXPECT_NE(sentence, missingManualRekeyFixture);
}

TEST_F(ManualRekeyFixtureTest, NoVariableOrAFolderOutsideThePrefixIsMissing)
{
    EXPECT_EQ(outcome(), missingManualRekeyFixture);
    // Under the temporary root, yet no host-key folder.
    kit_test::TemporaryFolder elsewhere{std::string(TIDEWELL_TEMPORARY_ROOT) + "/manual-rekey-test-"};
    describe(elsewhere, kit::Json::object(), elsewhere);
    EXPECT_EQ(outcome(), missingManualRekeyFixture);
    // A link in a host-key folder to that file is judged where it leads.
    std::filesystem::create_symlink(elsewhere / "fixture.json", folder / "linked.json");
    ::setenv(variable, (folder / "linked.json").c_str(), 1);
    EXPECT_EQ(outcome(), missingManualRekeyFixture);
}

} // namespace

/*
 * The pinned host-key scenario's fixture rule and decoy pin, without a server: where the key may
 * lie relative to the fixture folder, which fixture paths are refused before the file is read,
 * and the decoy's fixed form.
 */
#include "app/verification/hostkeys/host_key_pin_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"
#include "kit/trust/key_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace app::verification;

TEST(HostKeyPinFixtureTest, TheKeyMustLieBelowTheFolderAndSpellItselfPlainly)
{
    const std::string folder = std::string(kHostKeysFixturePrefix) + "abc123";
    const struct {
        const char *name;
        std::string key;
        bool accepted;
    } cases[] = {
        {"directly in the folder", folder + "/user", true},
        {"in a subfolder", folder + "/keys/user", true},
        {"a sibling that shares the name", folder + "-other/user", false},
        {"the folder itself", folder, false},
        {"the folder and a slash", folder + "/", false},
        {"out through ..", folder + "/../elsewhere/user", false},
        {"a . component", folder + "/./user", false},
        {"an empty component", folder + "//user", false},
        {"a carriage return", folder + "/user\r", false},
        {"a line feed", folder + "/us\ner", false},
        {"a NUL", folder + std::string("/user\0x", 7), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pinKeyIsPrivate(c.key, folder), c.accepted) << c.name;
}

TEST(HostKeyPinFixtureTest, TheDecoyHasTheFormOfARealPinAndIsStable)
{
    const std::string decoy = decoyPin();
    EXPECT_EQ(decoy.size(), 50u);
    EXPECT_TRUE(decoy.starts_with("SHA256:"));
    EXPECT_EQ(decoy.find('='), std::string::npos);
    EXPECT_EQ(decoy, decoyPin());
    // 43 characters of one repeated 3-byte group: equal bytes throughout.
    const std::string digest = decoy.substr(7);
    EXPECT_EQ(digest.substr(0, 4), digest.substr(4, 4));
    const std::vector<std::uint8_t> blob{0, 0, 0, 11, 's', 's', 'h', '-', 'e', 'd', '2', '5', '5', '1', '9'};
    EXPECT_NE(decoy, kit::sha256Fingerprint(blob));
}

class HostKeyPinFixtureFileTest : public testing::Test {
protected:
    void TearDown() override { ::unsetenv(pinFixtureVariable); }

    fs::path describe(const std::string &key) const
    {
        const kit::Json document = {{"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}};
        const fs::path file = folder / "fixture.json";
        std::ofstream(file) << document.dump();
        return file;
    }

    static std::string outcome(const std::string &named)
    {
        ::setenv(pinFixtureVariable, named.c_str(), 1);
        try {
            const PinFixture fixture = readPinFixture();
            return fixture.folder + " " + fixture.privateKeyPath;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{kHostKeysFixturePrefix};
    kit_test::TemporaryFolder elsewhere{std::string(TIDEWELL_TEMPORARY_ROOT) + "/kestrune-elsewhere-"};
};

TEST_F(HostKeyPinFixtureFileTest, TheFixturePathAndItsKeyAreJudgedWithTheirSentences)
{
    const std::string key = (folder / "user").string();
    const fs::path file = describe(key);
    EXPECT_EQ(outcome(file), folder.path().string() + " " + key);
    ::unsetenv(pinFixtureVariable);
    try {
        readPinFixture();
        ADD_FAILURE() << "an unset variable was accepted";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), missingPinFixture);
    }
    // Another scenario's folder, and the host-key prefix reached through "..".
    const fs::path outside = elsewhere / "fixture.json";
    fs::copy_file(file, outside);
    EXPECT_EQ(outcome(outside), missingPinFixture);
    EXPECT_EQ(outcome((folder / ".." / folder.path().filename() / "fixture.json").string()),
              missingPinFixture);
    describe(folder.path().string() + "-other/user");
    EXPECT_EQ(outcome(file), pinKeyNotPrivate);
    describe(key + "\n");
    EXPECT_EQ(outcome(file), pinKeyNotPrivate);
}

} // namespace

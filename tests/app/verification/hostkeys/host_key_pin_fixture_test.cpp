/*
 * The pinned host-key scenario's fixture rule and decoy pin, without a server: where the key may
 * lie relative to the fixture folder, which fixture paths are refused before the file is read,
 * also by the host-key order scenario with its own sentences, and the decoy's fixed form.
 */
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/host_key_order_frame.h"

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

    // The description with the key, less the member `without` when one is named.
    fs::path describe(const std::string &key, const char *without = nullptr) const
    {
        kit::Json document = {{"port", 2222}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}};
        if (without)
            document.erase(without);
        const fs::path file = folder / "fixture.json";
        std::ofstream(file) << document.dump();
        return file;
    }

    static std::string outcome(const std::string &named, PinFixture (*read)() = readPinFixture)
    {
        ::setenv(pinFixtureVariable, named.c_str(), 1);
        try {
            const PinFixture fixture = read();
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

TEST_F(HostKeyPinFixtureFileTest, TheOrderScenarioRefusesWithItsOwnSentences)
{
    const std::string key = (folder / "user").string();
    const fs::path file = describe(key);
    EXPECT_EQ(outcome(file, readHostKeyOrderFixture), folder.path().string() + " " + key);
    const struct {
        const char *name;
        std::string path;
    } refused[] = {
        {"directly under the root", std::string(TIDEWELL_TEMPORARY_ROOT) + "/fixture.json"},
        {"out of the prefix through ..", folder.path().string() + "/../../etc/f"},
        {"an empty component", folder.path().string() + "//fixture.json"},
        {"a line feed", file.string() + "\n"},
    };
    for (const auto &c : refused)
        EXPECT_EQ(outcome(c.path, readHostKeyOrderFixture), missingHostKeyOrderFixture) << c.name;
    for (const std::string &bad :
         {key + "\r", folder.path().string() + "-other/user", std::string("/etc/key")}) {
        describe(bad);
        EXPECT_EQ(outcome(file, readHostKeyOrderFixture), hostKeyOrderKeyNotPrivate) << bad;
    }
    for (const char *member : {"port", "privateKeyPath", "fingerprint"}) {
        const std::string refusal = outcome(describe(key, member), readHostKeyOrderFixture);
        EXPECT_NE(refusal.find(member), std::string::npos) << refusal;
    }
}

} // namespace

/*
 * What the live host-key checks take from their fixture, without a server: the file's size and
 * where it really lies, the port range and the key kept directly in the fixture's own folder,
 * each refused with its sentence, and the key path handed on as written.
 */
#include "app/verification/hostkeys/live_host_key_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using app::verification::readLiveHostFixture;

constexpr char storage[] = "Live SSH fixtures must use private temporary storage";
constexpr char destination[] = "Invalid live SSH fixture destination or key";

class LiveHostFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(folder / "sub");
        for (const fs::path &key : {folder / "user", folder / "sub" / "user", sibling / "user"})
            std::ofstream(key) << "key";
        fs::create_symlink(folder / "user", folder / "alias");
        fs::create_symlink(sibling / "user", folder / "linked-out");
    }
    void TearDown() override { ::unsetenv(app::verification::liveHostKeyFixtureVariable); }

    // The description in `where` with these members over a valid one, padded with blanks to
    // `size` bytes when given, and named by the variable through `named` (the file itself when
    // empty).
    void describe(const kit::Json &members, std::size_t size = 0, const fs::path &where = {},
                  const fs::path &named = {})
    {
        kit::Json document = {
            {"port", 2222}, {"privateKeyPath", (folder / "user").string()}, {"fingerprint", "SHA256:abc"}};
        for (const auto &[key, value] : members.items())
            document[key] = value;
        std::string text = document.dump();
        if (size > text.size())
            text.append(size - text.size(), ' ');
        const fs::path file = (where.empty() ? folder.path() : where) / "fixture.json";
        std::ofstream(file) << text;
        ::setenv(app::verification::liveHostKeyFixtureVariable, (named.empty() ? file : named).c_str(), 1);
    }

    // The port and key read, or the sentence of what was thrown.
    static std::string outcome()
    {
        try {
            const auto fixture = readLiveHostFixture();
            return std::to_string(fixture.port) + " " + fixture.privateKeyPath;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    std::string accepted(int port, const fs::path &key) const
    {
        return std::to_string(port) + " " + key.string();
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder sibling{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder elsewhere{"/tmp/kestrune-elsewhere-"};
};

TEST_F(LiveHostFixtureTest, TheDescriptionsPortAndKeyAreJudgedWithTheirSentences)
{
    using namespace std::string_literals;
    const std::string key = (folder / "user").string();
    const struct {
        const char *name;
        kit::Json members;
        std::string expected;
    } cases[] = {
        {"the lowest port", {{"port", 1}}, accepted(1, key)},
        {"the highest port", {{"port", 65535}}, accepted(65535, key)},
        {"port 0", {{"port", 0}}, destination},
        {"port 65536", {{"port", 65536}}, destination},
        {"a key linked within the folder, kept as written",
         {{"privateKeyPath", (folder / "alias").string()}},
         accepted(2222, folder / "alias")},
        {"a key in a subfolder", {{"privateKeyPath", (folder / "sub" / "user").string()}}, destination},
        {"a key in a sibling folder", {{"privateKeyPath", (sibling / "user").string()}}, destination},
        {"a key linked out of the folder",
         {{"privateKeyPath", (folder / "linked-out").string()}},
         destination},
        {"a missing key", {{"privateKeyPath", (folder / "absent").string()}}, destination},
        {"a key with a line feed", {{"privateKeyPath", key + "\n"}}, destination},
    };
    for (const auto &c : cases) {
        describe(c.members);
        EXPECT_EQ(outcome(), c.expected) << c.name;
    }
    for (const char *member : {"port", "privateKeyPath", "fingerprint"}) {
        describe({{member, kit::Json::array()}});
        EXPECT_NE(outcome().find(member), std::string::npos) << "a wrong type for " << member;
    }
}

TEST_F(LiveHostFixtureTest, TheFileIsJudgedBySizeAndByWhereItReallyLies)
{
    kit_test::TemporaryFolder links{"/tmp/kestrune-links-"};
    fs::create_symlink(folder / "fixture.json", links / "into.json");
    fs::create_symlink(elsewhere / "fixture.json", folder / "out.json");
    kit_test::TemporaryFolder varTmp{"/var/tmp/tidewell-hostkeys-"};
    const std::string key = (folder / "user").string();
    const struct {
        const char *name;
        std::size_t size;
        fs::path where;
        fs::path named;
        std::string expected;
    } cases[] = {
        {"4095 bytes", 4095, {}, {}, accepted(2222, key)},
        {"4096 bytes", 4096, {}, {}, "Invalid live SSH fixture"},
        {"a link into the prefix", 0, {}, links / "into.json", accepted(2222, key)},
        {"a link out of it", 0, elsewhere.path(), folder / "out.json", storage},
        {"a folder under /var/tmp", 0, varTmp.path(), {}, storage},
    };
    for (const auto &c : cases) {
        describe(kit::Json::object(), c.size, c.where, c.named);
        EXPECT_EQ(outcome(), c.expected) << c.name;
    }
    ::unsetenv(app::verification::liveHostKeyFixtureVariable);
    EXPECT_EQ(outcome(), "Live host-key fixture missing");
}

} // namespace

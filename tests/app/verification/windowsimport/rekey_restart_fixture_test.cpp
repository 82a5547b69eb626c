/*
 * The imported rekey Restart's fixture without a server, as a table: a description outside a
 * private host-key folder is missing; a port out of range, or a key that leaves the fixture's
 * folder (lying elsewhere, spelled out with "/../", or behind a link) is invalid. Paths are
 * judged where they resolve to, so no prefix test on the text can be fooled.
 */
#include "app/verification/windowsimport/rekey_restart_import.h"

#include "../../../kit/kit_test_support.h"
#include "../fixture_description.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using app::verification::invalidRestartFixture;
using app::verification::missingRestartFixture;

constexpr char variable[] = "APP_CONNECTION_FIXTURE_INFO";

class RestartFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(folder / "user") << "key";
        std::ofstream(elsewhere / "user") << "key";
        std::filesystem::create_symlink(elsewhere / "user", folder / "linked-user");
    }
    void TearDown() override { ::unsetenv(variable); }

    // The description in `where` naming this port and key.
    static void describe(const kit_test::TemporaryFolder &where, int port, const std::string &key)
    {
        app_test::describeFixture(
            where.path(), {{"port", port}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}}, variable);
    }

    static std::string outcome() { return app_test::portOrSentence(app::verification::readRestartFixture); }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    // Under the temporary root, yet no host-key folder.
    kit_test::TemporaryFolder elsewhere{std::string(TIDEWELL_TEMPORARY_ROOT) + "/rekey-restart-test-"};
};

TEST_F(RestartFixtureTest, EachRefusalHasItsSentence)
{
    const std::string key = (folder / "user").string();
    const std::string outside = (elsewhere / "user").string();
    const std::string upAndOut =
        folder.path().string() + "/../" + elsewhere.path().filename().string() + "/user";
    const struct {
        const char *name;
        const kit_test::TemporaryFolder *where; // none: no variable at all
        int port;
        std::string key;
        std::string expected;
    } cases[] = {
        {"no variable", nullptr, 2222, key, missingRestartFixture},
        {"a folder outside the prefix", &elsewhere, 2222, outside, missingRestartFixture},
        {"port 0", &folder, 0, key, invalidRestartFixture},
        {"port 65536", &folder, 65536, key, invalidRestartFixture},
        {"a key outside the folder", &folder, 2222, outside, invalidRestartFixture},
        {"a key spelled out with /../", &folder, 2222, upAndOut, invalidRestartFixture},
        {"a link out of the folder", &folder, 2222, (folder / "linked-user").string(), invalidRestartFixture},
        {"port 1 and a key inside", &folder, 1, key, "port 1"},
        {"port 65535", &folder, 65535, key, "port 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv(variable);
        if (c.where)
            describe(*c.where, c.port, c.key);
        EXPECT_EQ(outcome(), c.expected);
    }
}

} // namespace

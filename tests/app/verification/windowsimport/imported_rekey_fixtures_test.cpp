/*
 * The login fixtures of the imported rekey scenarios (the Restart and the rekey limits) without a
 * server, as one table for each reader with its own sentences: a description outside a
 * private host-key folder is missing; a port out of range, or a key that leaves the fixture's
 * folder (lying elsewhere, spelled out with "/../", or behind a link) is invalid. Paths are
 * judged where they resolve to, so no prefix test on the text can be fooled.
 */
#include "app/verification/windowsimport/rekey_restart_import.h"
#include "app/verification/windowsimport/windows_rekey_import.h"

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

constexpr char fixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";

struct FixtureReader {
    const char *name;
    app::verification::LoginFixture (*read)();
    const char *missing;
    const char *invalid;
};

const FixtureReader rekeyFixtureReaders[] = {
    {"Restart", app::verification::readRestartFixture, app::verification::missingRestartFixture,
     app::verification::invalidRestartFixture},
    {"RekeyLimits", app::verification::windows_rekey::readFixture,
     app::verification::windows_rekey::missingFixture, app::verification::windows_rekey::invalidFixture},
};

class ImportedRekeyFixtureTest : public testing::TestWithParam<FixtureReader> {
protected:
    void SetUp() override
    {
        std::ofstream(folder / "user") << "key";
        std::ofstream(elsewhere / "user") << "key";
        std::filesystem::create_symlink(elsewhere / "user", folder / "linked-user");
    }
    void TearDown() override { ::unsetenv(fixtureVariable); }

    // The description in `where` naming this port and key.
    static void describe(const kit_test::TemporaryFolder &where, int port, const std::string &key)
    {
        app_test::describeFixture(where.path(),
                                  {{"port", port}, {"privateKeyPath", key}, {"fingerprint", "SHA256:abc"}},
                                  fixtureVariable);
    }

    static std::string outcome() { return app_test::portOrSentence(GetParam().read); }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    // Under the temporary root, yet no host-key folder.
    kit_test::TemporaryFolder elsewhere{std::string(TIDEWELL_TEMPORARY_ROOT) + "/imported-rekey-test-"};
};

TEST_P(ImportedRekeyFixtureTest, EachRefusalHasItsSentence)
{
    const std::string missing = GetParam().missing;
    const std::string invalid = GetParam().invalid;
    const std::string key = (folder / "user").string();
    const std::string outside = (elsewhere / "user").string();
    const std::string upAndOut =
        folder.path().string() + "/../" + elsewhere.path().filename().string() + "/user";
    const struct {
        const char *name;
        const kit_test::TemporaryFolder *where; // none: no fixtureVariable at all
        int port;
        std::string key;
        std::string expected;
    } cases[] = {
        {"no fixtureVariable", nullptr, 2222, key, missing},
        {"a folder outside the prefix", &elsewhere, 2222, outside, missing},
        {"port 0", &folder, 0, key, invalid},
        {"port 65536", &folder, 65536, key, invalid},
        {"a key outside the folder", &folder, 2222, outside, invalid},
        {"a key spelled out with /../", &folder, 2222, upAndOut, invalid},
        {"a link out of the folder", &folder, 2222, (folder / "linked-user").string(), invalid},
        {"port 1 and a key inside", &folder, 1, key, "port 1"},
        {"port 65535", &folder, 65535, key, "port 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv(fixtureVariable);
        if (c.where)
            describe(*c.where, c.port, c.key);
        EXPECT_EQ(outcome(), c.expected);
    }
    // A fixtureVariable that starts with a host-key folder but climbs out of it.
    describe(elsewhere, 2222, outside);
    const std::string climbing =
        folder.path().string() + "/../" + elsewhere.path().filename().string() + "/fixture.json";
    ::setenv(fixtureVariable, climbing.c_str(), 1);
    EXPECT_EQ(outcome(), missing);
}

INSTANTIATE_TEST_SUITE_P(Readers, ImportedRekeyFixtureTest, testing::ValuesIn(rekeyFixtureReaders),
                         [](const testing::TestParamInfo<FixtureReader> &info) { return info.param.name; });

} // namespace

/*
 * The start of the cached host-key import in this process over a real model: a fixture that is
 * refused writes neither the export nor the trust file, and an accepted one seeds both (the
 * trust file private in a private folder) before its review, which made-up keys fail.
 */
#include "app/verification/hostkeys/host_key_cache_import.h"

#include "../snapshots/snapshot_suite_fixture.h"
#include "../../model/fake_helper.h"
#include "../../../kit/kit_test_support.h"

#include "app/application/app_model.h"
#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class HostKeyCacheImportTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
    }

    // The start's error with a fixture of these cache lines and this conflict line.
    std::string startWith(const std::string &thirdCache, const std::string &conflict)
    {
        const kit::Json members = {
            {"port", 2222},
            {"privateKeyPath", "/tmp/key"},
            {"fingerprint", "SHA256:f0"},
            {"caches", {"a@22:one 0x1", "b@22:two 0x2", thirdCache, "d@22:four 0x4", "e@22:five 0x5"}},
            {"fingerprints", {"SHA256:f0", "SHA256:f1", "SHA256:f2", "SHA256:f3", "SHA256:f4"}},
            {"conflict", conflict}};
        std::ofstream(folder / "fixture.json") << members.dump();
        const app_test::ScopedVariable variable(app::verification::hostKeyCacheFixtureVariable,
                                                (folder / "fixture.json").string());
        std::string error = "(none)";
        run([&error](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                co_await app::verification::startHostKeyCacheImport(model, directory, sleep);
            } catch (const std::exception &thrown) {
                error = thrown.what();
            }
        });
        return error;
    }

    fs::path exportFile() const { return kestrune->model().dataFolder() / "Host keys.reg"; }
    fs::path trustFile() const { return kestrune->model().storageDirectory() / "sshhostkeys"; }

    static unsigned modeOf(const fs::path &path)
    {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
};

TEST_F(HostKeyCacheImportTest, ARefusedCacheLineWritesNeitherFile)
{
    EXPECT_EQ(startWith("c@22:three 0x3\n\"x\"=\"y\"", "d@22:four 0x9"), "Invalid cache fixture");
    EXPECT_EQ(startWith("c@22:three 0x3", "d@22:four 0x9\nevil@22:host 0x1"), "Invalid cache fixture");
    EXPECT_FALSE(fs::exists(exportFile()));
    EXPECT_FALSE(fs::exists(trustFile()));
}

TEST_F(HostKeyCacheImportTest, AnAcceptedFixtureIsSeededPrivatelyBeforeItsReview)
{
    const std::string error = startWith("c@22:three 0x3", "d@22:four 0x9");
    EXPECT_NE(error, "(none)") << "made-up keys pass no review";
    EXPECT_TRUE(fs::is_regular_file(exportFile()));
    std::ifstream trust(trustFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trust), {}),
              "d@22:four 0x9\nc@22:three 0x3\nlegacy@22:untouched opaque\n");
    EXPECT_EQ(modeOf(trustFile()), 0600u);
    EXPECT_EQ(modeOf(kestrune->model().storageDirectory()), 0700u);
}

} // namespace

/*
 * The literal-name suites in this process, without a fixture: only "1" selects the upload
 * layout, which fills the form with its sample paths on a host never contacted and takes its two
 * captures with nothing made and no window opened; any other value, or none, takes the main road,
 * which, like the download suite, stops at the fixture before it makes anything.
 */
#include "../../model/fake_helper.h"
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/wildcard_downloads.h"
#include "app/verification/transfers/wildcard_names.h"
#include "app/verification/transfers/wildcard_uploads.h"

#include "kit/base/profile_error.h"

namespace {

using app_test::withSidecars;

class WildcardSuitesTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
    }

    using Suite = std::function<app::Task<>(app::AppModel &, std::string, app::WaitSleep)>;

    // Runs the suite; answers the sentence it stopped with, or none.
    std::optional<std::string> runSuite(const Suite &suite)
    {
        std::optional<std::string> failure;
        output = run([&](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> running = suite(model, std::move(directory), std::move(sleep));
                co_await running;
            } catch (const kit::ProfileError &error) {
                failure = error.message();
            }
        });
        return failure;
    }

    static Suite uploads(std::optional<std::string> layoutOnly)
    {
        return [layoutOnly](app::AppModel &model, std::string directory, app::WaitSleep sleep) {
            return app::verification::runWildcardUploadSnapshots(model, std::move(directory), layoutOnly,
                                                                 std::move(sleep));
        };
    }

    // Nothing of either tree was made in the data folder.
    bool noLocalRoot() const
    {
        return !std::filesystem::exists(kestrune->model().dataFolder() /
                                        std::string(app::verification::wildcard::localRoot));
    }

    std::string output;
};

TEST_F(WildcardSuitesTest, OnlyOneSelectsTheLayoutWhichTakesTwoCapturesAndMakesNothing)
{
    const app_test::ScopedVariable unset("APP_CONNECTION_FIXTURE_INFO", std::nullopt);
    EXPECT_EQ(runSuite(uploads("1")), std::nullopt) << output;
    const std::vector<std::string> images{"literal-upload-file-light.png", "literal-upload-file-dark.png"};
    EXPECT_EQ(capturedNames(output), images) << output;
    EXPECT_EQ(names(), withSidecars(images));

    const app::AppModel &model = kestrune->model();
    ASSERT_NE(model.transferController(), nullptr);
    const app::FileTransferModel &form = model.transferController()->model();
    namespace sample = app::verification::wildcard::upload;
    EXPECT_EQ(form.profile().host, app::verification::decoyHost);
    EXPECT_EQ(form.profile().username, "test");
    EXPECT_EQ(form.direction(), kit::TransferDirection::upload);
    EXPECT_EQ(form.localFile(), std::filesystem::path(std::string(sample::layoutSource)));
    EXPECT_EQ(form.remotePath(), sample::layoutDestination);
    EXPECT_EQ(form.message(), "Layout-only fixture; no source is opened and no connection starts.");
    EXPECT_TRUE(model.terminalWindows().empty());
    EXPECT_FALSE(std::filesystem::exists(std::string(sample::layoutSource)));
    EXPECT_TRUE(noLocalRoot());
}

TEST_F(WildcardSuitesTest, EveryOtherValueAndTheDownloadsStopAtTheMissingFixtureBeforeMakingAnything)
{
    const app_test::ScopedVariable unset("APP_CONNECTION_FIXTURE_INFO", std::nullopt);
    const Suite downloads = [](app::AppModel &model, std::string directory, app::WaitSleep sleep) {
        return app::verification::runWildcardDownloadSnapshots(model, std::move(directory), std::move(sleep));
    };
    const struct {
        const char *label;
        Suite suite;
        const char *sentence;
    } cases[] = {
        {"true", uploads("true"), "Missing private literal-upload fixture"},
        {"0", uploads("0"), "Missing private literal-upload fixture"},
        {"unset", uploads(std::nullopt), "Missing private literal-upload fixture"},
        {"downloads", downloads, "Missing private wildcard-name fixture"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(runSuite(c.suite), c.sentence);
        EXPECT_TRUE(capturedNames(output).empty()) << output;
        EXPECT_TRUE(names().empty()) << "the folder alone";
        EXPECT_EQ(kestrune->model().transferController(), nullptr);
        EXPECT_TRUE(noLocalRoot());
    }
}

} // namespace

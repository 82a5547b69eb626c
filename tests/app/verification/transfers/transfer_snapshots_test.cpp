/*
 * The transfer snapshot suite in this process: "transfers-ui" fills the File Transfer window
 * with its sample values and takes the four captures in their order, each with that window
 * active after its settle, the names lower-cased from the directions' raw values; "transfers"
 * and "transfers-auth" without a fixture fail their first check before any capture or any file.
 */
#include "../../model/fake_helper.h"
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/verification/transfers/transfer_snapshots.h"

#include "kit/base/profile_error.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

class TransferSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        atPause = [this](std::chrono::milliseconds pause) {
            pauses.push_back(pause);
            if (pause == 300ms) {
                QWidget *active = QApplication::activeWindow();
                activeTitles.push_back(active ? active->windowTitle().toStdString() : "(none)");
            }
        };
    }

    // Runs the suite for `suite`; answers the sentence it stopped with, or none.
    std::optional<std::string> runSuite(const std::string &suite)
    {
        std::optional<std::string> failure;
        output = run([&](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> running = app::verification::runTransferSnapshots(model, directory, suite, sleep);
                co_await running;
            } catch (const kit::ProfileError &error) {
                failure = error.message();
            }
        });
        return failure;
    }

    std::string output;
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::string> activeTitles;
};

TEST_F(TransferSnapshotsTest, TheWindowOnlyKeyCapturesTheSampleFormInBothDirectionsAndAppearances)
{
    EXPECT_EQ(runSuite("transfers-ui"), std::nullopt) << output;
    const std::vector<std::string> images{"transfer-upload-light.png", "transfer-upload-dark.png",
                                          "transfer-download-light.png", "transfer-download-dark.png"};
    EXPECT_EQ(capturedNames(output), images) << output;
    EXPECT_EQ(names(), withSidecars(images));
    EXPECT_EQ(activeTitles, std::vector<std::string>(4, "File Transfer \u2014 Kestrune"));
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 50ms), 2) << "one after each direction";

    app::AppModel &model = kestrune->model();
    ASSERT_NE(model.transferController(), nullptr);
    const app::FileTransferModel &form = model.transferController()->model();
    EXPECT_EQ(form.profile().name, "SFTP fixture");
    EXPECT_TRUE(form.profile().host.ends_with(".example.com")) << form.profile().host;
    EXPECT_EQ(form.profile().username, "fixture");
    EXPECT_EQ(form.session(), nullptr);
    EXPECT_EQ(form.localFile(), std::filesystem::path("/tmp/disposable transfer file.txt"));
    EXPECT_EQ(form.remotePath(), "/home/fixture/disposable transfer file.txt");
    EXPECT_EQ(form.message(), "Ready. Configure SSH, choose files, then start the transfer.");
    EXPECT_EQ(form.direction(), kit::TransferDirection::download);
    EXPECT_TRUE(model.terminalWindows().empty());
}

TEST_F(TransferSnapshotsTest, TheChecksFailBeforeAnyCaptureWithoutAFixture)
{
    const app_test::ScopedVariable unset("APP_CONNECTION_FIXTURE_INFO", std::nullopt);
    const struct {
        const char *suite;
        const char *sentence;
    } cases[] = {
        {"transfers", "Missing private transfer fixture"},
        {"transfers-auth", "Missing private password transfer fixture"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suite);
        EXPECT_EQ(runSuite(c.suite), c.sentence);
        EXPECT_TRUE(capturedNames(output).empty()) << output;
        EXPECT_TRUE(names().empty()) << "the folder alone";
        EXPECT_EQ(output.find("PASS"), std::string::npos) << output;
        EXPECT_EQ(kestrune->model().transferController(), nullptr);
        EXPECT_TRUE(kestrune->model().terminalWindows().empty());
    }
}

} // namespace

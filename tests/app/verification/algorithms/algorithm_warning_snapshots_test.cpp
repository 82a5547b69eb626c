/*
 * The algorithm-warning sheet pictures in this process with their real fake helpers: the plain
 * and cached-key sheets in both appearances and the dark cached-key one settled, each showing
 * its own kind with the fixture's server; each session is stopped unanswered; a sheet that never
 * shows ends the captures with the sheet error.
 */
#include "app/verification/algorithms/algorithm_warning_snapshots.h"

#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

class AlgorithmWarningSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // The pauses before each capture are where the sheet is looked at.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 1500ms && pause != 1200ms)
                return;
            app::TerminalWindowController *controller = kestrune->model().terminalController();
            app::PromptSheet *sheet = controller ? controller->verificationPrompts().alert() : nullptr;
            shown.push_back(sheet ? sheet->message().toStdString() + " | " +
                                        sheet->informativeText().toStdString()
                                  : "(no sheet)");
        };
    }

    std::string runSuite(std::optional<std::string> *error = nullptr)
    {
        realPolls = true;
        return run([error](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> capturing =
                    app::verification::captureAlgorithmWarningSheets(model, directory, sleep);
                co_await capturing;
            } catch (const kit::ProfileError &thrown) {
                if (error)
                    *error = thrown.message();
            }
        });
    }

    std::vector<std::string> shown;
};

TEST_F(AlgorithmWarningSnapshotsTest, CapturesBothKindsInEachAppearanceAndTheDarkCachedKeySettled)
{
    const std::string out = runSuite();

    const std::vector<std::string> images{
        "algorithm-warning-algorithm-light.png", "algorithm-warning-cached-key-light.png",
        "algorithm-warning-algorithm-dark.png", "algorithm-warning-cached-key-dark.png",
        "algorithm-warning-cached-key-dark-settled.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    const std::vector<std::string> kinds{"SSH algorithm warning", "Weak cached SSH host key",
                                         "SSH algorithm warning", "Weak cached SSH host key",
                                         "Weak cached SSH host key"};
    ASSERT_EQ(shown.size(), kinds.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].rfind(kinds[i] + " | Server: algorithm-fixture.example.com:22\n", 0), 0u)
            << shown[i];
    }
    EXPECT_EQ(kestrune->model().terminalWindows().size(), 4u);
    for (const auto &controller : kestrune->model().terminalWindows()) {
        const app::TerminalSession &session = controller->workspace().session();
        EXPECT_FALSE(session.isRunning());
        EXPECT_EQ(app::verification::engineText(session).find("WARNING_REPLY"), std::string::npos);
    }
}

TEST_F(AlgorithmWarningSnapshotsTest, ASheetThatNeverShowsEndsTheCapturesWithTheSheetError)
{
    hideTerminalWindowAtEachPause();
    std::optional<std::string> error;
    const std::string out = runSuite(&error);

    EXPECT_EQ(error, "Native algorithm warning missing");
    EXPECT_TRUE(capturedNames(out).empty()) << out;
    EXPECT_TRUE(shown.empty());
}

} // namespace

/*
 * The "branding" suite in this process: the windows it photographs in their order in both
 * appearances, each the active window when taken and closed after it (the About panel too); the
 * terminal banner read back from the session; the second terminal capture reusing the first
 * one's window; and an existing output folder reused without a word.
 */
#include "app/verification/snapshots/branding_snapshots.h"

#include "snapshot_suite_fixture.h"

#include "app/agent/managed_agent_controller.h"
#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

class BrandingSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // The capture settles for 150 ms once its window is active, right before the image.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 150ms)
                return;
            QWidget *active = QApplication::activeWindow();
            activeTitles.push_back(active ? active->windowTitle().toStdString() : "(none)");
        };
    }

    // The whole suite's captures.
    std::string runAll()
    {
        const auto captures = [](app::AppModel &m, std::string directory,
                                 app::WaitSleep sleep) -> app::Task<> {
            auto capturing = app::verification::captureBrandingWindows(m, directory, sleep);
            co_await capturing;
        };
        return run(captures);
    }

    std::vector<std::string> activeTitles;
};

TEST_F(BrandingSnapshotsTest, CapturesEachBrandedWindowActiveInBothAppearances)
{
    const std::string out = runAll();

    std::vector<std::string> images;
    for (const char *appearance : {"light", "dark"})
        for (const char *stem :
             {"configuration", "authentication", "agent", "keys", "transfer", "terminal", "about"})
            images.push_back(std::string(stem) + "-" + appearance + ".png");
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));

    app::AppModel &model = kestrune->model();
    ASSERT_EQ(model.terminalWindows().size(), 1u) << "the dark pass reuses the light pass's";
    const std::string configuration = kestrune->configurationWindow().windowTitle().toStdString();
    const std::string terminal = model.terminalController()->window()->windowTitle().toStdString();
    const std::vector<std::string> pass{configuration,
                                        configuration,
                                        "SSH Agent \u2014 Kestrune",
                                        "SSH Keys \u2014 Kestrune",
                                        "File Transfer \u2014 Kestrune",
                                        terminal,
                                        "About Kestrune"};
    ASSERT_EQ(activeTitles.size(), 14u);
    for (std::size_t first : {std::size_t(0), std::size_t(7)})
        EXPECT_EQ(std::vector<std::string>(activeTitles.begin() + first, activeTitles.begin() + first + 7),
                  pass);
    // Closed after its capture: left open, this application-modal panel keeps key presses from
    // every other window of the process.
    EXPECT_TRUE(!model.aboutPanel() || !model.aboutPanel()->isVisible());
    EXPECT_EQ(model.category(), "Connection/SSH/Auth");
    ASSERT_NE(model.agentController(), nullptr);
    EXPECT_FALSE(model.agentController()->window().isVisible());
    ASSERT_NE(model.keyManagerController(), nullptr);
    EXPECT_FALSE(model.keyManagerController()->window().isVisible());
    EXPECT_EQ(model.transferController(), nullptr) << "the suite's window is its own";
}

TEST_F(BrandingSnapshotsTest, TheBannerGoesIntoOneTerminalWindowThatTheSecondCaptureReuses)
{
    app::AppModel &model = kestrune->model();
    QPointer<app::TerminalSession> first;
    const auto twice = [&](app::AppModel &m, std::string directory, app::WaitSleep sleep) -> app::Task<> {
        app::Task<> light =
            app::verification::captureTerminalBanner(m, directory + "/terminal-light.png", sleep);
        co_await light;
        first = m.session();
        app::Task<> dark =
            app::verification::captureTerminalBanner(m, directory + "/terminal-dark.png", sleep);
        co_await dark;
    };
    std::filesystem::create_directories(directory());
    const std::string out = run(twice);

    const std::vector<std::string> images{"terminal-light.png", "terminal-dark.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    ASSERT_EQ(model.terminalWindows().size(), 1u);
    app::TerminalWindowController *controller = model.terminalController();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->window()->isVisible());
    ASSERT_NE(model.session(), nullptr);
    EXPECT_NE(model.session(), first.data());
    if (first) {
        EXPECT_FALSE(first->isRunning());
    }
    EXPECT_FALSE(model.session()->hasChildProcess());
    EXPECT_TRUE(app::verification::engineText(*model.session())
                    .starts_with("Kestrune\nNative Linux terminal powered by Morva.\n"))
        << app::verification::engineText(*model.session());
    EXPECT_EQ(activeTitles.size(), 2u);
    for (const std::string &title : activeTitles)
        EXPECT_EQ(title, controller->window()->windowTitle().toStdString());
}

TEST_F(BrandingSnapshotsTest, AnExistingFolderIsReusedWithoutAMessage)
{
    std::filesystem::create_directories(directory());
    std::ofstream(directory() / "earlier.txt") << "kept";
    testing::internal::CaptureStderr();
    const std::string out = runAll();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(capturedNames(out).size(), 14u) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("SNAPSHOT ") && line.ends_with(" exit=0")) << line;
    // Only the platform's own notes may reach standard error.
    EXPECT_EQ(errors.find("SNAPSHOT"), std::string::npos) << errors;
    EXPECT_TRUE(names().contains("earlier.txt"));
}

} // namespace

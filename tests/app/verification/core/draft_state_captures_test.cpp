/*
 * A row of drafts captured on one configuration page in this process: light then dark for each
 * state in order, each capture taken of the page and draft its name says, and a frame that a
 * capture changes failing right after that capture.
 */
#include "app/verification/core/draft_state_captures.h"

#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"

#include <QWidget>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class DraftStateCapturesTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        makeRunFolders();
        // The capture's last settle is where the page is looked at.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 100ms)
                return;
            const app::AppModel &model = kestrune->model();
            seen.push_back(model.category() + " " + model.draft().host);
            if (onSettle)
                onSettle();
        };
    }

    static std::vector<app::verification::DraftState> states()
    {
        std::vector<app::verification::DraftState> row;
        for (const char *name : {"first", "second"})
            row.push_back(
                {name, kit::ConnectionProfile("", kit::ConnectionKind::ssh, std::string(name) + ".example",
                                              std::nullopt, "", "", 9600)});
        return row;
    }

    // The captures' output, and the error they end with ("none" when they pass).
    std::string capture(std::string &error)
    {
        error = "none";
        return run([&error](app::AppModel &model, std::string directory,
                            app::WaitSleep sleep) -> app::Task<> {
            try {
                co_await app::verification::captureDraftStates(model, directory, "Connection/SSH/Cipher",
                                                               "state-", states(),
                                                               {"No window", "Window resized"}, false, sleep);
            } catch (const std::exception &thrown) {
                error = thrown.what();
            }
        });
    }

    std::vector<std::string> seen;
    std::function<void()> onSettle;
};

TEST_F(DraftStateCapturesTest, EachStateIsCapturedLightThenDarkOnThePageWithItsDraft)
{
    kestrune->model().setCategory("Window");
    std::string error;
    const std::string output = capture(error);
    EXPECT_EQ(error, "none") << output;
    const std::vector<std::string> images{"state-first-light.png", "state-first-dark.png",
                                          "state-second-light.png", "state-second-dark.png"};
    EXPECT_EQ(capturedNames(output), images) << output;
    EXPECT_EQ(names(), app_test::withSidecars(images));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], std::string("Connection/SSH/Cipher ") +
                               (i < seen.size() / 2 ? "first" : "second") + ".example");
    EXPECT_FALSE(seen.empty());
}

TEST_F(DraftStateCapturesTest, AFrameChangedByACaptureFailsRightAfterIt)
{
    onSettle = [this] {
        QWidget *window = kestrune->model().configurationWindow();
        window->move(window->pos() + QPoint(7, 0));
        onSettle = nullptr;
    };
    std::string error;
    const std::string output = capture(error);
    EXPECT_EQ(error, "Window resized");
    EXPECT_EQ(capturedNames(output), std::vector<std::string>{"state-first-light.png"}) << output;
}

} // namespace

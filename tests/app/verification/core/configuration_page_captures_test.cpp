/*
 * A draft's configuration pages captured in this process: light then dark, each pass starting
 * again from the given draft in a configuration window shown afresh, each page's kind set before
 * its category, and each capture taken after its settle with the page and draft it names.
 */
#include "app/verification/core/configuration_page_captures.h"

#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ConfigurationPageCapturesTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // The settles are where the page is looked at.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 250ms && pause != 200ms)
                return;
            const app::AppModel &model = kestrune->model();
            const bool serial = model.draft().kind == kit::ConnectionKind::serial;
            seen.push_back(model.category() + (serial ? " serial " : " ssh ") + model.draft().host);
        };
    }

    std::vector<std::string> seen;
};

TEST_F(ConfigurationPageCapturesTest, EachPassStartsFromTheDraftAndEachPageIsCapturedAsItNamesIt)
{
    const app::verification::PageCapture pages[] = {
        {"Connection", "network", std::nullopt, 250ms},
        {"Connection", "serial", kit::ConnectionKind::serial, 200ms},
        {"Connection/SSH/TTY", "pty", std::nullopt, 250ms},
    };
    const kit::ConnectionProfile draft("", kit::ConnectionKind::ssh, "pages.example.com", std::nullopt, "",
                                       "", 9600);
    // Another draft and page left over from before the suite.
    kestrune->model().setDraft(
        kit::ConnectionProfile("", kit::ConnectionKind::raw, "left.example.com", std::nullopt, "", "", 9600));
    kestrune->model().setCategory("Window");
    const std::string output = run([&](app::AppModel &model, std::string directory, app::WaitSleep sleep) {
        return app::verification::captureConfigurationPages(model, directory, draft, pages, sleep);
    });

    const std::vector<std::string> images{"network-light.png", "serial-light.png", "pty-light.png",
                                          "network-dark.png",  "serial-dark.png",  "pty-dark.png"};
    EXPECT_EQ(capturedNames(output), images) << output;
    EXPECT_EQ(names(), app_test::withSidecars(images));
    const std::vector<std::string> pass{"Connection ssh pages.example.com",
                                        "Connection serial pages.example.com",
                                        "Connection/SSH/TTY serial pages.example.com"};
    std::vector<std::string> both = pass;
    both.insert(both.end(), pass.begin(), pass.end());
    EXPECT_EQ(seen, both);
}

} // namespace

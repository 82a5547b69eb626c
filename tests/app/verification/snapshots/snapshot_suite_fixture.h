/*
 * SnapshotSuiteTest: a picture suite's captures run in this process over a real KestruneApp in
 * a private APP_STORE world under the offscreen platform. Pauses only yield, except those of
 * 100 ms (the capture's last settle and the waits for something outside, such as a helper's
 * exit) and, when asked, the 20 ms polls, which are taken for real; a test may act at every
 * pause. The suite's lines are read
 * from standard output.
 */
#pragma once

#include "../../model/model_environment.h"

#include "app/shell/kestrune_app.h"
#include "app/tasks/bounded_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace app_test {

class SnapshotSuiteTest : public testing::Test {
protected:
    using Captures = std::function<app::Task<>(app::AppModel &, std::string, app::WaitSleep)>;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Makes the application (after the test's own set-up of the world), shows its configuration
    // window and waits until it is active.
    void startApplication();
    // The folders a scenario finds made when a run starts it: the data folder, and the snapshot
    // folder its caller makes.
    void makeRunFolders() const;
    // Runs the captures into directory() to their end; answers the standard output.
    std::string run(const Captures &captures);

    std::filesystem::path directory() const { return world.root() / "snapshots"; }
    std::set<std::string> names() const;
    // The images of "SNAPSHOT <path> exit=0" lines, in order, as names inside directory().
    std::vector<std::string> capturedNames(const std::string &output) const;

    ModelEnvironment world;
    std::unique_ptr<app::KestruneApp> kestrune;
    // From now on every pause first hides the current terminal window, which then gets no sheet.
    void hideTerminalWindowAtEachPause();

    // Called at every pause before it is taken.
    std::function<void(std::chrono::milliseconds)> atPause;
    // Also takes the 20 ms polls for real: a fake helper must start and its request arrive in
    // their time.
    bool realPolls = false;
};

// Each PNG's name with its sidecar's.
std::set<std::string> withSidecars(const std::vector<std::string> &images);

} // namespace app_test

/*
 * The picture-suite fixture (snapshot_suite_fixture.h).
 */
#include "snapshot_suite_fixture.h"

#include "../../qt_application.h"

#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "app/layout/grid_probes.h"
#include "app/tasks/task_sleeps.h"

#include <QApplication>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace app_test {

using namespace std::chrono_literals;

void SnapshotSuiteTest::SetUpTestSuite() { ensureApplication(); }

void SnapshotSuiteTest::SetUp() { app::GridProbes::forceEnabled(true); }

void SnapshotSuiteTest::TearDown()
{
    kestrune.reset();
    app::setApplicationAppearance(app::Appearance::light);
    app::GridProbes::forceEnabled(std::nullopt);
}

void SnapshotSuiteTest::startApplication()
{
    kestrune = std::make_unique<app::KestruneApp>();
    kestrune->showConfigurationWindow();
    ASSERT_TRUE(
        waitUntil([&] { return QApplication::activeWindow() == &kestrune->configurationWindow(); }, 5s));
}

void SnapshotSuiteTest::makeRunFolders() const
{
    std::filesystem::create_directories(kestrune->model().dataFolder());
    std::filesystem::create_directories(directory());
}

std::string SnapshotSuiteTest::run(const Captures &captures)
{
    const app::WaitSleep sleep = [this](std::chrono::milliseconds pause) -> app::Task<> {
        if (atPause)
            atPause(pause);
        if (pause == 100ms || (realPolls && pause == 20ms))
            co_await app::sleepFor(pause);
        else
            co_await app::yieldOnce();
    };
    testing::internal::CaptureStdout();
    auto task = captures(kestrune->model(), directory().string(), sleep);
    QCoro::waitFor(task);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

void SnapshotSuiteTest::hideTerminalWindowAtEachPause()
{
    atPause = [this, looks = atPause](std::chrono::milliseconds pause) {
        if (app::TerminalWindowController *controller = kestrune->model().terminalController())
            controller->window()->hide();
        if (looks)
            looks(pause);
    };
}

std::set<std::string> SnapshotSuiteTest::names() const
{
    std::set<std::string> found;
    if (std::filesystem::is_directory(directory()))
        for (const auto &entry : std::filesystem::directory_iterator(directory()))
            found.insert(entry.path().filename().string());
    return found;
}

std::vector<std::string> SnapshotSuiteTest::capturedNames(const std::string &output) const
{
    const std::string start = "SNAPSHOT " + directory().string() + "/";
    const std::string end = " exit=0";
    std::vector<std::string> captured;
    std::size_t from = 0;
    while (from < output.size()) {
        std::size_t lineEnd = output.find('\n', from);
        if (lineEnd == std::string::npos)
            lineEnd = output.size();
        const std::string line = output.substr(from, lineEnd - from);
        if (line.starts_with(start) && line.ends_with(end))
            captured.push_back(line.substr(start.size(), line.size() - start.size() - end.size()));
        from = lineEnd + 1;
    }
    return captured;
}

std::set<std::string> withSidecars(const std::vector<std::string> &images)
{
    std::set<std::string> all;
    for (const std::string &image : images) {
        all.insert(image);
        all.insert(image.substr(0, image.size() - 4) + "-layout.json");
    }
    return all;
}

} // namespace app_test

/*
 * One capture through the capture routine on a real X server: the window is brought forward and
 * made active there, and the image and the layout report are what the offscreen platform gives
 * for the same window (the window's size in pixels; the content's size and its probe below the
 * menu bar).
 */
#include "x_application.h"

#include "../kit/kit_test_support.h"
#include "../app/layout/layout_report_reading.h"
#include "../app/layout/menu_window.h"
#include "../app/qt_application.h"

#include "app/layout/grid_probes.h"
#include "app/verification/core/window_capture_routine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace {

TEST(WindowCaptureOnX, TheImageAndReportAreThoseOfTheOffscreenPlatform)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app::GridProbes::forceEnabled(true);
    kit_test::TemporaryFolder folder;
    {
        app_test::MenuWindow menu("x-capture-content", "x-capture");
        QWidget &window = menu.window;

        const std::string path = (folder.path() / "x.png").string();
        testing::internal::CaptureStdout();
        auto task = app::verification::tryCapture(path, &window, true);
        const auto outcome = QCoro::waitFor(task);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(outcome, app::verification::CaptureOutcome::captured) << out;
        EXPECT_EQ(out, "SNAPSHOT " + path + " exit=0\n");
        EXPECT_EQ(QApplication::activeWindow(), &window);

        EXPECT_EQ(QImage(QString::fromStdString(path)).size(), window.size() * window.devicePixelRatio());
        const auto report = app_test::readLayoutReport(folder.path() / "x-layout.json");
        EXPECT_EQ(report["window"], (kit::Json{{"width", 300}, {"height", 200}}));
        EXPECT_EQ(app_test::reportedProbe(report, "x-capture-content"),
                  app_test::cornerProbe("x-capture-content", "x-capture", 300, 200));
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace

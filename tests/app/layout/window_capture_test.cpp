/*
 * The files of a window capture: the image and its layout report are private files that replace
 * a link planted at their names instead of writing through it, an outside reader finds a real PNG
 * of the window's size beside a report that loads, and the report of a path with ".png" in a
 * folder's name goes into that folder.
 */
#include "app/layout/grid_probes.h"
#include "app/layout/window_capture.h"

#include "../../kit/kit_test_support.h"
#include "../qt_application.h"
#include "layout_report_reading.h"
#include "menu_window.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using app::GridProbes;

// The menu window, shown, with its probe "menu-window-content" in the area "menu-window".
struct MenuWindow : app_test::MenuWindow {
    MenuWindow() : app_test::MenuWindow("menu-window-content", "menu-window")
    {
        window.show();
        app_test::drainEventQueue();
    }
};

class WindowCaptureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override { GridProbes::forceEnabled(true); }
    void TearDown() override { GridProbes::forceEnabled(std::nullopt); }

    kit_test::TemporaryFolder folder;
};

TEST_F(WindowCaptureTest, TheContentBesideAMenuBarIsTheWindowsContent)
{
    MenuWindow w;
    EXPECT_EQ(app::contentWidget(&w.window), w.content);
    QWidget bare;
    EXPECT_EQ(app::contentWidget(&bare), &bare);
}

TEST_F(WindowCaptureTest, TheReportHoldsTheContentSizeAndItsProbeBelowTheMenuBar)
{
    MenuWindow w;
    const auto image = folder.path() / "content.png";
    ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));
    const auto report = app_test::readLayoutReport(folder.path() / "content-layout.json");
    EXPECT_EQ(report["window"], (kit::Json{{"width", 300}, {"height", 200}}));
    EXPECT_EQ(app_test::reportedProbe(report, "menu-window-content"),
              app_test::cornerProbe("menu-window-content", "menu-window", 300, 200));
}

TEST_F(WindowCaptureTest, LinksAtTheImageAndReportNamesAreReplacedAndTheirTargetsLeftAlone)
{
    MenuWindow w;
    const auto image = folder.path() / "shot.png";
    const auto report = folder.path() / "shot-layout.json";
    const auto elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    for (const char *name : {"image-target", "report-target"})
        std::ofstream(elsewhere / name) << "keep me";
    std::filesystem::create_symlink(elsewhere / "image-target", image);
    std::filesystem::create_symlink(elsewhere / "report-target", report);

    ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));
    for (const auto &path : {image, report}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << path;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
    }
    EXPECT_EQ(kit_test::readFile(elsewhere / "image-target"), "keep me");
    EXPECT_EQ(kit_test::readFile(elsewhere / "report-target"), "keep me");
}

TEST_F(WindowCaptureTest, AnOutsideReaderFindsThePngSizeAndTheReport)
{
    MenuWindow w;
    const auto image = folder.path() / "reader.png";
    ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(test_support::testData() + "/check_capture.py"),
                  QString::fromStdString(image.string()),
                  QString::fromStdString((folder.path() / "reader-layout.json").string())});
    ASSERT_TRUE(reader.waitForFinished(30'000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The whole window, menu bar included, in device pixels; the report has the content's size.
    const QSize pixels = w.window.size() * w.window.devicePixelRatio();
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              std::to_string(pixels.width()) + " " + std::to_string(pixels.height()) + " 300.0 200.0 " +
                  std::to_string(GridProbes::shared().probes().size()) + "\n");
}

TEST_F(WindowCaptureTest, AReportForAPathThroughAPngFolderGoesToTheRenamedFolder)
{
    MenuWindow w;
    std::filesystem::create_directory(folder.path() / "a.png");
    const auto image = folder.path() / "a.png" / "b.png";
    const auto report = folder.path() / "a-layout.json" / "b-layout.json";
    // Without the renamed folder there is no report, and the image is taken all the same.
    ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));
    EXPECT_TRUE(std::filesystem::is_regular_file(image));
    EXPECT_FALSE(std::filesystem::exists(report.parent_path()));

    std::filesystem::create_directory(report.parent_path());
    ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));
    EXPECT_TRUE(std::filesystem::is_regular_file(report));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.png" / "b-layout.json"));
}

} // namespace

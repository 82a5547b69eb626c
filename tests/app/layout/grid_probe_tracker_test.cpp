/*
 * Probes attached to real widgets under the offscreen platform: frames measured against the
 * window's content below its menu bar, kept current through moves of ancestors, withdrawn on
 * hiding and destruction under the owner rule, and the capture that writes image and report.
 */
#include "app/layout/grid_probe_tracker.h"
#include "app/layout/window_capture.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using app::GridProbes;
using namespace std::chrono_literals;

const GridProbes::Probe *registered(const std::string &key)
{
    const auto &probes = GridProbes::shared().probes();
    const auto found = probes.find(key);
    return found == probes.end() ? nullptr : &found->second;
}

QRectF frameOf(const GridProbes::Probe &p) { return QRectF(p.x, p.y, p.width, p.height); }

// A main window with a menu bar; its central widget holds a spacer of adjustable height above
// a fixed-size box, inside a margin of 10 and without spacing.
struct ProbedWindow {
    ProbedWindow()
    {
        window.menuBar()->addMenu(QStringLiteral("File"));
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(0);
        spacer = new QWidget;
        spacer->setFixedHeight(30);
        holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(5, 0, 0, 0);
        box = new QWidget;
        box->setFixedSize(100, 40);
        holderLayout->addWidget(box, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(spacer);
        layout->addWidget(holder, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        window.setCentralWidget(central);
        window.resize(320, 240);
    }

    QMainWindow window;
    QWidget *spacer;
    QWidget *holder;
    QWidget *box;
};

class GridProbeTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        GridProbes::forceEnabled(true);
    }
    void TearDown() override { GridProbes::forceEnabled(std::nullopt); }

    static bool settlesAt(const std::string &key, const QRectF &frame)
    {
        return app_test::waitUntil(
            [&] {
                const auto *p = registered(key);
                return p && frameOf(*p) == frame;
            },
            2s);
    }
};

TEST_F(GridProbeTrackerTest, FramesAreMeasuredAgainstTheContentAndFollowAncestors)
{
    ProbedWindow w;
    app::gridProbe(w.box, "tracked-box", "tracked", "lead");
    app::gridArea(w.window.centralWidget(), "tracked", 10);
    w.window.show();

    // Below the menu bar: the content's own origin, not the window's.
    ASSERT_TRUE(settlesAt("probe:tracked-box", QRectF(15, 40, 100, 40)));
    const auto *area = registered("area:tracked");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(frameOf(*area), QRectF(QPointF(0, 0), w.window.centralWidget()->size()));
    EXPECT_EQ(area->inset, 10);
    EXPECT_EQ(area->area, "tracked");
    EXPECT_FALSE(area->edge.has_value());
    EXPECT_EQ(registered("probe:tracked-box")->edge, std::optional<std::string>("lead"));

    // The box itself stays put inside its holder; only the holder moves.
    w.spacer->setFixedHeight(70);
    EXPECT_TRUE(settlesAt("probe:tracked-box", QRectF(15, 80, 100, 40)));
    w.box->setFixedSize(60, 20);
    EXPECT_TRUE(settlesAt("probe:tracked-box", QRectF(15, 80, 60, 20)));
}

TEST_F(GridProbeTrackerTest, HidingWithdrawsAndShowingReportsAgain)
{
    ProbedWindow w;
    app::gridProbe(w.box, "hidden-box", "hidden");
    w.window.show();
    ASSERT_TRUE(settlesAt("probe:hidden-box", QRectF(15, 40, 100, 40)));

    w.holder->hide(); // an ancestor hides the box with it
    EXPECT_EQ(registered("probe:hidden-box"), nullptr);
    w.holder->show();
    EXPECT_TRUE(settlesAt("probe:hidden-box", QRectF(15, 40, 100, 40)));

    delete w.box;
    EXPECT_EQ(registered("probe:hidden-box"), nullptr);
}

TEST_F(GridProbeTrackerTest, AReplacedViewLeavesItsSuccessorsEntry)
{
    ProbedWindow w;
    auto *successor = new QWidget(w.window.centralWidget());
    successor->setGeometry(200, 150, 30, 10);
    app::gridProbe(w.box, "replaced", "replacing");
    app::gridProbe(successor, "replaced", "replacing");
    successor->hide();
    w.window.show();
    ASSERT_TRUE(settlesAt("probe:replaced", QRectF(15, 40, 100, 40)));

    successor->show(); // registers before the old view goes
    ASSERT_TRUE(settlesAt("probe:replaced", QRectF(200, 150, 30, 10)));
    w.box->hide();
    const auto *entry = registered("probe:replaced");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(frameOf(*entry), QRectF(200, 150, 30, 10));
    delete successor;
    EXPECT_EQ(registered("probe:replaced"), nullptr);
}

TEST_F(GridProbeTrackerTest, SwitchedOffNothingIsAttached)
{
    GridProbes::forceEnabled(false);
    ProbedWindow w;
    app::gridProbe(w.box, "unprobed", "quiet");
    app::gridArea(w.window.centralWidget(), "quiet", 4);
    w.window.show();
    app_test::drainEventQueue();
    EXPECT_EQ(registered("probe:unprobed"), nullptr);
    EXPECT_EQ(registered("area:quiet"), nullptr);
    EXPECT_TRUE(w.box->findChildren<app::GridProbeTracker *>().isEmpty());
}

TEST_F(GridProbeTrackerTest, CaptureWritesTheImageAndTheReportBesideIt)
{
    const auto folder = std::filesystem::temp_directory_path() / ("capture-" + kit::Uuid::random().text());
    std::filesystem::create_directory(folder);
    {
        ProbedWindow w;
        app::gridProbe(w.box, "captured-box", "captured");
        w.window.show();
        ASSERT_TRUE(settlesAt("probe:captured-box", QRectF(15, 40, 100, 40)));

        const auto image = folder / "window.png";
        ASSERT_TRUE(app::captureWindow(&w.window, QString::fromStdString(image.string())));
        const QImage written(QString::fromStdString(image.string()));
        EXPECT_EQ(written.size(), w.window.grab().size());

        std::ifstream in(folder / "window-layout.json");
        std::stringstream text;
        text << in.rdbuf();
        const auto report = kit::Json::parse(text.str());
        const QSize content = w.window.centralWidget()->size();
        EXPECT_EQ(report["window"], (kit::Json{{"width", content.width()}, {"height", content.height()}}));
        bool listed = false;
        for (const auto &p : report["probes"])
            listed = listed || (p["name"] == "captured-box" && p["y"] == 40);
        EXPECT_TRUE(listed);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GridProbeTrackerTest, CaptureDrawsAnOpenSheetOverTheWindow)
{
    const auto folder = std::filesystem::temp_directory_path() / ("sheet-" + kit::Uuid::random().text());
    std::filesystem::create_directory(folder);
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: #ff0000;"));
        window.resize(400, 300);
        window.show();
        auto *sheet = new QDialog(&window);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setStyleSheet(QStringLiteral("background-color: #00ff00;"));
        sheet->resize(100, 80);
        sheet->open();
        ASSERT_TRUE(app_test::waitUntil([&] { return sheet->isVisible(); }, 2s));
        const QPoint at = window.mapFromGlobal(sheet->mapToGlobal(QPoint(50, 40)));
        ASSERT_TRUE(window.rect().contains(at));

        const QString image = QString::fromStdString((folder / "sheet.png").string());
        ASSERT_TRUE(app::captureWindow(&window, image));
        const QImage shot(image);
        EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()), QColor(0, 255, 0));
        EXPECT_EQ(shot.pixelColor(2, 2), QColor(255, 0, 0));
    }
    std::filesystem::remove_all(folder);
}

TEST(WindowCapturePaths, LayoutReportReplacesEveryPng)
{
    EXPECT_EQ(app::layoutReportPath("/tmp/a/event-log-light.png"), "/tmp/a/event-log-light-layout.json");
    EXPECT_EQ(app::layoutReportPath("/tmp/a.png/b.png"), "/tmp/a-layout.json/b-layout.json");
    EXPECT_EQ(app::layoutReportPath("/tmp/a/x.pngx.png"), "/tmp/a/x-layout.jsonx-layout.json");
}

} // namespace

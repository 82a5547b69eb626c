/*
 * TerminalCanvas over a bare engine terminal under the offscreen platform, at the screen's device
 * pixel ratio (ctest runs these once more with QT_SCALE_FACTOR=2): the cells in whole device
 * pixels, the grid its size holds, the resize policies, fonts and the change hook.
 */
#include "../qt_application.h"

#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <QScrollBar>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;

namespace {

using app::CellSize;
using app::GridSize;

class FakeTimer : public app::RepaintTimer {
public:
    int started = 0;
    double uptime() const override { return 0; }
    void start(double, std::function<void()>) override { ++started; }
};

class TerminalCanvasTest : public testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }

    std::unique_ptr<app::EngineGridSource> source =
        std::make_unique<app::EngineGridSource>(80, 24, kit::TerminalOptions{});
    FakeTimer timer;
    app::TerminalOutputRepaints repaints{timer};
    std::unique_ptr<app::TerminalCanvas> canvas;

    app::TerminalCanvas &makeCanvas(kit::TerminalOptions options = {})
    {
        source->setOptions(std::move(options));
        canvas = std::make_unique<app::TerminalCanvas>(*source, nullptr, &repaints);
        return *canvas;
    }
    void showAt(QSizeF size)
    {
        canvas->resize(size.toSize());
        canvas->show();
        ASSERT_TRUE(app_test::waitUntil([this] { return canvas->isVisible(); }, 2s));
    }
    GridSize grid() const { return {source->columns(), source->rows()}; }
};

TEST_F(TerminalCanvasTest, RunsAtTheScreensRatio)
{
    makeCanvas();
    showAt(QSizeF(300, 200));
    EXPECT_EQ(canvas->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
}

TEST_F(TerminalCanvasTest, CellsAreWholeDevicePixelsOfTheResolvedFont)
{
    makeCanvas();
    showAt(QSizeF(300, 200));
    const double ratio = canvas->devicePixelRatioF();
    const QFont expected = app::TerminalFonts::systemMonospaced(14, false);
    EXPECT_EQ(canvas->regularFont(), expected);
    const auto metrics = app::TerminalGridMetrics::of(expected, ratio);
    EXPECT_EQ(canvas->cellSize(), metrics.cell());
    EXPECT_EQ(canvas->regularAdvance(), metrics.advance);
    const double devicePixels = canvas->cellSize().width * ratio;
    EXPECT_EQ(devicePixels, std::round(devicePixels));
    EXPECT_GT(canvas->cellSize().width, metrics.advance); // 8.42 at 14 pixels
    EXPECT_LT(canvas->cellSize().width - metrics.advance, 1 / ratio);
}

TEST_F(TerminalCanvasTest, TheGridFollowsTheCanvasSize)
{
    kit::TerminalOptions options;
    options.sunkenEdge = true;
    options.scrollbarOnLeft = true;
    makeCanvas(options);
    const app::TerminalGridGeometry geometry = canvas->geometry();
    EXPECT_EQ(geometry.textOriginX(), 22);
    const QSizeF content = geometry.contentSize(GridSize{100, 30}, canvas->cellSize());
    showAt(content);
    EXPECT_EQ(grid(), (GridSize{100, 30}));
    EXPECT_EQ(canvas->scroller()->geometry(), QRect(2, 2, 16, int(content.height()) - 4));

    canvas->resize(QSize(int(content.width()) - 1, int(content.height())));
    EXPECT_EQ(grid(), (GridSize{99, 30}));
    // Too narrow for the inset and the scroll bar: grid and scroller stay as they are.
    canvas->resize(QSize(28, 300));
    EXPECT_EQ(grid(), (GridSize{99, 30}));
    canvas->resize(QSize(29, 300));
    EXPECT_EQ(grid().columns, 2); // clamped by the terminal
}

TEST_F(TerminalCanvasTest, ScaleFontKeepsTheGridAndResizeGridBringsTheFontBack)
{
    kit::TerminalOptions options;
    options.resizePolicy = kit::TerminalResizePolicy::scaleFont;
    makeCanvas(options);
    const CellSize unscaled = canvas->cellSize();
    const app::TerminalGridGeometry geometry = canvas->geometry();
    showAt(geometry.contentSize(GridSize{80, 24}, unscaled));
    EXPECT_EQ(grid(), (GridSize{80, 24}));
    EXPECT_EQ(canvas->regularFont().pixelSize(), 14);

    const QSizeF larger =
        geometry.contentSize(GridSize{80, 24}, CellSize{unscaled.width * 1.5, unscaled.height * 1.5});
    canvas->resize(larger.toSize());
    EXPECT_EQ(grid(), (GridSize{80, 24}));
    const int grownSize = canvas->regularFont().pixelSize();
    EXPECT_GT(grownSize, 14);
    const CellSize room{(larger.width() - 2 * geometry.inset() - geometry.scrollbarWidth()) / 80,
                        (larger.height() - 2 * geometry.inset()) / 24};
    EXPECT_LE(canvas->cellSize().width, room.width);
    EXPECT_LE(canvas->cellSize().height, room.height);
    const auto next = app::TerminalGridMetrics::of(
        app::TerminalFonts::atSize(canvas->regularFont(), grownSize + 1), canvas->devicePixelRatioF());
    EXPECT_TRUE(next.cellWidth > room.width || next.cellHeight > room.height);
    EXPECT_EQ(canvas->boldFont().pixelSize(), grownSize);

    options.resizePolicy = kit::TerminalResizePolicy::resizeGrid;
    source->setOptions(options);
    canvas->resize(larger.toSize() + QSize(1, 0));
    EXPECT_EQ(canvas->regularFont().pixelSize(), 14);
    EXPECT_EQ(canvas->cellSize(), unscaled);
    EXPECT_GT(grid().columns, 80);
}

TEST_F(TerminalCanvasTest, ScaleFontOnZoomScalesOnlyWhenTheWindowSaysSo)
{
    kit::TerminalOptions options;
    options.resizePolicy = kit::TerminalResizePolicy::scaleFontOnZoom;
    makeCanvas(options);
    bool zooming = false;
    canvas->fitsFontOnResize = [&zooming] { return zooming; };
    const app::TerminalGridGeometry geometry = canvas->geometry();
    const CellSize unscaled = canvas->cellSize();
    showAt(geometry.contentSize(GridSize{80, 24}, unscaled));
    const QSizeF larger =
        geometry.contentSize(GridSize{80, 24}, CellSize{unscaled.width * 2, unscaled.height * 2});

    canvas->resize(larger.toSize());
    EXPECT_GT(grid().columns, 150); // a plain resize changes the grid
    EXPECT_EQ(canvas->regularFont().pixelSize(), 14);

    canvas->resize(geometry.contentSize(GridSize{80, 24}, unscaled).toSize());
    zooming = true;
    canvas->resize(larger.toSize());
    EXPECT_EQ(grid(), (GridSize{80, 24}));
    EXPECT_GT(canvas->regularFont().pixelSize(), 20);
}

TEST_F(TerminalCanvasTest, SavedFontAndDefaultSize)
{
    makeCanvas();
    canvas->applyDefaultFontSize(20);
    EXPECT_EQ(canvas->regularFont().pixelSize(), 20);
    EXPECT_EQ(canvas->textLayout().size(), 0u);

    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"LiberationMono", 12};
    source->setOptions(options);
    canvas->applyDefaultFontSize(20); // the session's own font wins
    EXPECT_EQ(canvas->fontSize(), 12);
    EXPECT_EQ(QFontInfo(canvas->regularFont()).family(), "Liberation Mono");
    EXPECT_EQ(canvas->cellSize(),
              app::TerminalGridMetrics::of(canvas->regularFont(), canvas->devicePixelRatioF()).cell());
}

TEST_F(TerminalCanvasTest, ChangedInsetTakesEffectAtTheNextUpdate)
{
    makeCanvas();
    const CellSize cell = canvas->cellSize();
    showAt(canvas->geometry().contentSize(GridSize{40, 10}, cell));
    EXPECT_EQ(grid(), (GridSize{40, 10}));
    kit::TerminalOptions options;
    options.textPadding = 4 + int(std::ceil(cell.width));
    source->setOptions(options);
    canvas->applyDefaultFontSize(14);
    // Each side takes more than one further cell: two columns and one row go at 1x, three
    // columns at 2x, where the cells are narrower.
    const QSizeF room = canvas->geometry().textRoom(canvas->size()).value();
    EXPECT_EQ(grid(), app::TerminalGridGeometry::gridFitting(room, cell));
    EXPECT_LE(grid().columns, 38);
    EXPECT_EQ(grid().rows, 9);
}

TEST_F(TerminalCanvasTest, OutputRedrawsDirectlyUnlessTheCanvasIsSlowInABackgroundWindow)
{
    makeCanvas();
    showAt(QSizeF(400, 300));
    const auto painted = canvas->paintCount();
    source->feed("hello");
    ASSERT_TRUE(app_test::waitUntil([&] { return canvas->paintCount() > painted; }, 2s));
    EXPECT_EQ(repaints.pendingCount(), 0u);
    EXPECT_EQ(canvas->lastDrawnRevision(), source->revision());
    EXPECT_TRUE(canvas->showsLatestRevision());
    ASSERT_TRUE(canvas->drawTime().seconds());
    EXPECT_EQ(source->lastPaintRevision(), kx_terminal_paint_revision(source->engine()));
}

} // namespace

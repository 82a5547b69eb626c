/*
 * What a canvas repaints after output: only the rows whose cells changed, the rows the cursor
 * left and entered, and every row once the grid changes size; the scroll bar only when its
 * position or range changed; and the picture on screen after those partial repaints is the one a
 * whole repaint draws.
 */
#include "../qt_application.h"

#include "app/canvas/drawn_rows.h"
#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_painter.h"
#include "app/canvas/terminal_output_repaints.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using app::DrawnRows;
using app::EngineGridSource;

// Rows 0-3 hold text, the cursor rests at the end of row 3.
std::string fourRows() { return "\x1b[Hzero\r\none\r\ntwo\r\nthree"; }

void drawAll(DrawnRows &drawn, const app::TerminalScreenView &screen)
{
    drawn.startPass(screen);
    for (int row = 0; row < screen.rows(); ++row)
        drawn.drew(screen, row);
}

TEST(DrawnRows, ChangedRowsAfterOutput)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<int> changed;
    };
    const std::vector<Case> cases{
        {"nothing", "", {}},
        {"the same text again", "\x1b[2;1Hone\x1b[4;6H", {}},
        {"a letter of row 1", "\x1b[2;2HX\x1b[4;6H", {1}},
        {"only a colour", "\x1b[3;1H\x1b[31mtwo\x1b[m\x1b[4;6H", {2}},
        {"the cursor from row 3 to row 0", "\x1b[1;1H", {0, 3}},
        {"the cursor hidden", "\x1b[?25l", {3}},
        {"a scroll", "\r\nfour\r\nfive\r\nsix", {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        EngineGridSource source(10, 6);
        source.feed(fourRows());
        app::TerminalScreenView &screen = source.screen();
        screen.render();
        DrawnRows drawn;
        drawAll(drawn, screen);
        source.feed(c.bytes);
        screen.render();
        EXPECT_EQ(drawn.changedRows(screen), c.changed) << c.what;
    }
}

TEST(DrawnRows, EveryRowUntilDrawnAndAfterAResize)
{
    EngineGridSource source(10, 3);
    app::TerminalScreenView &screen = source.screen();
    screen.render();
    DrawnRows drawn;
    EXPECT_EQ(drawn.changedRows(screen), (std::vector<int>{0, 1, 2}));
    drawAll(drawn, screen);
    EXPECT_TRUE(drawn.changedRows(screen).empty());
    source.resize(12, 4);
    screen.render();
    EXPECT_EQ(drawn.changedRows(screen), (std::vector<int>{0, 1, 2, 3}));
}

// Records the region of every paint event the canvas gets.
class PaintRegions : public QObject {
public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

class CanvasRowRepaintTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        kit::TerminalOptions options;
        options.font = kit::TerminalFont{"DejaVuSansMono", 14};
        ASSERT_FALSE(app::TerminalFonts::resolve(options.font, 14).warning)
            << "DejaVu Sans Mono is not installed (scripts/setup installs it)";
        source.setOptions(std::move(options));
        canvas = std::make_unique<app::TerminalCanvas>(source);
        canvas->resize(canvas->geometry().contentSize(app::GridSize{20, 5}, canvas->cellSize()).toSize());
        canvas->show();
        canvas->activateWindow();
        ASSERT_TRUE(app_test::waitUntil([this] { return canvas->paintCount() > 0; }, 2s));
        canvas->installEventFilter(&paints);
        canvas->scroller()->installEventFilter(&scrollerPaints);
    }

    // Output, and the paint it causes.
    void feedAndPaint(const std::string &bytes)
    {
        paints.regions.clear();
        scrollerPaints.regions.clear();
        source.feed(bytes);
        ASSERT_TRUE(app_test::waitUntil([this] { return canvas->showsLatestRevision(); }, 2s));
    }

    std::vector<int> repaintedRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < 5; ++row)
            for (const QRegion &region : paints.regions)
                if (region.intersects(app::TerminalGridPainter::rowBand(
                        canvas->geometry(), canvas->cellSize(), canvas->width(), row))) {
                    rows.push_back(row);
                    break;
                }
        return rows;
    }

    // What the screen shows of the canvas, against what a whole repaint draws.
    bool screenMatchesWholeRepaint() const
    {
        const QImage shown = canvas->screen()->grabWindow(canvas->winId()).toImage();
        const QImage whole = canvas->grab().toImage();
        return shown.convertToFormat(QImage::Format_RGB32) == whole.convertToFormat(QImage::Format_RGB32);
    }

    EngineGridSource source{20, 5};
    std::unique_ptr<app::TerminalCanvas> canvas;
    PaintRegions paints;
    PaintRegions scrollerPaints;
};

TEST_F(CanvasRowRepaintTest, OutputRepaintsOnlyTheRowsItChanged)
{
    feedAndPaint("\x1b[Hfirst line\r\nsecond line\r\nthird line\x1b[5;1H");
    ASSERT_TRUE(screenMatchesWholeRepaint());

    feedAndPaint("\x1b[2;1HSECOND\x1b[5;1H");
    EXPECT_EQ(repaintedRows(), (std::vector<int>{1}));
    EXPECT_TRUE(screenMatchesWholeRepaint());
    EXPECT_EQ(canvas->visibleText(), "first line\nSECOND line\nthird line\n\n");

    feedAndPaint("\x1b[3;7H");
    EXPECT_EQ(repaintedRows(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(screenMatchesWholeRepaint());

    // Output that changes no row is still drawn once, through the cursor's row alone.
    for (const std::string &same : {std::string("\x1b[3;7H"), std::string("\x1b[1m\x1b[0m")}) {
        const std::uint64_t painted = canvas->paintCount();
        feedAndPaint(same);
        EXPECT_EQ(canvas->paintCount(), painted + 1) << same;
        EXPECT_EQ(repaintedRows(), (std::vector<int>{2})) << same;
        EXPECT_TRUE(screenMatchesWholeRepaint()) << same;
    }
}

// The engine hands over the scroll position in its update pass, which waits out a cooldown after
// the last: output, then a pass after the cooldown, and every paint they cause.
void feedAndSettle(EngineGridSource &source, app::TerminalCanvas &canvas, const std::string &bytes)
{
    source.feed(bytes);
    app_test::waitUntil([] { return false; }, 50ms);
    source.feed("");
    ASSERT_TRUE(app_test::waitUntil([&] { return canvas.showsLatestRevision(); }, 2s));
    app_test::drainEventQueue();
}

TEST_F(CanvasRowRepaintTest, ScrollBarRepaintsOnlyWhenItsPositionOrRangeChanged)
{
    // Eight lines on five rows: three in the scrollback, and the scroll bar shown.
    feedAndSettle(source, *canvas, "\x1b[H1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
    ASSERT_TRUE(canvas->scroller()->isVisible());
    ASSERT_TRUE(screenMatchesWholeRepaint());

    struct Case {
        const char *what;
        std::string bytes;
        bool scrollerRepainted;
    };
    const std::vector<Case> cases{
        {"a letter of row 1", "\x1b[2;1HX\x1b[5;2H", false},
        {"the cursor moving", "\x1b[3;1H", false},
        {"a new line: the range grows", "\x1b[5;1H\r\n9", true},
        {"another letter", "\x1b[1;1HY\x1b[5;2H", false},
    };
    const auto check = [&](const char *what, bool scrollerRepainted) {
        EXPECT_FALSE(paints.regions.empty()) << what;
        EXPECT_EQ(!scrollerPaints.regions.empty(), scrollerRepainted) << what;
        EXPECT_TRUE(screenMatchesWholeRepaint()) << what;
    };
    for (const Case &c : cases) {
        paints.regions.clear();
        scrollerPaints.regions.clear();
        feedAndSettle(source, *canvas, c.bytes);
        check(c.what, c.scrollerRepainted);
    }

    // The view scrolled back: only the position changes.
    paints.regions.clear();
    scrollerPaints.regions.clear();
    source.screen().scroll(-2);
    feedAndSettle(source, *canvas, "");
    check("scrolled back", true);
}

// The paced queue's timer, fired when the test says.
class HeldSlotTimer : public app::RepaintTimer {
public:
    std::function<void()> fire;
    double uptime() const override { return 0; }
    void start(double, std::function<void()> fired) override { fire = std::move(fired); }
};

// A slow canvas in a window that is not active draws output at its slot in the paced queue,
// which skips a canvas that already shows its latest output. A paint in between that drew none
// of the rows the output changed (the scroller's strip alone, as the scroller asks as its range
// moves) does not count as showing it: the slot still draws them.
TEST_F(CanvasRowRepaintTest, APaintOfTheScrollerAloneLeavesTheOutputToThePacedRepaint)
{
    feedAndSettle(source, *canvas, "\x1b[H1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
    ASSERT_TRUE(canvas->scroller()->isVisible());
    {
        // Heard by nobody, as the output of a paced canvas until its slot.
        const QSignalBlocker quiet(&source.screen());
        source.feed("\x1b[2;1HSECOND");
    }
    paints.regions.clear();
    canvas->scroller()->update();
    ASSERT_TRUE(app_test::waitUntil([this] { return !paints.regions.empty(); }, 2s))
        << "the scroller's repaint did not reach the canvas";
    EXPECT_FALSE(canvas->showsLatestRevision());

    HeldSlotTimer timer;
    app::TerminalOutputRepaints queue(timer);
    queue.request(*canvas);
    ASSERT_TRUE(timer.fire);
    timer.fire();
    EXPECT_TRUE(canvas->showsLatestRevision());
    EXPECT_TRUE(screenMatchesWholeRepaint());
}

} // namespace

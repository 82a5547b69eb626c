/*
 * Cell metrics and grid placement as pure arithmetic: rounding to whole device pixels at ratio 2
 * (half pixels) and ratio 1 (whole pixels), the text origin, the room for text and the grid it
 * holds, the scroller frame, and the content size of a grid with and without the sunken edge.
 */
#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"

#include "kit/records/terminal_options.h"

#include <gtest/gtest.h>

namespace {

using app::CellSize;
using app::FontMeasures;
using app::GridSize;
using app::TerminalGridGeometry;
using app::TerminalGridMetrics;

TEST(TerminalGridMetrics, CellWidthRoundsUpToWholeDevicePixels)
{
    struct Case {
        double advance, ratio, width;
    };
    for (const Case c : {Case{7.2, 2, 7.5}, Case{7.5, 2, 7.5}, Case{8.0, 2, 8.0}, Case{8.01, 2, 8.5},
                         Case{8.43, 2, 8.5}, Case{7.2, 1, 8}, Case{7.5, 1, 8}, Case{8.0, 1, 8},
                         Case{8.01, 1, 9}, Case{8.421875, 1, 9}, Case{8.421875, 0.5, 9}}) {
        const auto m = TerminalGridMetrics::of(FontMeasures{c.advance, 10, 3, 0}, c.ratio);
        EXPECT_EQ(m.cellWidth, c.width) << c.advance << " at " << c.ratio;
        EXPECT_EQ(m.advance, c.advance);
    }
}

TEST(TerminalGridMetrics, CellHeightAddsFourAndRoundsUpToWholePixels)
{
    // Qt's descent is positive: ascent 13.2, descent 3.3, leading 0 give 20.5, then 21.
    for (const double ratio : {1.0, 2.0}) {
        EXPECT_EQ(TerminalGridMetrics::of(FontMeasures{8, 13.2, 3.3, 0}, ratio).cellHeight, 21);
        EXPECT_EQ(TerminalGridMetrics::of(FontMeasures{8, 13, 3, 0}, ratio).cellHeight, 20);
        EXPECT_EQ(TerminalGridMetrics::of(FontMeasures{8, 11.14, 2.83, 1}, ratio).cellHeight, 19);
    }
}

TerminalGridGeometry shownLeftScrollbarWithEdge()
{
    return {.sunkenEdge = true, .textPadding = 4, .scrollbarShown = true, .scrollbarOnLeft = true};
}

TEST(TerminalGridGeometry, TextOriginCountsScrollbarEdgeAndPadding)
{
    const TerminalGridGeometry g = shownLeftScrollbarWithEdge();
    EXPECT_EQ(g.textOriginX(), 22);
    EXPECT_EQ(g.topEdge(), 6);
    EXPECT_EQ(g.cellRect(2, 3, 2, CellSize{7.5, 17}), QRectF(22 + 15, 6 + 51, 15, 17));

    TerminalGridGeometry right = g;
    right.scrollbarOnLeft = false;
    EXPECT_EQ(right.textOriginX(), 6);
    right.scrollbarShown = false;
    right.sunkenEdge = false;
    EXPECT_EQ(right.textOriginX(), 4);
    EXPECT_EQ(right.topEdge(), 4);
}

TEST(TerminalGridGeometry, FromOptionsFollowsFullScreenScrollbar)
{
    kit::TerminalOptions options;
    options.sunkenEdge = true;
    options.textPadding = 3;
    options.scrollbarOnLeft = true;
    options.fullScreenScrollbar = false;
    EXPECT_EQ(TerminalGridGeometry::of(options, false).scrollbarWidth(), 16);
    EXPECT_EQ(TerminalGridGeometry::of(options, true).scrollbarWidth(), 0);
    EXPECT_EQ(TerminalGridGeometry::of(options, false).textOriginX(), 21);
}

TEST(TerminalGridGeometry, CanvasTooSmallForInsetAndScrollbarHasNoRoom)
{
    const TerminalGridGeometry g = shownLeftScrollbarWithEdge(); // inset 6, scroll bar 16
    EXPECT_FALSE(g.textRoom(QSizeF(28, 100)));
    EXPECT_FALSE(g.textRoom(QSizeF(100, 12)));
    ASSERT_TRUE(g.textRoom(QSizeF(29, 13)));
    EXPECT_EQ(*g.textRoom(QSizeF(29, 13)), QSizeF(1, 1));
    EXPECT_EQ(*g.textRoom(QSizeF(640, 420)), QSizeF(640 - 12 - 16, 420 - 12));
}

TEST(TerminalGridGeometry, GridCutsTowardsZero)
{
    EXPECT_EQ(TerminalGridGeometry::gridFitting(QSizeF(600, 408), CellSize{7.5, 17}), (GridSize{80, 24}));
    EXPECT_EQ(TerminalGridGeometry::gridFitting(QSizeF(607.4, 424.9), CellSize{7.5, 17}), (GridSize{80, 24}));
    EXPECT_EQ(TerminalGridGeometry::gridFitting(QSizeF(607.5, 425), CellSize{7.5, 17}), (GridSize{81, 25}));
    EXPECT_EQ(TerminalGridGeometry::gridFitting(QSizeF(600, 408), CellSize{8, 17}), (GridSize{75, 24}));
}

TEST(TerminalGridGeometry, ScrollerSitsInsideTheEdgeOnItsSide)
{
    TerminalGridGeometry g = shownLeftScrollbarWithEdge();
    EXPECT_EQ(g.scrollerFrame(QSizeF(300, 200)), QRectF(2, 2, 16, 196));
    g.scrollbarOnLeft = false;
    EXPECT_EQ(g.scrollerFrame(QSizeF(300, 200)), QRectF(300 - 2 - 16, 2, 16, 196));
    g.sunkenEdge = false;
    EXPECT_EQ(g.scrollerFrame(QSizeF(300, 200)), QRectF(284, 0, 16, 200));
}

TEST(TerminalGridGeometry, ContentSizeOfAGrid)
{
    TerminalGridGeometry g{.sunkenEdge = false, .textPadding = 4, .scrollbarShown = true};
    const CellSize atTwo = TerminalGridMetrics::of(FontMeasures{7.2, 11, 2, 0}, 2).cell();
    EXPECT_EQ(atTwo, (CellSize{7.5, 17}));
    EXPECT_EQ(g.contentSize(GridSize{80, 24}, atTwo), QSizeF(624, 416));
    g.sunkenEdge = true;
    EXPECT_EQ(g.contentSize(GridSize{80, 24}, atTwo), QSizeF(628, 420));

    // The same font at ratio 1 has whole-pixel cells.
    const CellSize atOne = TerminalGridMetrics::of(FontMeasures{7.2, 11, 2, 0}, 1).cell();
    EXPECT_EQ(atOne, (CellSize{8, 17}));
    EXPECT_EQ(g.contentSize(GridSize{80, 24}, atOne), QSizeF(668, 420));
    g.sunkenEdge = false;
    g.scrollbarShown = false;
    EXPECT_EQ(g.contentSize(GridSize{81, 2}, CellSize{7.5, 17}), QSizeF(616, 42)); // 607.5 + 8 up
}

} // namespace

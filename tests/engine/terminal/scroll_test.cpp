/*
 * Scrolling regions: feeding a bounded scrollback, a scrolled-back view that stays on its text
 * (or returns to the bottom with ScrollOnDisp), regions and the alternate screen that keep the
 * scrollback out of it, scrolling down, and selection points that move with the rows.
 */
#include "screen_fixture.h"

#include "terminal/selection.h"

namespace {

class ScrollTest : public ScreenTest {
protected:
    /* Writes prefix and the row number at the start of each screen row. */
    void labelRows(const char *prefix)
    {
        for (int y = 0; y < term->rows; y++) {
            move(term, 0, y, CLIP_NONE);
            std::u32string s(prefix, prefix + strlen(prefix));
            type(s + char32_t('0' + y));
        }
    }
};

TEST_F(ScrollTest, AFullScrollbackDropsItsOldestLine)
{
    make(2, 10, 3);
    for (int i = 0; i < 5; i++) {
        move(term, 0, 1, CLIP_NONE);
        type(std::u32string(U"line") + char32_t('0' + i));
        scroll(term, 0, 1, 1, true);
    }
    // Row 0 of each pass was blank or the line before; the newest three remain.
    ASSERT_EQ(scrollbackCount(), 3);
    EXPECT_EQ(text(-1), "line3");
    EXPECT_EQ(text(-2), "line2");
    EXPECT_EQ(text(-3), "line1");
    EXPECT_EQ(text(0), "line4");
    EXPECT_EQ(term->tempsblines, 3);
}

// Ten times the capacity: both stores turn over many times and still read in order.
TEST_F(ScrollTest, AScrollbackFedManyTimesItsCapacityKeepsTheNewestInOrder)
{
    make(3, 10, 20);
    auto label = [](int i) { return "n" + std::to_string(i); };
    for (int i = 0; i < 200; i++) {
        move(term, 0, 2, CLIP_NONE);
        const std::string s = label(i);
        type(std::u32string(s.begin(), s.end()));
        scroll(term, 0, 2, 1, true);
    }
    ASSERT_EQ(scrollbackCount(), 20);
    for (int k = 1; k <= 20; k++)
        EXPECT_EQ(text(-k), label(198 - k)) << "row " << -k;
    EXPECT_EQ(text(0), label(198));
    EXPECT_EQ(text(1), label(199));
    EXPECT_EQ(text(2), "");
}

TEST_F(ScrollTest, AScrolledBackViewStaysOnItsTextUntilTheOldestLine)
{
    make(2, 10, 4);
    term->scroll_on_disp = false;
    term->view_offset = -2;
    const int expected[] = {-3, -4, -4};
    for (int want : expected) {
        scroll(term, 0, 1, 1, true);
        EXPECT_EQ(term->view_offset, want);
        EXPECT_TRUE(term->scrollbar_due);
    }

    term->scroll_on_disp = true;
    scroll(term, 0, 1, 1, true);
    EXPECT_EQ(term->view_offset, 0);
}

TEST_F(ScrollTest, OnlyAMainScreenRegionFromTheTopFeedsTheScrollback)
{
    labelRows("r");
    scroll(term, 1, 3, 1, true);
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(text(0), "r0");
    EXPECT_EQ(text(1), "r2");
    EXPECT_EQ(text(3), "");

    scroll(term, 0, 3, 1, false);
    EXPECT_EQ(scrollbackCount(), 0);

    swap_screen(term, true, false, false);
    labelRows("a");
    scroll(term, 0, 3, 2, true);
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(text(0), "a2");

    make(4, 10, 0);
    labelRows("r");
    scroll(term, 0, 3, 1, true);
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(text(0), "r1");
}

TEST_F(ScrollTest, CountsAreCappedAtTheRegionHeight)
{
    labelRows("r");
    scroll(term, 0, 1, 50, true);
    EXPECT_EQ(scrollbackCount(), 2);
    EXPECT_EQ(text(2), "r2");
    scroll(term, 2, 3, -50, true);
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(text(3), "");
}

TEST_F(ScrollTest, ScrollingDownOpensBlankRowsAtTheTop)
{
    labelRows("r");
    scrlineptr(term, 2)->line_attrs = LINE_DOUBLE_WIDTH;
    scroll(term, 1, 3, -1, true);
    EXPECT_EQ(text(0), "r0");
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(2), "r1");
    EXPECT_EQ(text(3), "r2");
    EXPECT_EQ(lineAttrs(3), LINE_DOUBLE_WIDTH);
    EXPECT_EQ(scrollbackCount(), 0);
}

TEST_F(ScrollTest, SelectionPointsMoveWithTheirRows)
{
    term->selection_state = SELECTION_SELECTED;
    term->selstart = term_pos{1, 4};
    term->selend = term_pos{3, 2};
    term->selection_anchor = term_pos{0, 7};
    scroll(term, 0, 3, 1, true);
    EXPECT_TRUE(poseq(term->selstart, term_pos{0, 4}));
    EXPECT_TRUE(poseq(term->selend, term_pos{2, 2}));
    EXPECT_TRUE(poseq(term->selection_anchor, term_pos{-1, 7}));

    // Inside a region the rows cannot leave the top: they stop at its first row, column 0.
    scroll(term, 1, 3, 2, true);
    EXPECT_TRUE(poseq(term->selstart, term_pos{0, 4}));
    EXPECT_TRUE(poseq(term->selend, term_pos{1, 0}));

    // Scrolling down pushes a point below the region to just after it.
    term->selend = term_pos{3, 5};
    scroll(term, 0, 3, -1, true);
    EXPECT_TRUE(poseq(term->selstart, term_pos{1, 4}));
    EXPECT_TRUE(poseq(term->selend, term_pos{4, 0}));
}

TEST_F(ScrollTest, SelectionPointsInTheScrollbackStopAtItsCapacity)
{
    make(2, 10, 2);
    term->selection_state = SELECTION_SELECTED;
    term->selstart = term_pos{-1, 3};
    term->selend = term_pos{1, 1};
    scroll(term, 0, 1, 2, true);
    EXPECT_TRUE(poseq(term->selstart, term_pos{-2, 0}));
    EXPECT_TRUE(poseq(term->selend, term_pos{-1, 1}));
}

} // namespace

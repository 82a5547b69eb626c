/*
 * Scrolling regions: feeding a bounded scrollback, a scrolled-back view that stays on its text
 * (or returns to the bottom with ScrollOnDisp), regions and the alternate screen that keep the
 * scrollback out of it, scrolling down, selection points that move with the rows, and a
 * recycled row that comes back as the erase cell whatever its blank tail held.
 */
#include "reference_codec.h"
#include "screen_fixture.h"

#include "terminal/scrollback_store.h"
#include "terminal/selection.h"

#include <vector>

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

/* Every field of a and b, raw. */
bool sameBytes(const term_cell &a, const term_cell &b)
{
    return a.chr == b.chr && a.attr == b.attr && memcmp(&a.tc, &b.tc, sizeof a.tc) == 0 &&
           a.combining_next == b.combining_next;
}

// The blanking skips a tail that already holds the erase cell, so a tail that only looks like
// it (another colour, a bit the codec drops, an unused channel, a chain) must still be written.
// 300 columns: the stored tail also spans several of the codec's runs.
TEST_F(ScrollTest, ARecycledRowIsTheEraseCellWhateverItsTailHeld)
{
    term_cell red = blank_cell, high_attr = blank_cell, unused_channel = blank_cell;
    red.attr = (red.attr & ~uint64_t(ATTR_BG_MASK)) | (1u << ATTR_BG_SHIFT);
    high_attr.attr |= uint64_t(1) << 40;
    unused_channel.tc.bg.g = 9;
    struct Case {
        const char *name;
        term_cell tail, erase;
        bool chain_at_end;
    } cases[] = {
        {"the erase cell", blank_cell, blank_cell, false},
        {"an earlier background colour", red, blank_cell, false},
        {"the plain blank under a coloured erase", blank_cell, red, false},
        {"an attribute bit the codec drops", high_attr, blank_cell, false},
        {"an unused colour channel", unused_channel, blank_cell, false},
        {"a chain on the last cell", blank_cell, blank_cell, true},
    };
    // Three letters, one with a combining mark, then the tail.
    auto draw = [](term_line *line, const Case &c) {
        for (int x = 0; x < line->cols; x++)
            line->chars[x] =
                x < 3 ? term_cell{CHARSET_ASCII | uint64_t('a' + x), ATTR_DEFAULT_COLOURS, truecolour_none, 0}
                      : c.tail;
        add_cc(line, 1, 0x301);
        if (c.chain_at_end)
            add_cc(line, line->cols - 1, 0x302);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(2, 300, 10);
        term_line *line = scrlineptr(term, 0);
        draw(line, c);
        term->erase_cell = c.erase;

        scroll(term, 0, 1, 1, true);

        const term_line *recycled = scrlineptr(term, 1);
        ASSERT_EQ(recycled, line);
        for (int x = 0; x < recycled->cols; x++)
            ASSERT_TRUE(sameBytes(recycled->chars[x], c.erase)) << "column " << x;
        term_line *expected = newline(300, blank_cell);
        draw(expected, c);
        const ptrlen stored = scrollback_line(term->scrollback, 0);
        const auto *bytes = static_cast<const unsigned char *>(stored.ptr);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + stored.len), reference_codec::encode(expected));
        freeline(expected);
    }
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

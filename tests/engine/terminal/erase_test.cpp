/*
 * Erasing and inserting or deleting cells: the cursor-cell rules around a pending wrap, a
 * screen clear that becomes a scroll into the scrollback under EraseToScrollback, erasing in
 * the pen's colours, line attributes, and what happens to a selection on the row.
 */
#include "screen_fixture.h"

#include "terminal/selection.h"

namespace {

using Erase = ScreenTest;

TEST_F(Erase, AfterALastColumnCharacterEraseToEndErasesNothing)
{
    type(U"0123456789");
    ASSERT_TRUE(term->wrap_due);
    erase_lots(term, true, false, true); // EL 0
    EXPECT_EQ(text(0), "0123456789");
    erase_lots(term, true, false, false); // only the cursor cell
    EXPECT_EQ(text(0), "0123456789");
    erase_lots(term, true, true, false); // EL 1 always includes the cursor cell
    EXPECT_EQ(text(0), "");
}

TEST_F(Erase, EraseRangesAroundTheCursor)
{
    struct Case {
        bool within_line, from_start, through_end;
        const char *rows[3];
    } cases[] = {
        {true, false, true, {"abcdefghij", "klm", "uvwxyzABCD"}},
        {true, true, false, {"abcdefghij", "    opqrst", "uvwxyzABCD"}},
        {true, true, true, {"abcdefghij", "", "uvwxyzABCD"}},
        {true, false, false, {"abcdefghij", "klm opqrst", "uvwxyzABCD"}},
        {false, false, true, {"abcdefghij", "klm", ""}},
        {false, true, false, {"", "    opqrst", "uvwxyzABCD"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.within_line << c.from_start << c.through_end);
        make(3, 10);
        term->erase_to_scrollback = false;
        type(U"abcdefghijklmnopqrstuvwxyzABCD");
        move(term, 3, 1, CLIP_NONE);
        erase_lots(term, c.within_line, c.from_start, c.through_end);
        for (int y = 0; y < 3; y++)
            EXPECT_EQ(text(y), c.rows[y]) << y;
        EXPECT_EQ(scrollbackCount(), 0);
    }
}

TEST_F(Erase, ClearingTheScreenScrollsItsTextIntoTheScrollback)
{
    type(U"one");
    move(term, 0, 2, CLIP_NONE);
    type(U"three");
    term->tempsblines = 2;
    erase_lots(term, false, true, true);
    // Only up to the last non-empty line: the blank row below it is not kept.
    EXPECT_EQ(scrollbackCount(), 3);
    EXPECT_EQ(text(-3), "one");
    EXPECT_EQ(text(-2), "");
    EXPECT_EQ(text(-1), "three");
    for (int y = 0; y < 4; y++)
        EXPECT_EQ(text(y), "");
    EXPECT_EQ(term->tempsblines, 0);

    // A blank screen has nothing to keep.
    erase_lots(term, false, true, true);
    EXPECT_EQ(scrollbackCount(), 3);
}

TEST_F(Erase, ErasingFromTheTopToTheCursorScrollsTheLinesAbove)
{
    type(U"zero");
    move(term, 0, 1, CLIP_NONE);
    type(U"one");
    move(term, 0, 2, CLIP_NONE);
    // From the start through the cursor cell at column 0: the range ends inside row 2.
    erase_lots(term, false, true, false);
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(text(1), "");
}

TEST_F(Erase, WithoutEraseToScrollbackTheScreenIsClearedInPlace)
{
    term->erase_to_scrollback = false;
    type(U"text");
    scrlineptr(term, 0)->line_attrs = LINE_DOUBLE_WIDTH | LINE_WRAPPED;
    erase_lots(term, false, true, true);
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(lineAttrs(0), 0);
}

TEST_F(Erase, ALineEraseKeepsTheSizeButDropsTheWrap)
{
    scrlineptr(term, 1)->line_attrs = LINE_DOUBLE_TOP | LINE_WRAPPED | LINE_WRAPPED_PADDED;
    move(term, 4, 1, CLIP_NONE);
    erase_lots(term, true, false, true);
    EXPECT_EQ(lineAttrs(1), LINE_DOUBLE_TOP);
}

TEST_F(Erase, ClearingTheWholeScreenRedrawsTheDisplayCopy)
{
    term->shown_lines = snewn(4, term_line *);
    for (int y = 0; y < 4; y++)
        term->shown_lines[y] = newline(10, blank_cell);
    erase_lots(term, false, false, true); // from the cursor at the top left
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(term->shown_lines[y]->chars[x].attr & ATTR_FORCE_REDRAW, ATTR_FORCE_REDRAW);
        freeline(term->shown_lines[y]);
    }
    sfree(term->shown_lines);
    term->shown_lines = nullptr;
}

TEST_F(Erase, BackgroundColourEraseUsesThePensColours)
{
    term->erase_to_scrollback = false;
    term->pen_attrs = (5 << ATTR_FG_SHIFT) | (3 << ATTR_BG_SHIFT) | ATTR_BOLD;
    term->pen_truecolour = truecolour{{1, 1, 1, 1}, {1, 9, 8, 7}};
    set_erase_char(term);
    erase_lots(term, true, true, true);
    const term_cell c = cell(0, 4);
    EXPECT_EQ(c.chr, CHARSET_ASCII | ' ');
    EXPECT_EQ(c.attr, (5u << ATTR_FG_SHIFT) | (3u << ATTR_BG_SHIFT));
    EXPECT_FALSE(c.tc.fg.enabled);
    EXPECT_TRUE(optionalrgb_equal(c.tc.bg, optionalrgb{1, 9, 8, 7}));

    term->bce_enabled = false;
    set_erase_char(term);
    erase_lots(term, true, true, true);
    EXPECT_TRUE(term_cells_equal(&scrlineptr(term, 0)->chars[4], &blank_cell));
}

TEST_F(Erase, InsertAndDeleteMoveCellsWithTheirChains)
{
    struct Case {
        int n;
        const char *row;
    } cases[] = {
        {2, "ab  c\u0301de\u0302fgh"},
        {-2, "abe\u0302fghij  "},
        {-20, "ab        "},
        {20, "ab        "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        make(2, 10);
        type(U"abc\u0301de\u0302fghij");
        move(term, 2, 0, CLIP_NONE);
        insch(term, c.n);
        EXPECT_EQ(row(0), c.row);
    }
}

TEST_F(Erase, ASelectionOnTheRowMovesWithItsCellsOrGoes)
{
    struct Case {
        int n, from, to;
        bool kept;
        int shifted_from;
    } cases[] = {
        {2, 3, 6, true, 5},   {2, 3, 9, false, 0}, {-2, 5, 8, true, 3},
        {-2, 3, 8, false, 0}, {2, 0, 2, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.from << "-" << c.to);
        term->selection_state = SELECTION_SELECTED;
        term->selstart = term_pos{0, c.from};
        term->selend = term_pos{0, c.to};
        move(term, 3, 0, CLIP_NONE);
        insch(term, c.n);
        if (!c.kept) {
            EXPECT_EQ(term->selection_state, SELECTION_NONE);
            continue;
        }
        EXPECT_EQ(term->selection_state, SELECTION_SELECTED);
        EXPECT_EQ(term->selstart.x, c.shifted_from);
        EXPECT_EQ(term->selend.x - term->selstart.x, c.to - c.from);
    }
}

} // namespace

/*
 * Rows of the line stores: scrollback and the hidden main screen above the screen, lazy
 * widening that lets a narrowed screen grow back intact, the fatal reports of rows that do not
 * exist, boundary repair of split double-width characters, and the last non-empty line.
 */
#include "screen_fixture.h"

namespace {

using ScreenLines = ScreenTest;

TEST_F(ScreenLines, ScrollbackAndTheHiddenMainScreenSitAboveRowZero)
{
    for (int y = 0; y < 4; y++) {
        move(term, 0, y, CLIP_NONE);
        type(std::u32string(U"main") + char32_t('0' + y));
    }
    scroll(term, 0, 3, 2, true);
    ASSERT_EQ(scrollbackCount(), 2);
    EXPECT_EQ(text(-1), "main1");
    EXPECT_EQ(text(-2), "main0");
    EXPECT_EQ(sblines(term), 2);

    // On the alternate screen with EraseToScrollback on, the hidden main screen's rows up to
    // its last non-empty one come first, then the scrollback.
    swap_screen(term, true, true, false);
    ASSERT_EQ(term->alt_sblines, 2);
    EXPECT_EQ(sblines(term), 4);
    EXPECT_EQ(text(-1), "main3");
    EXPECT_EQ(text(-2), "main2");
    EXPECT_EQ(text(-3), "main1");
    EXPECT_EQ(text(-4), "main0");

    term->erase_to_scrollback = false;
    EXPECT_EQ(sblines(term), 2);
    EXPECT_EQ(text(-1), "main1");
}

TEST_F(ScreenLines, NarrowingAndWideningWithoutOutputKeepsEveryColumn)
{
    make(3, 80);
    const std::u32string full =
        U"0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*";
    ASSERT_EQ(full.size(), 80u);
    type(full);
    wrap_to_next_row(term);
    type(full);
    scroll(term, 0, 2, 1, true);
    const std::string expected(full.begin(), full.end());

    term->cols = 40; // a resize changes nothing else about the lines
    EXPECT_EQ(row(-1).size(), 80u);
    EXPECT_EQ(row(0).size(), 80u);
    term->cols = 80;
    EXPECT_EQ(row(-1), expected);
    EXPECT_EQ(row(0), expected);

    // A line modified while narrow is narrowed first: what it lost comes back blank.
    term->cols = 40;
    move(term, 0, 0, CLIP_NONE);
    type(U"#");
    EXPECT_EQ(scrlineptr(term, 0)->cols, 40);
    term->cols = 80;
    EXPECT_EQ(row(0), "#" + expected.substr(1, 39) + std::string(40, ' '));
}

TEST_F(ScreenLines, AScreenRowFetchedForChangeIsWidenedToTheScreenFirst)
{
    make(2, 10);
    type(U"abc");
    term->cols = 20; // a widening resize leaves the rows as they were
    const term_line *line = scrlineptr(term, 0);
    ASSERT_EQ(line->cols, 20);
    for (int x = 10; x < 20; x++)
        EXPECT_TRUE(term_cells_equal(&line->chars[x], &blank_cell)) << "column " << x;
    EXPECT_EQ(row(0), "abc" + std::string(17, ' '));
    EXPECT_EQ(scrlineptr(term, 1)->cols, 20);
}

TEST_F(ScreenLines, LinesNoStoreHoldsAreFatal)
{
    scroll(term, 0, 3, 1, true);
    EXPECT_DEATH(lineptr(term, 4), "line==NULL in terminal\nlineno=[0-9]+ y=4 w=10 h=4\n");
    EXPECT_DEATH(lineptr(term, -2), "cline==NULL in terminal\nlineno=[0-9]+ y=-2 w=10 h=4\n"
                                    "count\\(scrollback=0x[0-9a-f]+\\)=1\n");
    EXPECT_DEATH(lineptr(term, -2), "commitid=unavailable\n\n.*maintainers");
    EXPECT_DEATH(scrlineptr(term, -1), "screen line -1 < 0 in terminal:[0-9]+");
}

TEST_F(ScreenLines, CheckBoundaryAtTheEndOnlyDropsThePadding)
{
    term_line *line = scrlineptr(term, 0);
    line->line_attrs = LINE_DOUBLE_WIDTH | LINE_WRAPPED | LINE_WRAPPED_PADDED;
    type(U"\u4E2D");
    check_boundary(term, 10, 0);
    EXPECT_EQ(lineAttrs(0), LINE_DOUBLE_WIDTH | LINE_WRAPPED);
    EXPECT_EQ(cell(0, 0).chr, 0x4E2Du);
    EXPECT_EQ(cell(0, 1).chr, UCSWIDE);
}

TEST_F(ScreenLines, CheckBoundaryThroughADoubleWidthCharacterLeavesTwoColouredSpaces)
{
    move(term, 3, 0, CLIP_NONE);
    term->pen_attrs = ATTR_DEFAULT_COLOURS | ATTR_UNDERLINE;
    term->pen_truecolour = truecolour{{1, 10, 20, 30}, optionalrgb_none};
    type(U"\u4E2D");
    scrlineptr(term, 0)->chars[4].attr = ATTR_BOLD; // the halves need not agree
    add_cc(scrlineptr(term, 0), 3, 0x301);

    check_boundary(term, 4, 0);
    for (int x : {3, 4}) {
        const term_cell c = cell(0, x);
        EXPECT_EQ(c.chr, CHARSET_ASCII | ' ') << x;
        EXPECT_EQ(c.attr, ATTR_DEFAULT_COLOURS | ATTR_UNDERLINE) << x;
        EXPECT_TRUE(truecolour_equal(c.tc, term->pen_truecolour)) << x;
        EXPECT_EQ(c.combining_next, 0) << x;
    }
    // Boundaries that split nothing change nothing.
    check_boundary(term, 0, 0);
    check_boundary(term, 11, 0);
    check_boundary(term, 5, 0);
    EXPECT_EQ(text(0), "");
}

TEST_F(ScreenLines, LastNonEmptyLineComparesAgainstTheEraseCell)
{
    EXPECT_EQ(find_last_nonempty_line(term, term->screen), -1);
    scrlineptr(term, 2)->chars[9].attr |= ATTR_BLINK;
    EXPECT_EQ(find_last_nonempty_line(term, term->screen), 2);
    scrlineptr(term, 2)->chars[9].attr ^= ATTR_BLINK | ATTR_PAINT_COMBINING;
    EXPECT_EQ(find_last_nonempty_line(term, term->screen), -1);
    add_cc(scrlineptr(term, 1), 0, 0x301);
    EXPECT_EQ(find_last_nonempty_line(term, term->screen), 1);

    // Under background-colour erase with a coloured pen, untouched blank lines count too.
    term->pen_attrs = (ATTR_DEFAULT_COLOURS & ~ATTR_BG_MASK) | (4 << ATTR_BG_SHIFT);
    set_erase_char(term);
    EXPECT_EQ(find_last_nonempty_line(term, term->screen), 3);
}

} // namespace

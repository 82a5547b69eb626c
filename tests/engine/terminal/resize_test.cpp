/*
 * Resizing: a shrink with the cursor on the last row pushes top lines into the scrollback and
 * growing brings exactly those back; otherwise blank bottom lines go and come; capacity cuts
 * drop the oldest lines; the alternate screen comes back blank; no reflow of narrowed lines.
 */
#include "paint_fixture.h"

#include "base/strbuf.h"
#include "base/tree234.h"
#include "terminal/screen_lines.h"
#include "terminal/term_line.h"
#include "text/utf8.h"

namespace {

class Resize : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        make(24, 10);
    }

    /* Row y's text without trailing spaces; scrollback rows are negative. */
    std::string text(int y)
    {
        term_line *line = lineptr(term, y);
        std::string s;
        for (int x = 0; x < line->cols; x++)
            if (is_tagged_byte(line->chars[x].chr))
                s += char(line->chars[x].chr & 0xFF);
        unlineptr(line);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    /* Rows 0..n-1 hold "L0".."L<n-1>", the cursor ends on row n-1. */
    void fillRows(int n)
    {
        for (int i = 0; i < n; i++) {
            term->curs = term_pos{i, 0};
            type(std::u32string(U"L") + std::u32string(1, char32_t('0' + i % 10)) +
                 std::u32string(1, char32_t('a' + i / 10)));
        }
        term->curs = term_pos{n - 1, 0};
    }
    int sblen() { return scrollback_count(term->scrollback); }
};

TEST_F(Resize, ShrinkOnLastRowPushesTopLinesAndGrowBringsExactlyThemBack)
{
    fillRows(24);
    term->saved.curs = term_pos{10, 3};
    term_size(term, 20, 10, 100);
    EXPECT_EQ(sblen(), 4);
    EXPECT_EQ(term->tempsblines, 4);
    EXPECT_EQ(text(0), "L4a");
    EXPECT_EQ(text(-1), "L3a");
    EXPECT_EQ(term->curs.y, 19);
    EXPECT_EQ(term->saved.curs.y, 6);

    term_size(term, 24, 10, 100);
    EXPECT_EQ(sblen(), 0);
    EXPECT_EQ(text(0), "L0a");
    EXPECT_EQ(text(23), "L3c");
    EXPECT_EQ(term->curs.y, 23);
    EXPECT_EQ(term->saved.curs.y, 10);
    EXPECT_EQ(count234(term->screen), 24);
}

TEST_F(Resize, ShrinkWithCursorAtTopDeletesBottomLines)
{
    fillRows(3);
    term->curs = term_pos{0, 0};
    term_size(term, 20, 10, 100);
    EXPECT_EQ(sblen(), 0);
    EXPECT_EQ(text(2), "L2a");
    term_size(term, 24, 10, 100);
    EXPECT_EQ(text(0), "L0a");
    EXPECT_EQ(text(23), "");
    EXPECT_EQ(term->curs.y, 0);
}

TEST_F(Resize, ClearingTheScreenForgetsLinesAShrinkPushed)
{
    fillRows(24);
    term_size(term, 20, 10, 100);
    erase_lots(term, false, true, true);
    term_size(term, 24, 10, 100);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(sblen() >= 4, true); /* the pushed lines stay in the scrollback */
}

TEST_F(Resize, SmallerCapacityDropsTheOldestLines)
{
    fillRows(24);
    term_size(term, 14, 10, 100); /* ten lines into the scrollback */
    ASSERT_EQ(sblen(), 10);
    term_size(term, 14, 10, 3);
    EXPECT_EQ(sblen(), 3);
    EXPECT_EQ(text(-1), "L9a");
    EXPECT_EQ(text(-3), "L7a");
    EXPECT_EQ(term->tempsblines, 3);
}

TEST_F(Resize, NegativeCapacityMeansNoScrollback)
{
    fillRows(24);
    term_size(term, 14, 10, 100);
    ASSERT_EQ(sblen(), 10);
    term_size(term, 14, 10, -5); /* a capacity below zero emptied nothing before and hung */
    EXPECT_EQ(sblen(), 0);
    EXPECT_EQ(term->savelines, 0);
    EXPECT_EQ(term->tempsblines, 0);
}

TEST_F(Resize, AlternateScreenStaysShownAndComesBackBlank)
{
    swap_screen(term, true, true, false);
    type(U"alt");
    term_size(term, 10, 20, 100);
    EXPECT_TRUE(term->showing_alternate);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(count234(term->screen), 10);
    EXPECT_EQ(count234(term->alternate_screen), 10);
}

TEST_F(Resize, NarrowingAndWideningAgainKeepsTheText)
{
    type(U"0123456789");
    term_size(term, 24, 4, 100);
    term_size(term, 24, 10, 100);
    EXPECT_EQ(text(0), "0123456789");
}

TEST_F(Resize, CursorsAreClampedAndTabStopsExtended)
{
    term->curs = term_pos{5, 9};
    term->wrap_due = true;
    term->alt.curs = term_pos{3, 3};
    term->tab_stops[1] = 1;
    term_size(term, 24, 4, 100);
    EXPECT_TRUE(poseq(term->curs, term_pos{5, 3}));
    EXPECT_FALSE(term->wrap_due);
    EXPECT_TRUE(poseq(term->alt.curs, term_pos{0, 0}));
    term_size(term, 24, 20, 100);
    EXPECT_EQ(term->tab_stops[1], 1);
    for (int x = 4; x < 20; x++)
        EXPECT_EQ(term->tab_stops[x], x % 8 == 0) << x;
    EXPECT_EQ(term->region_bottom, 23);
}

TEST_F(Resize, EverySizeChangeRedrawsTheWholeDisplay)
{
    type(U"abc");
    term->cursor_shown = false;
    settle();
    term_size(term, 24, 10, 100); /* unchanged: nothing at all */
    advance(1);
    EXPECT_EQ(window.passes, 0);
    term_size(term, 3, 5, 100);
    advance(1);
    EXPECT_EQ(textDraws().size(), 3u); /* one run per row */
    EXPECT_EQ(window.sb_page, 3);
}

} // namespace

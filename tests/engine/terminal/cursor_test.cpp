/*
 * Cursor movement against the scrolling region, saving and restoring the cursor with its pen
 * and character set, and switching screens: the main screen's cursor, margins and modes come
 * back, a reset alternate screen starts blank, and the scrollback and view stay consistent.
 */
#include "screen_fixture.h"

namespace {

using Cursor = ScreenTest;

TEST_F(Cursor, MovesStopAtTheRegionOnlyWhereAsked)
{
    make(24, 80);
    term->region_top = 5;
    term->region_bottom = 10;
    struct Case {
        int from, to;
        region_clip clip;
        int lands;
    } cases[] = {
        {2, 22, CLIP_INSIDE, 10}, {2, -18, CLIP_INSIDE, 0},  {7, 27, CLIP_INSIDE, 10},
        {7, -13, CLIP_INSIDE, 5}, {12, 0, CLIP_INSIDE, 5},   {12, 30, CLIP_INSIDE, 23},
        {2, 0, CLIP_ALWAYS, 5},   {12, 20, CLIP_ALWAYS, 10}, {7, 30, CLIP_NONE, 23},
        {7, -3, CLIP_NONE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " clip " << c.clip);
        term->curs = term_pos{c.from, 0};
        term->wrap_due = true;
        move(term, 200, c.to, c.clip);
        EXPECT_EQ(term->curs.y, c.lands);
        EXPECT_EQ(term->curs.x, 79);
        EXPECT_FALSE(term->wrap_due);
    }
    move(term, -5, 3, CLIP_NONE);
    EXPECT_EQ(term->curs.x, 0);
}

TEST_F(Cursor, RestoringBringsBackThePenAndCharacterSetClamped)
{
    move(term, 9, 3, CLIP_NONE);
    term->wrap_due = true;
    term->pen_attrs = ATTR_DEFAULT_COLOURS | ATTR_REVERSE;
    term->pen_truecolour = truecolour{{1, 4, 5, 6}, optionalrgb_none};
    term->active_slot = 1;
    term->charset_slots[1] = CHARSET_LINE_DRAWING;
    term->utf_mode = true;
    term->sco_charset_mode = SCO_CHARSET_HIGH_BIT;
    save_cursor(term, true);

    term->pen_attrs = ATTR_DEFAULT_COLOURS;
    term->pen_truecolour = truecolour_none;
    term->active_slot = 0;
    term->charset_slots[1] = CHARSET_ASCII;
    term->utf_mode = false;
    term->sco_charset_mode = SCO_CHARSET_OFF;
    move(term, 0, 0, CLIP_NONE);
    save_cursor(term, false);
    EXPECT_TRUE(poseq(term->curs, term_pos{3, 9}));
    EXPECT_TRUE(term->wrap_due);
    EXPECT_EQ(term->pen_attrs, ATTR_DEFAULT_COLOURS | ATTR_REVERSE);
    EXPECT_TRUE(truecolour_equal(term->pen_truecolour, truecolour{{1, 4, 5, 6}, optionalrgb_none}));
    EXPECT_EQ(term->active_slot, 1);
    EXPECT_EQ(term->charset_slots[1], CHARSET_LINE_DRAWING);
    EXPECT_TRUE(term->utf_mode);
    EXPECT_EQ(term->sco_charset_mode, SCO_CHARSET_HIGH_BIT);

    // On a smaller screen the cursor is clamped, and a wrap is only pending in the last column.
    term->rows = 2;
    term->cols = 12;
    save_cursor(term, false);
    EXPECT_TRUE(poseq(term->curs, term_pos{1, 9}));
    EXPECT_FALSE(term->wrap_due);
}

TEST_F(Cursor, RestoringRecomputesTheEraseCell)
{
    term->pen_attrs = (2 << ATTR_FG_SHIFT) | (6 << ATTR_BG_SHIFT);
    save_cursor(term, true);
    term->pen_attrs = ATTR_DEFAULT_COLOURS;
    set_erase_char(term);
    save_cursor(term, false);
    EXPECT_EQ(term->erase_cell.attr, (2u << ATTR_FG_SHIFT) | (6u << ATTR_BG_SHIFT));
}

TEST_F(Cursor, LeavingTheAlternateScreenRestoresTheMainScreensState)
{
    type(U"main");
    move(term, 2, 1, CLIP_NONE);
    term->region_top = 1;
    term->insert_mode = true;
    term->dec_om = true;
    save_cursor(term, true);

    swap_screen(term, true, false, false);
    EXPECT_TRUE(term->showing_alternate);
    EXPECT_TRUE(poseq(term->curs, term_pos{0, 0}));
    EXPECT_EQ(term->region_top, 0);
    EXPECT_FALSE(term->insert_mode);
    EXPECT_EQ(text(0), "");
    type(U"alt");
    term->region_bottom = 2;

    swap_screen(term, false, true, false); // reset is ignored on the way out
    EXPECT_FALSE(term->showing_alternate);
    EXPECT_TRUE(poseq(term->curs, term_pos{1, 2}));
    EXPECT_EQ(term->region_top, 1);
    EXPECT_EQ(term->region_bottom, 3);
    EXPECT_TRUE(term->insert_mode);
    EXPECT_TRUE(term->dec_om);
    EXPECT_TRUE(poseq(term->saved.curs, term_pos{1, 2}));
    EXPECT_EQ(text(0), "main");
    EXPECT_EQ(term->alt_sblines, 1); // the alternate screen's one non-empty line

    // Asking for the screen already shown changes nothing.
    swap_screen(term, false, false, false);
    EXPECT_EQ(text(0), "main");
}

TEST_F(Cursor, AResetAlternateScreenStartsBlankWithTheCurrentModes)
{
    swap_screen(term, true, false, false);
    type(U"left over");
    swap_screen(term, false, false, false);
    move(term, 4, 2, CLIP_NONE);
    term->region_top = 1;
    type(U"x");

    swap_screen(term, true, true, true);
    EXPECT_EQ(text(0), "");
    EXPECT_TRUE(poseq(term->curs, term_pos{2, 5}));
    EXPECT_EQ(term->region_top, 1);
    EXPECT_EQ(scrollbackCount(), 0); // the alternate screen's clear keeps nothing

    // Kept cursor both ways: the main screen comes back with this one.
    move(term, 7, 3, CLIP_NONE);
    swap_screen(term, false, false, true);
    EXPECT_TRUE(poseq(term->curs, term_pos{3, 7}));
    EXPECT_EQ(text(2), "    x");
}

TEST_F(Cursor, SwitchingScreensKeepsTheScrollbackAndShiftsAScrolledView)
{
    term->scroll_on_disp = false;
    for (int i = 0; i < 3; i++) {
        move(term, 0, 0, CLIP_NONE);
        type(U"old");
        scroll(term, 0, 3, 1, true);
    }
    move(term, 0, 0, CLIP_NONE);
    type(U"main0");
    move(term, 0, 1, CLIP_NONE);
    type(U"main1");
    term->view_offset = -2;

    // Entering: the hidden main screen's two rows join the scrollback above the view.
    swap_screen(term, true, true, false);
    EXPECT_EQ(scrollbackCount(), 3);
    EXPECT_EQ(term->alt_sblines, 2);
    EXPECT_EQ(term->view_offset, -4);

    // Leaving again takes them away.
    swap_screen(term, false, false, false);
    EXPECT_EQ(term->view_offset, -2);
    EXPECT_EQ(scrollbackCount(), 3);
    EXPECT_EQ(text(-1), "old");
    EXPECT_EQ(text(0), "main0");

    // The view never goes above the oldest line, and never below the bottom.
    term->view_offset = -3;
    swap_screen(term, true, false, false);
    EXPECT_EQ(term->view_offset, -5);
    term->view_offset = -1;
    swap_screen(term, false, false, false);
    EXPECT_EQ(term->view_offset, 0);
}

} // namespace

/*
 * The update and the terminal's timer on a fake clock: at most one paint per cooldown under a
 * flood of output, a change during a cooldown painted when it ends, text and cursor blink,
 * the visual bell's 100 ms, and window requests delivered in order at the next update.
 */
#include "paint_fixture.h"

#include "base/tree234.h"
#include "terminal/parser.h"

namespace {

class Update : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        make(24, 80);
    }
};

TEST_F(Update, FloodOfOutputPaintsAtMostOncePerCooldown)
{
    const int ms = 1000;
    for (int i = 0; i < ms; i++) {
        for (int k = 0; k < 50; k++) /* 50 lines a millisecond */
            type(U"line of output"), wrap_to_next_row(term);
        advance(1);
    }
    EXPECT_LE(window.passes, ms / UPDATE_COOLDOWN_MS + 1);
    EXPECT_GE(window.passes, ms / (UPDATE_COOLDOWN_MS + 1) - 1); /* timers fire just after due */
}

TEST_F(Update, TenThousandParsedLinesPaintAboutOncePerCooldown)
{
    std::string chunk;
    for (int i = 0; i < 100; i++)
        chunk += "output line " + std::to_string(i) + "\r\n";
    for (int ms = 0; ms < 100; ms++) { /* 100 lines a millisecond for 100 ms */
        term_data(term, chunk.data(), chunk.size());
        advance(1);
    }
    EXPECT_LE(window.passes, 100 / UPDATE_COOLDOWN_MS + 1);
    EXPECT_GE(window.passes, 100 / (UPDATE_COOLDOWN_MS + 1) - 1);
}

TEST_F(Update, ChangeDuringCooldownIsPaintedWhenItEnds)
{
    type(U"a");
    advance(1);
    ASSERT_EQ(window.passes, 1);
    type(U"b");
    advance(UPDATE_COOLDOWN_MS - 2);
    EXPECT_EQ(window.passes, 1);
    advance(UPDATE_COOLDOWN_MS);
    EXPECT_EQ(window.passes, 2);
    bool b_drawn = false;
    for (const DrawCall &d : textDraws())
        b_drawn = b_drawn || (d.y == 0 && d.x <= 1 && d.text.size() > size_t(1 - d.x) &&
                              d.text[size_t(1 - d.x)] == U'b');
    EXPECT_TRUE(b_drawn);
    advance(100); /* nothing further is wanted: no more passes */
    EXPECT_EQ(window.passes, 2);
}

TEST_F(Update, RefusedPaintPassDrawsNothingButDeliversRequests)
{
    window.refuse = true;
    term->move_pending = true;
    term->move_x = 3, term->move_y = 4;
    type(U"x");
    advance(1);
    EXPECT_TRUE(window.draws.empty());
    EXPECT_EQ(window.requests, std::vector<std::string>{"move 3,4"});
}

TEST_F(Update, WindowOperationsGoOutInOrderOnce)
{
    term->move_pending = true;
    term->move_x = 1, term->move_y = 2;
    term->win_resize_pending = 1;
    term->request_kind = 0;
    term->request_w = 100, term->request_h = 30;
    term->zorder_pending = true, term->zorder_value = true;
    term->minimise_pending = true, term->minimise_value = true;
    term->maximise_pending = true, term->maximise_value = false;
    term->pointer_shape_due = true;
    term->refresh_pending = true;
    term_update(term);
    EXPECT_EQ(window.requests, (std::vector<std::string>{"move 1,2", "resize 100x30", "raise", "minimise",
                                                         "unmaximise", "pointer", "refresh"}));
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_AWAIT_REPLY);
    window.requests.clear();
    term_update(term);
    EXPECT_TRUE(window.requests.empty());

    term->win_resize_pending = 1;
    term->request_kind = 3; /* a report: nothing to call */
    term_update(term);
    EXPECT_TRUE(window.requests.empty());
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_AWAIT_REPLY);
}

TEST_F(Update, ScrollBarAndCursorPosition)
{
    for (int i = 0; i < 30; i++)
        type(U"x"), wrap_to_next_row(term);
    settle();
    term->view_offset = -5;
    term->scrollbar_due = true;
    term_update(term);
    const int sb = int(scrollback_count(term->scrollback));
    EXPECT_EQ(window.sb_total, sb + 24);
    EXPECT_EQ(window.sb_start, sb - 5);
    EXPECT_EQ(window.sb_page, 24);
    EXPECT_EQ(window.cursor_y, term->curs.y + 5);
    EXPECT_EQ(window.cursor_x, term->curs.x);
}

class Blinking : public PaintTest {
protected:
    void configure(Conf *c) override
    {
        conf_set_bool(c, CONF_BlinkText, true);
        conf_set_bool(c, CONF_BlinkCur, true);
    }
    void SetUp() override
    {
        PaintTest::SetUp();
        make(2, 10);
    }
    /* What the last draw of column 0, row 0 showed. */
    char32_t shownAtOrigin()
    {
        char32_t c = 0;
        for (const DrawCall &d : textDraws())
            if (d.y == 0 && d.x == 0)
                c = d.text[0];
        return c;
    }
};

TEST_F(Blinking, BlinkingTextAlternatesWithSpaceWhileFocused)
{
    term->pen_attrs |= ATTR_BLINK;
    type(U"B");
    term->pen_attrs &= ~ATTR_BLINK;
    type(U"n");
    term->curs = term_pos{1, 5};
    term->cursor_shown = false;
    advance(TEXT_BLINK_MS);
    std::vector<char32_t> seen;
    for (int phase = 0; phase < 4; phase++) {
        seen.push_back(shownAtOrigin());
        advance(TEXT_BLINK_MS);
    }
    /* the phase flips every 450 ms: visible and hidden alternate */
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
    EXPECT_TRUE((seen[0] == U'B' && seen[1] == U' ') || (seen[0] == U' ' && seen[1] == U'B'));
    for (const DrawCall &d : textDraws())
        EXPECT_FALSE(d.attrs & ATTR_BLINK);

    term_set_focus(term, false);
    term_invalidate(term);
    advance(3 * TEXT_BLINK_MS);
    EXPECT_EQ(shownAtOrigin(), U'B');
}

TEST_F(Blinking, CursorBlinksOnlyWithFocus)
{
    auto cursor_attrs = [&] {
        uint32_t a = 0;
        for (const DrawCall &d : window.draws)
            if (d.cursor)
                a = d.attrs;
        return a;
    };
    term_set_focus(term, true);
    term_reset_cblink(term);
    advance(CURSOR_BLINK_MS + 1);
    EXPECT_EQ(term->cursor_blink_phase, 0);
    advance(CURSOR_BLINK_MS + 1);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    EXPECT_TRUE(cursor_attrs() & ATTR_PAINT_ACTIVE_CURSOR);

    term_set_focus(term, false);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    term_invalidate(term);
    advance(3 * CURSOR_BLINK_MS);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    EXPECT_TRUE(cursor_attrs() & ATTR_PAINT_PASSIVE_CURSOR);
}

TEST_F(Update, VisualBellAndReverseVideoCancelForTheBellsDuration)
{
    type(U"v");
    settle();
    term->reverse_screen = true;
    term_schedule_vbell(term, false, 0);
    EXPECT_TRUE(term->visual_bell_on);
    term_schedule_update(term);
    advance(1);
    for (const DrawCall &d : textDraws())
        EXPECT_FALSE(d.attrs & ATTR_REVERSE);
    window.draws.clear();
    advance(VISUAL_BELL_MS);
    EXPECT_FALSE(term->visual_bell_on);
    ASSERT_FALSE(textDraws().empty());
    EXPECT_TRUE(textDraws()[0].attrs & ATTR_REVERSE);

    term_schedule_vbell(term, true, now - VISUAL_BELL_MS); /* already over */
    EXPECT_FALSE(term->visual_bell_on);
}

} // namespace

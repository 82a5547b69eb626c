/*
 * A terminal's life through term_init: creation values, power-on (ESC c's reset) keeping the
 * scrollback while clearing the screen, the cursor placed below the last text, the cached
 * configuration and its reconfiguration, focus, and freeing with its timers pending.
 */
#include "paint_fixture.h"

#include "base/strbuf.h"
#include "base/tree234.h"
#include "terminal/screen_lines.h"

namespace {

class Lifecycle : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        make(5, 10);
    }
    bool rowBlank(int y)
    {
        term_line *line = lineptr(term, y);
        bool blank = true;
        for (int x = 0; x < line->cols; x++)
            blank = blank && is_space_chr(line->chars[x].chr);
        unlineptr(line);
        return blank;
    }
};

TEST_F(Lifecycle, CreationValues)
{
    EXPECT_TRUE(term->window_focused);
    EXPECT_TRUE(term->cursor_shown);
    EXPECT_EQ(term->text_blink_phase, 1);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    EXPECT_STREQ(term->window_title, "");
    EXPECT_EQ(std::string(term->answerback->text, term->answerback->len), "Morva");
    EXPECT_EQ(term->update_callback.fn != nullptr, true);
    EXPECT_EQ(term->rows, 5);
    EXPECT_EQ(term->word_class_table['a'], conf_get_int_int(conf, CONF_Wordness, 'a'));
    EXPECT_FALSE(window.raw_mouse); /* power-on told the window raw mouse mode is off */
}

TEST_F(Lifecycle, AnswerbackTakesCaretNotation)
{
    conf_set_str(conf, CONF_Answerback, "a^Mb^~^");
    make(5, 10);
    EXPECT_EQ(std::string(term->answerback->text, term->answerback->len), "a\rb^^");
}

TEST_F(Lifecycle, PowerOnKeepsScrollbackClearsScreenAndHomesCursor)
{
    for (int i = 0; i < 8; i++)
        type(U"x"), wrap_to_next_row(term);
    const int sb = scrollback_count(term->scrollback);
    ASSERT_GT(sb, 0);
    term->cursor_keys_app = true;
    term->reverse_screen = true;
    term->mouse_tracking = 2;
    term->view_offset = -1;
    term_pwron(term, true);
    EXPECT_GE(scrollback_count(term->scrollback), sb); /* kept; erasing may add the screen's lines */
    for (int y = 0; y < 5; y++)
        EXPECT_TRUE(rowBlank(y)) << y;
    EXPECT_TRUE(poseq(term->curs, term_pos{0, 0}));
    EXPECT_FALSE(term->cursor_keys_app);
    EXPECT_FALSE(term->reverse_screen);
    EXPECT_EQ(term->mouse_tracking, 0);
    EXPECT_EQ(term->view_offset, 0);
    EXPECT_GT(window.passes, 0); /* painted at once */
}

TEST_F(Lifecycle, PowerOnWithoutClearPutsCursorBelowTheText)
{
    term->curs = term_pos{1, 0};
    type(U"text");
    swap_screen(term, true, true, false);
    type(U"alt");
    power_on(term, false);
    EXPECT_FALSE(term->showing_alternate);
    EXPECT_TRUE(poseq(term->curs, term_pos{2, 0}));
    EXPECT_FALSE(rowBlank(1));

    swap_screen(term, true, false, false); /* the alternate screen was erased */
    EXPECT_TRUE(rowBlank(0));
    swap_screen(term, false, false, false);

    for (int y = 0; y < 5; y++) /* a full screen scrolls one line up */
        term->curs = term_pos{y, 0}, type(U"f");
    const int sb = scrollback_count(term->scrollback);
    power_on(term, false);
    EXPECT_EQ(scrollback_count(term->scrollback), sb + 1);
    EXPECT_TRUE(poseq(term->curs, term_pos{4, 0}));
}

TEST_F(Lifecycle, ReconfigurationAppliesChangedModes)
{
    term->wrap_due = true;
    Conf *next = conf_copy(conf);
    conf_set_bool(next, CONF_AutoWrapMode, false);
    conf_set_bool(next, CONF_NoRemoteCharset, true);
    conf_set_bool(next, CONF_ANSIColour, false);
    conf_set_str(next, CONF_WinTitle, "new title");
    conf_set_int_int(next, CONF_Wordness, 'a', 7);
    term->charset_slots[1] = CHARSET_LINE_DRAWING;
    term->utf_mode = true;
    term_reconfig(term, next);
    conf_free(next);
    EXPECT_FALSE(term->wrap);
    EXPECT_FALSE(term->alt.wrap);
    EXPECT_FALSE(term->wrap_due);
    EXPECT_EQ(term->charset_slots[1], CHARSET_ASCII);
    EXPECT_FALSE(term->utf_mode);
    EXPECT_FALSE(term->ansi_colour);
    EXPECT_EQ(term->word_class_table['a'], 7);
    advance(1);
    EXPECT_EQ(window.titles, std::vector<std::string>{"new title"});
}

TEST_F(Lifecycle, NoAltScreenReconfigurationShowsTheMainScreen)
{
    swap_screen(term, true, true, false);
    Conf *next = conf_copy(conf);
    conf_set_bool(next, CONF_NoAltScreen, true);
    term_reconfig(term, next);
    conf_free(next);
    EXPECT_FALSE(term->showing_alternate);
}

TEST_F(Lifecycle, FreeingWithPendingTimersAndCallbacksLeavesNothingToRun)
{
    conf_set_bool(conf, CONF_BlinkText, true);
    make(5, 10);
    type(U"pending");
    term_schedule_vbell(term, false, 0);
    destroy(); /* the blink, bell and cooldown timers and the update callback are queued */
    advance(TEXT_BLINK_MS * 2);
    EXPECT_FALSE(toplevel_callback_pending());
}

} // namespace

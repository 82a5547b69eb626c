/*
 * Power-on values of the screen state, with the modes the configuration supplies, and the
 * display events that follow changes: one queued update for any number of changes, the view's
 * return to the bottom, and the cursor blink restarting only when it is configured and focused.
 */
#include "screen_fixture.h"

#include "terminal/display_events.h"

namespace {

using ScreenState = ScreenTest;

TEST_F(ScreenState, PowerOnResetsBothScreensFromTheConfiguration)
{
    conf_set_bool(term->conf, CONF_DECOriginMode, true);
    conf_set_bool(term->conf, CONF_AutoWrapMode, false);
    conf_set_bool(term->conf, CONF_BCE, false);
    term->curs = term_pos{3, 3};
    term->alt.curs = term_pos{2, 2};
    term->region_bottom = 1;
    term->charset_slots[1] = CHARSET_SCO;
    term->saved.attrs = ATTR_BOLD;
    term->pen_attrs = ATTR_BLINK;
    term->erase_cell.attr = 0;
    memset(term->tab_stops, 0, size_t(term->cols));

    power_on_screen_state(term);
    for (const term_screen_slots &s :
         {term->alt,
          term_screen_slots{term->curs, term->region_top, term->region_bottom, term->dec_om, term->wrap,
                            term->wrap_due, term->insert_mode, 0, term->utf_mode, 0, term->saved}}) {
        EXPECT_TRUE(poseq(s.curs, term_pos{0, 0}));
        EXPECT_EQ(s.region_top, 0);
        EXPECT_EQ(s.region_bottom, 3);
        EXPECT_TRUE(s.dec_om);
        EXPECT_FALSE(s.wrap);
        EXPECT_FALSE(s.wrap_due);
        EXPECT_TRUE(poseq(s.saved.curs, term_pos{0, 0}));
        EXPECT_EQ(s.saved.attrs, ATTR_DEFAULT_COLOURS);
        EXPECT_EQ(s.saved.charset, CHARSET_ASCII);
    }
    EXPECT_EQ(term->charset_slots[1], CHARSET_ASCII);
    EXPECT_EQ(term->pen_attrs, ATTR_DEFAULT_COLOURS);
    EXPECT_EQ(term->reset_attrs, ATTR_DEFAULT_COLOURS);
    EXPECT_FALSE(term->bce_enabled);
    EXPECT_TRUE(term_cells_equal(&term->erase_cell, &blank_cell));
    for (int x = 0; x < term->cols; x++)
        EXPECT_EQ(term->tab_stops[x], x % 8 == 0) << x;
}

TEST_F(ScreenState, ConfigurationTheScreenReadsOnEveryUseIsCached)
{
    conf_set_bool(term->conf, CONF_EraseToScrollback, false);
    conf_set_bool(term->conf, CONF_ScrollOnDisp, false);
    conf_set_bool(term->conf, CONF_CJKAmbigWide, true);
    copy_screen_settings_from_conf(term);
    EXPECT_FALSE(term->erase_to_scrollback);
    EXPECT_FALSE(term->scroll_on_disp);
    EXPECT_TRUE(term->cjk_ambig_wide);

    // East Asian ambiguous characters then take two columns.
    type(U"\u00A7");
    EXPECT_EQ(cell(0, 1).chr, UCSWIDE);
}

TEST_F(ScreenState, ManyChangesQueueOneUpdate)
{
    term->view_offset = -3;
    type(U"abc");
    erase_lots(term, true, true, true);
    move(term, 2, 2, CLIP_NONE);
    EXPECT_TRUE(term->update_wanted);
    EXPECT_EQ(term->view_offset, 0);
    EXPECT_TRUE(term->scrollbar_due);
    while (run_toplevel_callbacks()) {
    }
    EXPECT_EQ(updates_run, 1);

    term->scroll_on_disp = false;
    term->view_offset = -3;
    term->scrollbar_due = false;
    move(term, 0, 0, CLIP_NONE);
    EXPECT_EQ(term->view_offset, -3);
    EXPECT_FALSE(term->scrollbar_due);
}

TEST_F(ScreenState, DisplayEventsRestartABlinkingCursorOnlyWithFocus)
{
    term->cursor_blink_phase = 0;
    seen_disp_event(term);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    EXPECT_FALSE(term->cursor_blink_armed);

    term->blink_cur = true;
    term->window_focused = true;
    term->cursor_blink_phase = 0;
    seen_disp_event(term);
    EXPECT_EQ(term->cursor_blink_phase, 1);
    EXPECT_TRUE(term->cursor_blink_armed);
    const uint64_t first = term->cursor_blink_at;
    EXPECT_NE(first, 0u);
}

/* Events come in bursts and most find their work done already; one that finds a part of it
 * undone since the last must still do that part. Each case undoes one part after an event. */
TEST_F(ScreenState, ADisplayEventRedoesWhatNoLongerHolds)
{
    const struct {
        const char *name;
        void (*undo)(Terminal *);
    } cases[] = {
        {"view scrolled back", [](Terminal *t) { t->view_offset = -2; }},
        {"scrollbar drawn", [](Terminal *t) { t->scrollbar_due = false; }},
        {"cursor blinked off", [](Terminal *t) { t->cursor_blink_phase = 0; }},
        {"blink armed, then blinking unconfigured", [](Terminal *t) { t->cursor_blink_armed = true; }},
        {"blinking configured", [](Terminal *t) { t->blink_cur = true; }},
        {"update taken", [](Terminal *t) { t->update_wanted = false; }},
        {"update callback run",
         [](Terminal *) {
             while (run_toplevel_callbacks()) {
             }
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make(4, 10);
        term->window_focused = true;
        term->view_offset = -1;
        seen_disp_event(term);
        c.undo(term);
        seen_disp_event(term);
        EXPECT_EQ(term->view_offset, 0);
        EXPECT_TRUE(term->scrollbar_due);
        EXPECT_EQ(term->cursor_blink_phase, 1);
        EXPECT_EQ(term->cursor_blink_armed, term->blink_cur);
        EXPECT_TRUE(term->update_wanted);
        EXPECT_TRUE(term->update_callback.queued);
    }
}

} // namespace

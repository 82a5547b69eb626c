/*
 * Mouse reports: bytes per encoding (X10, urxvt, SGR), the X10 limit of 223, buttons,
 * modifiers and tracking levels, motion sent once per cell, the override that lets Shift
 * select, events without a button, and the raw mode told to the window.
 */
#include "input_fixture.h"

#include "terminal/mouse.h"

namespace {

class MouseTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        track(MOUSE_TRACKING_CLICKS);
    }
    void track(int level)
    {
        term->mouse_tracking = level;
        term_update_raw_mouse_mode(term);
    }
    void event(mouse_button b, mouse_action a, int x, int y, bool shift = false, bool ctrl = false,
               bool alt = false)
    {
        mouse_button cooked = b == MBT_LEFT ? MBT_SELECT : MBT_NOTHING;
        term_mouse(term, b, a == MA_MOVE ? MBT_NOTHING : cooked, a, x, y, shift, ctrl, alt);
    }
    static std::string x10(int code, int c, int r)
    {
        return std::string("\x1b[M") + char(code + 32) + char(c + 32) + char(r + 32);
    }
};

TEST_F(MouseTest, ClickAndReleaseInEachEncoding)
{
    const struct {
        bool sgr, urxvt;
        const char *click, *release;
    } cases[] = {
        {false, false, "\x1b[M\x20\x21\x21", "\x1b[M\x23\x21\x21"},
        {false, true, "\x1b[32;1;1M", "\x1b[35;1;1M"},
        {true, false, "\x1b[<0;1;1M", "\x1b[<0;1;1m"},
        {true, true, "\x1b[<0;1;1M", "\x1b[<0;1;1m"}, /* SGR wins */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sgr " << c.sgr << " urxvt " << c.urxvt);
        term->mouse_sgr = c.sgr;
        term->mouse_urxvt = c.urxvt;
        event(MBT_LEFT, MA_CLICK, 0, 0);
        EXPECT_EQ(take(), c.click);
        event(MBT_LEFT, MA_RELEASE, 0, 0);
        EXPECT_EQ(take(), c.release);
    }
    EXPECT_EQ(term->selection_state, SELECTION_NONE); /* reports do not select */
}

TEST_F(MouseTest, ButtonsModifiersAndActions)
{
    makeInput(10, 40);
    track(MOUSE_TRACKING_DRAGS);
    term->mouse_override = false; /* so Shift is reported */
    event(MBT_RIGHT, MA_CLICK, 4, 2, true, true);
    EXPECT_EQ(take(), x10(2 + 4 + 16, 5, 3));
    event(MBT_RIGHT, MA_CLICK, 5, 2);
    EXPECT_EQ(take(), ""); /* still down: not reported again */
    event(MBT_RIGHT, MA_DRAG, 6, 3, false, false, true);
    EXPECT_EQ(take(), x10(2 + 32, 7, 4)); /* Alt is not encoded */
    event(MBT_RIGHT, MA_2CLK, 6, 3);
    event(MBT_RIGHT, MA_3CLK, 6, 3);
    EXPECT_EQ(take(), "");
    event(MBT_RIGHT, MA_RELEASE, 6, 3);
    EXPECT_EQ(take(), x10(3, 7, 4));
    event(MBT_MIDDLE, MA_CLICK, 0, 0);
    EXPECT_EQ(take(), x10(1, 1, 1));

    const std::pair<mouse_button, int> wheels[] = {
        {MBT_WHEEL_UP, 64}, {MBT_WHEEL_DOWN, 65}, {MBT_WHEEL_LEFT, 66}, {MBT_WHEEL_RIGHT, 67}};
    for (auto [b, code] : wheels) {
        event(b, MA_CLICK, 1, 1);
        event(b, MA_CLICK, 1, 1); /* wheels are never held down */
        EXPECT_EQ(take(), x10(code, 2, 2) + x10(code, 2, 2));
        event(b, MA_RELEASE, 1, 1);
        event(b, MA_DRAG, 1, 1);
        EXPECT_EQ(take(), "");
    }

    track(MOUSE_TRACKING_CLICKS);
    event(MBT_LEFT, MA_CLICK, 0, 0);
    event(MBT_LEFT, MA_DRAG, 1, 0);
    EXPECT_EQ(take(), x10(0, 1, 1)); /* drags are not reported at level 1 */
}

TEST_F(MouseTest, X10CannotCarryPositionsBeyond223)
{
    makeInput(230, 230);
    track(MOUSE_TRACKING_CLICKS);
    const struct {
        int x, y;
        bool sent;
    } cases[] = {{222, 0, true}, {223, 0, false}, {0, 222, true}, {0, 223, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        term->mouse_sgr = term->mouse_urxvt = false;
        event(MBT_WHEEL_UP, MA_CLICK, c.x, c.y);
        EXPECT_EQ(take(), c.sent ? x10(64, c.x + 1, c.y + 1) : "");
        term->mouse_sgr = true;
        event(MBT_WHEEL_UP, MA_CLICK, c.x, c.y);
        EXPECT_EQ(take(), "\x1b[<64;" + std::to_string(c.x + 1) + ";" + std::to_string(c.y + 1) + "M");
    }
}

TEST_F(MouseTest, MotionIsReportedOncePerCellAndOnlyAtLevel3)
{
    makeInput(5, 20);
    track(MOUSE_TRACKING_DRAGS);
    event(MBT_NOTHING, MA_MOVE, 3, 1);
    EXPECT_EQ(take(), "");

    track(MOUSE_TRACKING_ALL_MOTION);
    event(MBT_NOTHING, MA_MOVE, 3, 1);
    event(MBT_NOTHING, MA_MOVE, 3, 1);
    EXPECT_EQ(take(), x10(3 + 32, 4, 2));
    event(MBT_NOTHING, MA_MOVE, 4, 1);
    EXPECT_EQ(take(), x10(3 + 32, 5, 2));

    /* Scrolled back, rows are still those of the view. */
    for (int i = 0; i < 4; i++)
        scroll(term, 0, 4, 1, true);
    term->view_offset = -2;
    event(MBT_NOTHING, MA_MOVE, 4, 2);
    event(MBT_NOTHING, MA_MOVE, 4, 2);
    EXPECT_EQ(take(), x10(3 + 32, 5, 3));

    /* Power-on forgets the last motion cell along with the modes. */
    power_on_mouse_state(term);
    EXPECT_EQ(term->mouse_tracking, MOUSE_TRACKING_OFF);
    track(MOUSE_TRACKING_ALL_MOTION);
    event(MBT_NOTHING, MA_MOVE, 4, 2);
    EXPECT_EQ(take(), x10(3 + 32, 5, 3));
}

TEST_F(MouseTest, ShiftSelectsUnderMouseOverride)
{
    term->mouse_override = true;
    event(MBT_LEFT, MA_CLICK, 1, 1, true);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(term->selection_state, SELECTION_ABOUT_TO);
    event(MBT_LEFT, MA_RELEASE, 1, 1, true);

    term->mouse_override = false;
    event(MBT_LEFT, MA_CLICK, 1, 1, true);
    EXPECT_EQ(take(), x10(4, 2, 2));

    /* A selection being dragged keeps its events even when Shift is let go. */
    term->mouse_override = true;
    event(MBT_LEFT, MA_RELEASE, 1, 1);
    take();
    event(MBT_LEFT, MA_CLICK, 1, 1, true);
    event(MBT_LEFT, MA_DRAG, 3, 1);
    event(MBT_LEFT, MA_RELEASE, 3, 1);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(term->selection_state, SELECTION_SELECTED);
}

TEST_F(MouseTest, AnEventWithoutAButtonIsIgnored)
{
    for (mouse_action a : {MA_CLICK, MA_2CLK, MA_3CLK, MA_DRAG, MA_RELEASE})
        term_mouse(term, MBT_NOTHING, MBT_NOTHING, a, 1, 1, false, false, false);
    EXPECT_EQ(take(), "");
    term->mouse_tracking = MOUSE_TRACKING_OFF;
    for (mouse_action a : {MA_CLICK, MA_RELEASE})
        term_mouse(term, MBT_NOTHING, MBT_NOTHING, a, 1, 1, false, false, false);
    EXPECT_EQ(term->selection_state, SELECTION_NONE);
}

TEST_F(MouseTest, NoReportsWithoutReportingOrAnOutputChannel)
{
    term->no_mouse_rep = true;
    event(MBT_MIDDLE, MA_CLICK, 0, 0);
    EXPECT_EQ(take(), "");
    term->no_mouse_rep = false;
    term->ldisc_send = nullptr;
    event(MBT_MIDDLE, MA_CLICK, 0, 0);
    EXPECT_EQ(take(), "");
}

TEST_F(MouseTest, TheWindowIsToldTheRawMode)
{
    ASSERT_FALSE(raw_mode_told.empty());
    EXPECT_TRUE(raw_mode_told.back());
    track(MOUSE_TRACKING_OFF);
    EXPECT_FALSE(raw_mode_told.back());
    term->no_mouse_rep = true;
    track(MOUSE_TRACKING_ALL_MOTION);
    EXPECT_FALSE(raw_mode_told.back());
    EXPECT_FALSE(term->pointer_shape_raw);
}

TEST_F(MouseTest, TheRemoteSideSwitchesTrackingAndEncodings)
{
    makeInput(4, 10);
    feed("\x1b[?1002h\x1b[?1006h");
    ASSERT_FALSE(raw_mode_told.empty());
    EXPECT_TRUE(raw_mode_told.back());
    event(MBT_LEFT, MA_CLICK, 2, 1);
    event(MBT_LEFT, MA_DRAG, 3, 1);
    event(MBT_LEFT, MA_RELEASE, 3, 1);
    EXPECT_EQ(take(), "\x1b[<0;3;2M\x1b[<32;4;2M\x1b[<0;4;2m");
    feed("\x1b[?1002l");
    EXPECT_FALSE(raw_mode_told.back());
    event(MBT_LEFT, MA_CLICK, 2, 1);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(term->selection_state, SELECTION_ABOUT_TO);
}

TEST_F(MouseTest, ClickTrackingWithSgrReportsTheRightButtonPressAndRelease)
{
    makeInput(4, 10);
    feed("\x1b[?1000h\x1b[?1006h");
    event(MBT_RIGHT, MA_CLICK, 2, 1);
    event(MBT_RIGHT, MA_RELEASE, 2, 1);
    EXPECT_EQ(take(), "\x1b[<2;3;2M\x1b[<2;3;2m");
}

TEST_F(MouseTest, MovesMustComeWithoutButtons)
{
    EXPECT_DEATH(term_mouse(term, MBT_LEFT, MBT_NOTHING, MA_MOVE, 0, 0, false, false, false), "MBT_NOTHING");
}

} // namespace

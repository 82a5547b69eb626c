/*
 * Modes set and reset by CSI h and l: every DEC private and ANSI mode of the table with the
 * flag it sets, and the visible effect of those that change the screen: insert, autowrap,
 * origin, the alternate screens 47, 1047 and 1049, saving the cursor, DECCOLM and VT52.
 */
#include "parser_fixture.h"

#include "conf/conf.h"
#include "terminal/update.h"

namespace {

using CsiModes = ParserTest;

const std::string CSI = "\x1b[";

TEST_F(CsiModes, EachModeSetsItsFlag)
{
    struct Case {
        const char *mode;
        bool Terminal::*flag;
        bool when_set;
    };
    const Case cases[] = {
        {"?1", &Terminal::cursor_keys_app, true},
        {"?2", &Terminal::vt52_active, false},
        {"?5", &Terminal::reverse_screen, true},
        {"?6", &Terminal::dec_om, true},
        {"?7", &Terminal::wrap, true},
        {"?8", &Terminal::autorepeat_off, false},
        {"?25", &Terminal::cursor_shown, true},
        {"?1006", &Terminal::mouse_sgr, true},
        {"?1015", &Terminal::mouse_urxvt, true},
        {"?2004", &Terminal::bracketed_paste, true},
        {"4", &Terminal::insert_mode, true},
        {"12", &Terminal::local_echo, false},
        {"20", &Terminal::newline_mode, true},
        {"34", &Terminal::block_cursor, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        start(4, 10);
        feed(CSI + c.mode + "h");
        EXPECT_EQ(term->*c.flag, c.when_set);
        feed(CSI + c.mode + "l");
        EXPECT_EQ(term->*c.flag, !c.when_set);
    }
}

TEST_F(CsiModes, MouseTrackingLevels)
{
    feed(CSI + "?1000h");
    EXPECT_EQ(term->mouse_tracking, 1);
    feed(CSI + "?1002h");
    EXPECT_EQ(term->mouse_tracking, 2);
    feed(CSI + "?1003h");
    EXPECT_EQ(term->mouse_tracking, 3);
    feed(CSI + "?1000l");
    EXPECT_EQ(term->mouse_tracking, 0);
    feed(CSI + "?1000;1006h");
    EXPECT_EQ(term->mouse_tracking, 1) << "every listed mode is set";
    EXPECT_TRUE(term->mouse_sgr);
}

TEST_F(CsiModes, VisibleEffects)
{
    runCases(
        {
            {"insert mode", "abc" + CSI + "1G" + CSI + "4hX", {"Xabc"}, 0, 1, ""},
            {"autowrap off", CSI + "?7l0123456789ab", {"012345678b"}, 0, 9, ""},
            {"autowrap off drops a pending wrap", "0123456789" + CSI + "?7lX", {"012345678X"}, 0, 9, ""},
            {"origin mode", CSI + "2;3r" + CSI + "?6h" + CSI + "Hx", {"", "x"}, 1, 1, ""},
            {"47 shows the other screen", "main" + CSI + "?47halt", {"alt"}, 0, 3, ""},
            {"47 and back", "main" + CSI + "?47halt" + CSI + "?47l", {"main"}, 0, 4, ""},
            {"1047 keeps the cursor and erases",
             "main" + CSI + "?47hold" + CSI + "?47l" + CSI + "?1047hx",
             {"    x"},
             0,
             5,
             ""},
            {"1049 saves and restores the cursor",
             "main" + CSI + "?1049h" + CSI + "Halt" + CSI + "?1049lX",
             {"mainX"},
             0,
             5,
             ""},
            {"1048 saves and restores",
             "ab" + CSI + "?1048h\r\ncd" + CSI + "?1048lX",
             {"abX", "cd"},
             0,
             3,
             ""},
            {"DECCOLM clears and homes", "ab\r\ncd" + CSI + "?3h", {}, 0, 0, ""},
            {"VT52 mode and back", CSI + "?2l\x1bY\"\"x\x1b<" + CSI + "Hy", {"y", "", "  x"}, 0, 1, ""},
            {"modes of a disabled class are ignored", CSI + "40\"p" + CSI + "?47hx", {"x"}, 0, 1, ""},
        },
        4, 10);
}

TEST_F(CsiModes, ReverseVideoIsAlwaysAVisibleFlash)
{
    feed(CSI + "?5h");
    advance(30);
    feed(CSI + "?5l");
    EXPECT_FALSE(term->reverse_screen);
    EXPECT_TRUE(term->visual_bell_on) << "the reverse display lasts 100 ms from the switch-on";
    advance(VISUAL_BELL_MS - 30 + 1);
    EXPECT_FALSE(term->visual_bell_on);

    feed(CSI + "?5h");
    advance(VISUAL_BELL_MS + 10);
    feed(CSI + "?5l");
    EXPECT_FALSE(term->visual_bell_on) << "on long enough already";
}

TEST_F(CsiModes, NoAltScreenKeepsTheMainScreen)
{
    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoAltScreen, true); });
    feed("main" + CSI + "?1049hX" + CSI + "?1049l");
    EXPECT_FALSE(term->showing_alternate);
    EXPECT_EQ(shown(0), "mainX");
}

TEST_F(CsiModes, Decolm)
{
    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoRemoteResize, false); });
    feed(CSI + "2;3r" + CSI + "?3h");
    EXPECT_TRUE(term->columns_132);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NEED_SEND);
    EXPECT_EQ(term->request_kind, WIN_REQUEST_RESIZE_CHARS);
    EXPECT_EQ(term->request_w, 132);
    EXPECT_EQ(term->request_h, 4);
    EXPECT_EQ(term->region_top, 0);
    EXPECT_EQ(term->region_bottom, 3);

    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoRemoteResize, true); });
    feed(CSI + "?3h");
    EXPECT_TRUE(term->columns_132);
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NO);
}

} // namespace

/*
 * Byte probes where a screen-test program or a reference terminal found this terminal showing
 * something else: the ones mended (line drawing in UTF-8, one colour form per SGR 38 and 48,
 * insert and delete line going to column 0) and the ones this terminal keeps on purpose, each
 * with the setting or rule that makes it so.
 */
#include "parser_fixture.h"

#include "conf/conf.h"

namespace {

using ConformanceProbes = ParserTest;

const std::string CSI = "\x1b[";

uint64_t pen(uint32_t fg, uint32_t flags) { return (ATTR_DEFAULT_COLOURS & ~ATTR_FG_MASK) | fg | flags; }

TEST_F(ConformanceProbes, LineDrawingInUtf8FollowsTheLineDrawingOption)
{
    const auto on = [](Conf *c) { conf_set_bool(c, CONF_UTF8linedraw, true); };
    runCases(
        {
            {"a box top", "\x1b(0lqqk\x1b(Bx", {"{l}{q}{q}{k}x"}, 0, 5, ""},
            {"through G1 and shift out", "\x1b)0\x0eq\x0fq", {"{q}q"}, 0, 2, ""},
            {"UTF-8 text beside it", "\x1b(0x\xe2\x94\x82\x1b(B", {"{x}\xe2\x94\x82"}, 0, 2, ""},
        },
        4, 10, on);
    /* without the option a UTF-8 line takes the letters as they are */
    runCases({{"letters", "\x1b(0lqqk\x1b(B", {"lqqk"}, 0, 4, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_UTF8linedraw, false); });
}

TEST_F(ConformanceProbes, EachExtendedColourTakesOneForm)
{
    runCases(
        {
            {"renditions after an indexed colour",
             CSI + "38;5;100;2;1;4;7mX",
             {"X"},
             0,
             1,
             "",
             pen(100, ATTR_DIM | ATTR_BOLD | ATTR_UNDERLINE | ATTR_REVERSE)},
            {"renditions after an indexed background",
             CSI + "48;5;3;1mX",
             {"X"},
             0,
             1,
             "",
             (ATTR_DEFAULT_COLOURS & ~ATTR_BG_MASK) | 3u << ATTR_BG_SHIFT | ATTR_BOLD},
            {"renditions after a true colour",
             CSI + "38;2;1;2;3;5;7mX",
             {"X"},
             0,
             1,
             "",
             ATTR_DEFAULT_COLOURS | ATTR_BLINK | ATTR_REVERSE},
            {"an indexed colour then a plain one", CSI + "38;5;100;31mX", {"X"}, 0, 1, "", pen(1, 0)},
        },
        4, 10);
}

TEST_F(ConformanceProbes, InsertAndDeleteLineGoToTheFirstColumn)
{
    const std::string three = "ab\r\ncd\r\nef" + CSI + "2;2H";
    runCases(
        {
            {"IL", three + CSI + "Lx", {"ab", "x", "cd", "ef"}, 1, 1, ""},
            {"DL", three + CSI + "Mx", {"ab", "xf"}, 1, 1, ""},
            {"IL with a wrap pending", "0123456789" + CSI + "Lx", {"x", "0123456789"}, 0, 1, ""},
            {"below the region nothing moves",
             CSI + "1;2r" + CSI + "4;3H" + CSI + "Lx",
             {"", "", "", "  x"},
             3,
             3,
             ""},
            {"VT52 insert line", CSI + "?2l" + "ab\x1bLx", {"x", "ab"}, 0, 1, ""},
        },
        4, 10);
}

/* Where this terminal differs from a VT-series terminal on purpose. */
TEST_F(ConformanceProbes, DifferencesKeptOnPurpose)
{
    runCases(
        {
            /* DEL from the host is a destructive backspace (no_dbackspace turns it off) */
            {"DEL erases the character before it",
             "ab~\x7f"
             "c",
             {"abc"},
             0,
             3,
             ""},
            /* a backspace right after the last column only cancels the pending wrap */
            {"backspace with a wrap pending", CSI + "1;10HN\b n", {"", "n"}, 1, 1, ""},
            /* a backspace at column 0 goes back onto the previous line */
            {"backspace at column 0", "abc\r\n\bX", {"abc      X"}, 0, 9, ""},
            /* the cursor report counts from the top of the screen, also in origin mode */
            {"cursor report in origin mode",
             CSI + "3;4r" + CSI + "?6h" + CSI + "2;1H" + CSI + "6n",
             {},
             3,
             0,
             CSI + "4;1R"},
            /* new-line mode is recorded only: a line feed keeps the column */
            {"LNM", CSI + "20hab\ncd", {"ab", "  cd"}, 1, 4, ""},
            /* the last printed character stays the one REP repeats */
            {"REP after REP", "a" + CSI + "2b" + CSI + "2b", {"aaaaa"}, 0, 5, ""},
            /* in UTF-8 only the line-drawing set changes what a byte shows */
            {"UK set in UTF-8", "\x1b(A#", {"#"}, 0, 1, ""},
            /* each screen of mode 47 keeps its own cursor */
            {"leaving mode 47", "ab" + CSI + "?47h" + CSI + "2;5Hx" + CSI + "?47lc", {"abc"}, 0, 3, ""},
        },
        4, 10);
    runCases({{"UK set in an 8-bit code page", "\x1b(A#", {"{}}"}, 0, 1, ""}}, 4, 10,
             [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); });
    /* with remote resizing blocked, 132-column mode only clears the screen and homes */
    runCases({{"DECCOLM", "ab" + CSI + "?3hx", {"x"}, 0, 1, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_NoRemoteResize, true); });
    EXPECT_EQ(term->win_resize_pending, 0);
}

} // namespace
